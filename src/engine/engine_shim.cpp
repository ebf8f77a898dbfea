// engine_shim.cpp - TEMPORARY serial stand-in for the array engine.
//
// Implements engine.hpp with the scalar dubla_* function per element and
// parallel_chunks run inline, chunk after chunk.  Results are those the real
// engine gives (it is bit-identical to these scalar functions); only the
// speed differs.  Delete this file when the engine is merged.
#include "engine.hpp"

#include <cstring>

#include "dubla.h"
#include "dubla_math.h"
#include "dubla_utils.h"

namespace quadd {
namespace engine {

namespace {

inline dubla load(const char *p) {
    double hi, lo;
    std::memcpy(&hi, p, sizeof hi);
    std::memcpy(&lo, p + sizeof hi, sizeof lo);
    return dubla_from_hi_lo(hi, lo);
}

inline void store(char *p, dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    std::memcpy(p, &hi, sizeof hi);
    std::memcpy(p + sizeof hi, &lo, sizeof lo);
}

dubla apply(unary_op op, dubla x) {
    switch (op) {
        case unary_op::neg: return dubla_neg(x);
        case unary_op::abs: return dubla_abs(x);
        case unary_op::sqrt: return dubla_sqrt(x);
        case unary_op::exp: return dubla_exp(x);
        case unary_op::log: return dubla_log(x);
        case unary_op::sin: return dubla_sin(x);
        case unary_op::cos: return dubla_cos(x);
        case unary_op::tan: return dubla_tan(x);
        case unary_op::atan: return dubla_atan(x);
        case unary_op::asin: return dubla_asin(x);
        case unary_op::acos: return dubla_acos(x);
        case unary_op::sinh: return dubla_sinh(x);
        case unary_op::cosh: return dubla_cosh(x);
        case unary_op::tanh: return dubla_tanh(x);
        case unary_op::floor: return dubla_floor(x);
        case unary_op::ceil: return dubla_ceil(x);
        case unary_op::trunc: return dubla_trunc(x);
        case unary_op::round: return dubla_round(x);
        case unary_op::count_: break;
    }
    return x;
}

dubla apply(binary_op op, dubla a, dubla b) {
    switch (op) {
        case binary_op::add: return dubla_add(a, b);
        case binary_op::sub: return dubla_sub(a, b);
        case binary_op::mul: return dubla_mul(a, b);
        case binary_op::div: return dubla_div(a, b);
        case binary_op::pow: return dubla_pow(a, b);
        case binary_op::fmod: return dubla_fmod(a, b);
        case binary_op::atan2: return dubla_atan2(a, b);
        case binary_op::count_: break;
    }
    return a;
}

}  // namespace

void unary(unary_op op, std::size_t n, const char *a, std::ptrdiff_t sa, char *r, std::ptrdiff_t sr) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
        store(r + k * sr, apply(op, load(a + k * sa)));
    }
}

void binary(binary_op op, std::size_t n, const char *a, std::ptrdiff_t sa,
            const char *b, std::ptrdiff_t sb, char *r, std::ptrdiff_t sr) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
        store(r + k * sr, apply(op, load(a + k * sa), load(b + k * sb)));
    }
}

int get_num_threads() { return 1; }
void set_num_threads(int) {}

void parallel_chunks(std::size_t n, std::size_t chunk,
                     void (*fn)(void *ctx, std::size_t begin, std::size_t end), void *ctx) {
    if (chunk == 0) chunk = 1;
    for (std::size_t begin = 0; begin < n; begin += chunk)
        fn(ctx, begin, n - begin < chunk ? n : begin + chunk);
}

const char *target_name() { return "scalar"; }

}  // namespace engine
}  // namespace quadd
