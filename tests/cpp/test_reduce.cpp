// The engine's reductions and comparisons: every kernel table (AVX2, AVX-512)
// gives the baseline's bits block by block (blocks of huge, tiny, subnormal,
// zero and special products, and tails of every length, included), any
// stride (zero, negative, unaligned, wider than an element) gives the result
// of the packed data, and any thread count and target the same bits.  Run
// under the sanitizers too, which watch the strided reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "bit_test_support.hpp"
#include "compare.hpp"
#include "dubla_utils.h"
#include "engine.hpp"
#include "reduce.hpp"
#include "reduce_kernels.hpp"

namespace {

using namespace quadd::engine;
using dubla_test::bits;

bool same(detail::pair2 a, detail::pair2 b) { return bits(a.hi) == bits(b.hi) && bits(a.lo) == bits(b.lo); }
bool same(dubla a, dubla b) {
    const auto pa = dubla_test::parts(a), pb = dubla_test::parts(b);
    return bits(pa.hi) == bits(pb.hi) && bits(pa.lo) == bits(pb.lo);
}

// The vector tables this processor runs, by the name of their target.
struct named_table {
    const char *target;
    const detail::reduce_kernels *table;
};
std::vector<named_table> vector_tables() {
    std::vector<named_table> v;
    if (target_supported("avx2")) v.push_back({"avx2", &detail::reduce_kernels_avx2()});
    if (target_supported("avx512")) v.push_back({"avx512", &detail::reduce_kernels_avx512()});
    return v;
}

// A block of binary64 numbers of one kind; `scale` picks the magnitudes.
std::vector<double> block_of(std::mt19937_64 &rng, std::size_t n, int kind, int scale) {
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> spread(-8, 8);
    std::vector<double> v(n);
    for (double &x : v) x = std::ldexp(normal(rng), scale + spread(rng));
    if (kind == 1)
        for (std::size_t i = 0; i < n; i += 3) v[i] = 0.0;
    if (kind == 2) v[n / 2] = std::numeric_limits<double>::infinity();
    if (kind == 3) v[n / 3] = std::numeric_limits<double>::quiet_NaN();
    return v;
}

TEST(Reduce, KernelTablesGiveTheSameBits) {
    if (vector_tables().empty()) GTEST_SKIP() << "no AVX2 with FMA: one table only";
    const detail::reduce_kernels &base = detail::reduce_kernels_baseline();
    // Scales: ordinary, products underflowing (2^-1010, 2^-1040), near the
    // splitting guard, and past it.
    const int scales[] = {0, -505, -520, -540, 480, 500, 510};
    for (const named_table &t : vector_tables()) {
    const detail::reduce_kernels &fast = *t.table;
    std::mt19937_64 rng(5);
    for (int scale : scales)
        for (int kind = 0; kind < 4; ++kind)
            for (std::size_t n : {std::size_t(1), std::size_t(9), std::size_t(1000), detail::kBlock}) {
                const std::vector<double> x = block_of(rng, n, kind, scale), y = block_of(rng, n, 0, scale);
                std::vector<double> rx(2 * n), ry(2 * n);
                for (std::size_t i = 0; i < n; ++i) {
                    rx[2 * i] = x[i], rx[2 * i + 1] = std::ldexp(y[i], -60);
                    ry[2 * i] = y[i], ry[2 * i + 1] = std::ldexp(x[i], -60);
                }
                SCOPED_TRACE(testing::Message() << t.target << " scale " << scale << " kind " << kind << " n " << n);
                EXPECT_TRUE(same(base.sum_float64(x.data(), n), fast.sum_float64(x.data(), n)));
                EXPECT_TRUE(same(base.dot_float64(x.data(), y.data(), n), fast.dot_float64(x.data(), y.data(), n)));
                EXPECT_TRUE(same(base.sum_rows(rx.data(), n), fast.sum_rows(rx.data(), n)));
                EXPECT_TRUE(same(base.dot_rows(rx.data(), ry.data(), n), fast.dot_rows(rx.data(), ry.data(), n)));
            }
    }
}

// Hostile blocks: NaN of both signs and another payload, infinities of
// both signs, sums that overflow, subnormals, huge and tiny values side by
// side, factors past the splitting guard.  Each pattern fills a buffer
// cyclically over random normal values.
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();
const struct {
    const char *name;
    std::vector<double> values;
} kHostile[] = {
    {"random", {}},
    {"NaN", {kNan}},
    {"NaN of both signs", {kNan, -kNan, dubla_test::from_bits(UINT64_C(0x7FF8000000000123))}},
    {"+inf", {kInf}},
    {"-inf", {-kInf}},
    {"inf of both signs", {kInf, -kInf}},
    {"inf and NaN", {-kInf, kNan}},
    {"overflow", {1.7e308, 1.5e308, 1e308}},
    {"negative overflow", {-1.7e308, -1.5e308}},
    {"subnormals", {0x1p-1074, -0x1p-1060, 0x1.8p-1030, 4e-320}},
    {"huge and tiny", {1e300, 1e-300, -1e300, 0x1p-1074, 1e-300}},
    {"past the guard", {0x1p996, -0x1.8p1000, 0x1p1020}},
    {"zeros", {0.0, -0.0}},
};

// Every table on every hostile pattern, every length 0..65 (full groups of
// eight and every tail), at every offset of a double from a 64-byte
// boundary.
TEST(Reduce, KernelTablesGiveTheSameBitsOnHostileTails) {
    if (vector_tables().empty()) GTEST_SKIP() << "no AVX2 with FMA: one table only";
    const detail::reduce_kernels &base = detail::reduce_kernels_baseline();
    constexpr std::size_t kMax = 65, kOffsets = 8;
    alignas(64) double x[2 * (kMax + kOffsets)], y[2 * (kMax + kOffsets)];
    std::mt19937_64 rng(21);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> spread(-30, 30);
    for (const auto &h : kHostile) {
        for (std::size_t i = 0; i < 2 * (kMax + kOffsets); ++i) {
            x[i] = std::ldexp(normal(rng), spread(rng));
            y[i] = std::ldexp(normal(rng), spread(rng));
        }
        // Every fifth value of x and every seventh of y from the pattern,
        // starting at different places so that each length meets some.
        for (std::size_t i = 0; !h.values.empty() && i < 2 * (kMax + kOffsets); ++i) {
            if (i % 5 == 2) x[i] = h.values[(i / 5) % h.values.size()];
            if (i % 7 == 3) y[i] = h.values[(i / 7 + 1) % h.values.size()];
        }
        for (const named_table &t : vector_tables())
            for (std::size_t off = 0; off < kOffsets; ++off)
                for (std::size_t n = 0; n <= kMax; ++n) {
                    SCOPED_TRACE(testing::Message() << t.target << " " << h.name << " offset " << off << " n " << n);
                    const double *px = x + off, *py = y + off;
                    const detail::reduce_kernels &fast = *t.table;
                    EXPECT_TRUE(same(base.sum_float64(px, n), fast.sum_float64(px, n)));
                    EXPECT_TRUE(same(base.dot_float64(px, py, n), fast.dot_float64(px, py, n)));
                    EXPECT_TRUE(same(base.sum_rows(px, n), fast.sum_rows(px, n)));
                    EXPECT_TRUE(same(base.dot_rows(px, py, n), fast.dot_rows(px, py, n)));
                }
    }
}

// n elements of `width` doubles placed `stride` bytes apart (any sign, zero
// included) in a buffer that holds exactly what is addressed, one byte off
// alignment when `odd`; first() is the address of element 0.
struct strided {
    std::vector<unsigned char> buf;
    std::ptrdiff_t stride;
    std::size_t offset;

    strided(const std::vector<double> &packed, std::size_t width, std::ptrdiff_t s, bool odd) : stride(s) {
        const std::size_t n = packed.size() / width, w = width * sizeof(double);
        const std::size_t span = n == 0 ? w : static_cast<std::size_t>(std::abs(s)) * (n - 1) + w;
        buf.assign(span + (odd ? 1 : 0), 0xAB);
        offset = (odd ? 1 : 0) + (s < 0 && n > 0 ? static_cast<std::size_t>(-s) * (n - 1) : 0);
        for (std::size_t i = 0; i < n; ++i)
            std::memcpy(&buf[offset + static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) * s)],
                        &packed[i * width], w);
    }
    const char *first() const { return reinterpret_cast<const char *>(buf.data() + offset); }
};

TEST(Reduce, AnyStrideGivesThePackedResult) {
    std::mt19937_64 rng(9);
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(1023), std::size_t(1025), std::size_t(5000)}) {
        const std::vector<double> x = block_of(rng, n, 0, 0), y = block_of(rng, n, 1, 3);
        std::vector<double> rx(2 * n), ry(2 * n);
        for (std::size_t i = 0; i < n; ++i) rx[2 * i] = x[i], rx[2 * i + 1] = std::ldexp(y[i], -60), ry[2 * i] = y[i];
        const dubla want_sum = sum_float64(n, reinterpret_cast<const char *>(x.data()), 8);
        const dubla want_dot = dot_float64(n, reinterpret_cast<const char *>(x.data()), 8,
                                           reinterpret_cast<const char *>(y.data()), 8);
        const dubla want_rows = sum_rows(n, reinterpret_cast<const char *>(rx.data()), 16);
        const dubla want_rdot = dot_rows(n, reinterpret_cast<const char *>(rx.data()), 16,
                                         reinterpret_cast<const char *>(ry.data()), 16);
        for (std::ptrdiff_t s : {8, 24, -8, -40}) {
            for (bool odd : {false, true}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " stride " << s << (odd ? " unaligned" : ""));
                const strided sx(x, 1, s, odd), sy(y, 1, s, !odd);
                EXPECT_TRUE(same(sum_float64(n, sx.first(), s), want_sum));
                EXPECT_TRUE(same(dot_float64(n, sx.first(), s, sy.first(), s), want_dot));
                const strided srx(rx, 2, 2 * s, odd), sry(ry, 2, 2 * s, !odd);
                EXPECT_TRUE(same(sum_rows(n, srx.first(), 2 * s), want_rows));
                EXPECT_TRUE(same(dot_rows(n, srx.first(), 2 * s, sry.first(), 2 * s), want_rdot));
            }
        }
    }
    // A zero stride repeats one element.
    const double one[2] = {0.1, 1e-18};
    std::vector<double> ten(2000, 0.1);
    EXPECT_TRUE(same(sum_float64(1000, reinterpret_cast<const char *>(one), 0),
                     sum_float64(1000, reinterpret_cast<const char *>(ten.data()), 8)));
    std::vector<double> rows(2000);
    for (std::size_t i = 0; i < 1000; ++i) rows[2 * i] = 0.1, rows[2 * i + 1] = 1e-18;
    EXPECT_TRUE(same(sum_rows(1000, reinterpret_cast<const char *>(one), 0),
                     sum_rows(1000, reinterpret_cast<const char *>(rows.data()), 16)));
}

TEST(Reduce, AnyThreadCountGivesTheSameBits) {
    std::mt19937_64 rng(11);
    const std::size_t n = 100000;
    const std::vector<double> x = block_of(rng, n, 0, 10), y = block_of(rng, n, 1, -10);
    const char *px = reinterpret_cast<const char *>(x.data()), *py = reinterpret_cast<const char *>(y.data());
    const int before = get_num_threads();
    dubla first[4];
    for (int threads : {1, 2, 3, 8}) {
        set_num_threads(threads);
        const dubla got[4] = {sum_float64(n, px, 8), dot_float64(n, px, 8, py, 8), sum_rows(n / 2, px, 16),
                              dot_rows(n / 2, px, 16, py, 16)};
        for (int k = 0; k < 4; ++k) {
            if (threads == 1) first[k] = got[k];
            EXPECT_TRUE(same(got[k], first[k])) << threads << " threads, result " << k;
        }
    }
    set_num_threads(before);
}

// Through the engine: every target it can force gives the baseline's bits
// and names its block kernels, for strided, unaligned input on 1, 2 and 8
// threads: on the whole of wide-ranging data, and on stretches across block
// boundaries that each hold one hostile pattern.
TEST(Reduce, EveryTargetGivesTheBaselineBitsForAnyStrideAndThreadCount) {
    const std::string saved_target = target_name();
    const int saved_threads = get_num_threads();
    std::mt19937_64 rng(17);
    const std::size_t span = 700, count = std::size(kHostile), n = span * count + 3000;
    std::vector<double> x = block_of(rng, n, 0, 4), y = block_of(rng, n, 1, -4);
    for (std::size_t b = 0; b < count; ++b)
        for (std::size_t i = 0; i < kHostile[b].values.size(); ++i) {
            x[b * span + 3000 + 97 * i] = kHostile[b].values[i];
            y[b * span + 3000 + 61 * i + 13] = kHostile[b].values[i];
        }
    std::vector<double> rx(2 * n), ry(2 * n);
    for (std::size_t i = 0; i < n; ++i)
        rx[2 * i] = x[i], rx[2 * i + 1] = std::ldexp(y[i], -60), ry[2 * i] = y[i], ry[2 * i + 1] = std::ldexp(x[i], -70);
    const strided sx(x, 1, -24, true), sy(y, 1, 8, true), srx(rx, 2, 40, true), sry(ry, 2, -16, false);
    // The 3000 clean elements first, then each pattern's 700 with 500 of the
    // next; the whole last.
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, 3000}};
    for (std::size_t b = 0; b < count; ++b) ranges.push_back({3000 + b * span, b + 1 < count ? span + 500 : span});
    ranges.push_back({0, n});
    auto results = [&](std::vector<detail::pair2> &r) {
        r.clear();
        auto add = [&r](dubla v) {
            const auto p = dubla_test::parts(v);
            r.push_back(detail::pair2{p.hi, p.lo});
        };
        for (const auto &[first, len] : ranges) {
            auto at = [first = first](const strided &s) { return s.first() + static_cast<std::ptrdiff_t>(first) * s.stride; };
            add(sum_float64(len, at(sx), sx.stride));
            add(dot_float64(len, at(sx), sx.stride, at(sy), sy.stride));
            add(sum_rows(len, at(srx), srx.stride));
            add(dot_rows(len, at(srx), srx.stride, at(sry), sry.stride));
        }
    };
    ASSERT_TRUE(force_target("sse2"));
    set_num_threads(1);
    EXPECT_STREQ(reduce_target_name(), "sse2");
    std::vector<detail::pair2> want, got;
    results(want);
    EXPECT_TRUE(std::isfinite(want[0].hi) && std::isnan(want.back().hi));  // the clean data, and all of it
    for (const char *target : {"sse2", "avx2", "avx512"}) {
        if (!force_target(target)) continue;
        EXPECT_STREQ(reduce_target_name(), target);
        for (int threads : {1, 2, 8}) {
            set_num_threads(threads);
            results(got);
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_TRUE(same(got[k], want[k])) << target << ", " << threads << " threads, result " << k;
        }
    }
    force_target(saved_target.c_str());
    set_num_threads(saved_threads);
}

TEST(Compare, StridedOutputAndTheFloat128Operators) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double a[] = {1.0, 0.0, 1.0, 1e-20, nan, 0.0, 2.0, nan, -0.0, 0.0};
    const double b[] = {1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0};
    const std::size_t n = 5;
    unsigned char r[2 * n];
    const struct {
        compare_op op;
        int (*ref)(dubla, dubla);
        bool negate;
    } cases[] = {{compare_op::eq, dubla_eq, false}, {compare_op::ne, dubla_eq, true}, {compare_op::lt, dubla_lt, false},
                 {compare_op::le, dubla_le, false}, {compare_op::gt, dubla_gt, false}, {compare_op::ge, dubla_ge, false}};
    for (const auto &c : cases) {
        std::memset(r, 7, sizeof r);
        compare(c.op, n, reinterpret_cast<const char *>(a), 16, reinterpret_cast<const char *>(b), 16, r, 2);
        for (std::size_t i = 0; i < n; ++i) {
            const int t = c.ref(dubla_from_hi_lo(a[2 * i], a[2 * i + 1]), dubla_from_hi_lo(b[2 * i], b[2 * i + 1]));
            EXPECT_EQ(r[2 * i], c.negate ? t == 0 : t != 0) << static_cast<int>(c.op) << " row " << i;
            EXPECT_EQ(r[2 * i + 1], 7) << "byte between results written";
        }
    }
    predicate(predicate_op::isnan, n, reinterpret_cast<const char *>(a), 16, r, 1);
    EXPECT_EQ(std::vector<int>(r, r + n), (std::vector<int>{0, 0, 1, 0, 0}));
}

}  // namespace
