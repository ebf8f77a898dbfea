// reduce.cpp - deterministic sums and dot products; see reduce.hpp.
//
// Build rule: -ffp-contract=off, never fast-math.  The order of every
// operation is fixed by n alone: element i of block k goes to lane i mod 8 of
// that block, lanes fold as ((0+1)+(2+3))+((4+5)+(6+7)), blocks fold pairwise
// (neighbours first, an odd last partial carried up a level).  Threads only
// decide which block is computed where.
#include "reduce.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dubla_utils.h"
#include "engine.hpp"

namespace quadd {
namespace engine {

namespace {

constexpr std::size_t kBlock = 1024;        // elements per block
constexpr std::size_t kLanes = 8;           // accumulators per block
constexpr std::size_t kBlocksPerTask = 16;  // blocks handed to a worker at once

struct pair2 {
    double hi, lo;
};

inline dubla to_dubla(pair2 p) { return dubla_from_hi_lo(p.hi, p.lo); }
inline pair2 to_pair(dubla x) {
    pair2 p;
    dubla_extract(x, &p.hi, &p.lo);
    return p;
}

inline dubla load_row(const char *p) {
    double hi, lo;
    std::memcpy(&hi, p, sizeof hi);
    std::memcpy(&lo, p + sizeof hi, sizeof lo);
    return dubla_from_hi_lo(hi, lo);
}

inline const char *at(const char *p, std::ptrdiff_t s, std::size_t i) {
    return p + static_cast<std::ptrdiff_t>(i) * s;
}

// The lanes' fixed fold: ((0+1)+(2+3))+((4+5)+(6+7)).
inline dubla fold_lanes(const dubla *acc) {
    const dubla a = dubla_add(dubla_add(acc[0], acc[1]), dubla_add(acc[2], acc[3]));
    const dubla b = dubla_add(dubla_add(acc[4], acc[5]), dubla_add(acc[6], acc[7]));
    return dubla_add(a, b);
}

// Folds the block partials pairwise, neighbours first; an odd last partial
// moves up a level unchanged.  Empty: (+0, +0).
dubla fold_blocks(std::vector<pair2> &p) {
    std::size_t m = p.size();
    if (m == 0) return dubla_from_hi_lo(0.0, 0.0);
    while (m > 1) {
        const std::size_t half = m / 2;
        for (std::size_t i = 0; i < half; ++i)
            p[i] = to_pair(dubla_add(to_dubla(p[2 * i]), to_dubla(p[2 * i + 1])));
        if (m % 2 != 0) p[half] = p[m - 1];
        m = half + m % 2;
    }
    return to_dubla(p[0]);
}

// Runs `block(k)` for every block k on the pool and folds the partials.
template <class Block>
dubla blocked(std::size_t n, const Block &block) {
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<pair2> partial(blocks);
    struct ctx_t {
        const Block *block;
        pair2 *partial;
    } ctx{&block, partial.data()};
    parallel_chunks(blocks, kBlocksPerTask, [](void *c, std::size_t begin, std::size_t end) {
        const ctx_t &t = *static_cast<ctx_t *>(c);
        for (std::size_t k = begin; k < end; ++k) t.partial[k] = to_pair((*t.block)(k));
    }, &ctx);
    return fold_blocks(partial);
}

// ---- double-double elements -------------------------------------------------

template <class Element>
dubla dd_block(std::size_t begin, std::size_t count, const Element &element) {
    dubla acc[kLanes];
    for (dubla &x : acc) x = dubla_from_hi_lo(0.0, 0.0);
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) acc[j] = dubla_add(acc[j], element(begin + i + j));
    for (; i < count; ++i) acc[i % kLanes] = dubla_add(acc[i % kLanes], element(begin + i));
    return fold_lanes(acc);
}

// ---- binary64 elements ------------------------------------------------------

// Lane state of the compensated sums: s the plain running sum, c the running
// sum of the rounding errors.
struct lanes {
    double s[kLanes] = {};
    double c[kLanes] = {};

    bool finite() const {
        bool ok = true;
        for (std::size_t j = 0; j < kLanes; ++j) ok = ok && std::isfinite(s[j]) && std::isfinite(c[j]);
        return ok;
    }

    // Each lane as the exact double-double s + c (a two-sum), then the fixed
    // fold.  A block that met an infinity, a NaN or an overflow instead gives
    // the plain binary64 sum of its lanes, with a +0 low part.
    dubla result() const {
        if (!finite()) {
            const double a = (s[0] + s[1]) + (s[2] + s[3]);
            const double b = (s[4] + s[5]) + (s[6] + s[7]);
            return dubla_from_hi_lo(a + b, 0.0);
        }
        dubla acc[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            acc[j] = dubla_add(dubla_from_hi_lo(s[j], 0.0), dubla_from_hi_lo(c[j], 0.0));
        return fold_lanes(acc);
    }
};

// Two-sum step of lane j with addend p and extra error term ep:
// s + p = t + e exactly, c += ep + e.
inline void sum2_step(lanes &L, std::size_t j, double p, double ep) {
    const double a = L.s[j];
    const double t = a + p;
    const double v = t - a;
    const double e = (a - (t - v)) + (p - v);
    L.s[j] = t;
    L.c[j] = L.c[j] + (ep + e);
}

inline void sum2_step(lanes &L, std::size_t j, double p) {
    const double a = L.s[j];
    const double t = a + p;
    const double v = t - a;
    const double e = (a - (t - v)) + (p - v);
    L.s[j] = t;
    L.c[j] = L.c[j] + e;
}

// The block [begin, begin + count) of a binary64 vector as a packed pointer:
// the data itself when it is contiguous and aligned, else a copy in `buf`.
inline const double *packed_block(const char *x, std::ptrdiff_t sx, std::size_t begin,
                                  std::size_t count, double *buf) {
    const char *p = at(x, sx, begin);
    if (sx == static_cast<std::ptrdiff_t>(sizeof(double)) &&
        reinterpret_cast<std::uintptr_t>(p) % alignof(double) == 0)
        return reinterpret_cast<const double *>(p);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(&buf[i], at(p, sx, i), sizeof(double));
    return buf;
}

dubla sum2_block(const double *x, std::size_t count) {
    lanes L;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) sum2_step(L, j, x[i + j]);
    for (; i < count; ++i) sum2_step(L, i % kLanes, x[i]);
    return L.result();
}

// Dot2 over one block.  The fast pass splits without the overflow guard; if
// anything came out non-finite the block is redone with the guarded product
// error (which gives the same bits wherever the fast pass was finite).
dubla dot2_block(const double *x, const double *y, std::size_t count) {
    lanes L;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) {
            const double p = x[i + j] * y[i + j];
            sum2_step(L, j, p, _dubla_exact_mul_err_fast(x[i + j], y[i + j], p));
        }
    for (; i < count; ++i) {
        const double p = x[i] * y[i];
        sum2_step(L, i % kLanes, p, _dubla_exact_mul_err_fast(x[i], y[i], p));
    }
    if (L.finite()) return L.result();
    lanes G;
    for (i = 0; i < count; ++i) {
        const double p = x[i] * y[i];
        sum2_step(G, i % kLanes, p, std::isfinite(p) ? dubla_exact_mul_err(x[i], y[i], p) : 0.0);
    }
    return G.result();
}

}  // namespace

dubla sum_rows(std::size_t n, const char *a, std::ptrdiff_t sa) {
    return blocked(n, [=](std::size_t k) {
        const std::size_t begin = k * kBlock, count = n - begin < kBlock ? n - begin : kBlock;
        return dd_block(begin, count, [=](std::size_t i) { return load_row(at(a, sa, i)); });
    });
}

dubla dot_rows(std::size_t n, const char *a, std::ptrdiff_t sa, const char *b, std::ptrdiff_t sb) {
    return blocked(n, [=](std::size_t k) {
        const std::size_t begin = k * kBlock, count = n - begin < kBlock ? n - begin : kBlock;
        return dd_block(begin, count, [=](std::size_t i) {
            return dubla_mul(load_row(at(a, sa, i)), load_row(at(b, sb, i)));
        });
    });
}

dubla sum_float64(std::size_t n, const char *x, std::ptrdiff_t sx) {
    return blocked(n, [=](std::size_t k) {
        const std::size_t begin = k * kBlock, count = n - begin < kBlock ? n - begin : kBlock;
        double buf[kBlock];
        return sum2_block(packed_block(x, sx, begin, count, buf), count);
    });
}

dubla dot_float64(std::size_t n, const char *x, std::ptrdiff_t sx, const char *y, std::ptrdiff_t sy) {
    return blocked(n, [=](std::size_t k) {
        const std::size_t begin = k * kBlock, count = n - begin < kBlock ? n - begin : kBlock;
        double bx[kBlock], by[kBlock];
        return dot2_block(packed_block(x, sx, begin, count, bx), packed_block(y, sy, begin, count, by),
                          count);
    });
}

}  // namespace engine
}  // namespace quadd
