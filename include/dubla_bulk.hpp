// dubla_bulk.hpp - element-wise functions over whole arrays of double-double
// values, for C++ users of libdubla (link with dubla::dubla).
//
// Each function applies the lower-layer function of the same name to every
// element: r[i] = op(a[i]) or op(a[i], b[i]) for i < n.  The results are bit
// for bit those of the dubla_* functions (accuracy and special values
// included), whatever the vector instruction set in use (SSE2, AVX2,
// AVX-512, chosen at the first call after a self-check of its kernels;
// DUBLA_SIMD forces one) and the number of threads (large arrays are split
// over a pool of worker threads in fixed chunks; DUBLA_NUM_THREADS or
// set_num_threads sets the count).
//
// Elements are either quadd::float128 values or (hi, lo) rows: n consecutive
// pairs of doubles, high part first, as in an (N, 2) C-order array.  Any
// alignment.  The output may be an input exactly (r == a, or r == b); any
// other overlap is not allowed.  Null pointers are allowed only with n == 0.
// No function allocates per element or throws.
//
// The functions have C++ linkage and live in libdubla; this header only
// declares them.
#ifndef QUADD_DUBLA_BULK_HPP
#define QUADD_DUBLA_BULK_HPP

#include <cstddef>

#include "float128.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define DUBLA_BULK_API __attribute__((visibility("default")))
#else
#define DUBLA_BULK_API
#endif

namespace quadd {
namespace bulk {

#define DUBLA_BULK_UNARY_(name)                                                                    \
    DUBLA_BULK_API void name(const float128 *a, float128 *r, std::size_t n);                       \
    DUBLA_BULK_API void name(const double *a_rows, double *r_rows, std::size_t n);
#define DUBLA_BULK_BINARY_(name)                                                                   \
    DUBLA_BULK_API void name(const float128 *a, const float128 *b, float128 *r, std::size_t n);    \
    DUBLA_BULK_API void name(const double *a_rows, const double *b_rows, double *r_rows, std::size_t n);

// r = a + b, a - b, a * b, a / b (dubla_add, dubla_sub, dubla_mul, dubla_div).
DUBLA_BULK_BINARY_(add)
DUBLA_BULK_BINARY_(sub)
DUBLA_BULK_BINARY_(mul)
DUBLA_BULK_BINARY_(div)
// r = pow(a, b), fmod(a, b), atan2(a, b) (a is y).
DUBLA_BULK_BINARY_(pow)
DUBLA_BULK_BINARY_(fmod)
DUBLA_BULK_BINARY_(atan2)

// r = -a, |a|, and the elementary functions of dubla_math.h.
DUBLA_BULK_UNARY_(neg)
DUBLA_BULK_UNARY_(abs)
DUBLA_BULK_UNARY_(sqrt)
DUBLA_BULK_UNARY_(exp)
DUBLA_BULK_UNARY_(log)
DUBLA_BULK_UNARY_(sin)
DUBLA_BULK_UNARY_(cos)
DUBLA_BULK_UNARY_(tan)
DUBLA_BULK_UNARY_(atan)
DUBLA_BULK_UNARY_(asin)
DUBLA_BULK_UNARY_(acos)
DUBLA_BULK_UNARY_(sinh)
DUBLA_BULK_UNARY_(cosh)
DUBLA_BULK_UNARY_(tanh)
DUBLA_BULK_UNARY_(floor)
DUBLA_BULK_UNARY_(ceil)
DUBLA_BULK_UNARY_(trunc)
DUBLA_BULK_UNARY_(round)

#undef DUBLA_BULK_UNARY_
#undef DUBLA_BULK_BINARY_

// The vector instruction set in use: "scalar", "sse2", "avx2" or "avx512":
// the best the processor and the operating system support, or the one
// DUBLA_SIMD names; a target whose kernels give other bits than the scalar
// functions in the self-check of its first use gives way to the next one down.
DUBLA_BULK_API const char *simd_target();
// Threads used for large arrays (the calling thread counts as one), at most
// 256.  Default: DUBLA_NUM_THREADS (a whole number of at least 1, white space
// around it allowed; larger than 256 counts as 256), else the CPUs available
// to the process.
DUBLA_BULK_API int get_num_threads();
// n is clamped into [1, 256].  Lowering the count ends the worker threads
// above it before returning.
DUBLA_BULK_API void set_num_threads(int n);

}  // namespace bulk
}  // namespace quadd

#endif  // QUADD_DUBLA_BULK_HPP
