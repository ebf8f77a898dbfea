// reduce_avx512.cpp - the reduction block kernels built for AVX-512 (this
// file alone is compiled with -mavx512f -mavx512dq; still -ffp-contract=off,
// so the only fused operation is the explicit one of the exact product
// error, as in the AVX2 table).  It only runs where the processor has
// AVX-512F and DQ, which include FMA.  Eight lanes are one 512-bit vector of
// doubles (DUBLA_REDUCE_VEC8 writes sum_rows' and sum_float64's full groups
// so); the element-to-lane assignment and every operation's order are those
// of reduce_kernels.inc, so the bits are those of every other table.
// GCC's -mavx512f gives FMA instructions without defining __FMA__; the
// pragma states it, and any other compiler without it calls the C library's
// fma, which gives the same bits.
#if defined(__GNUC__) && !defined(__clang__)
#if !defined(__FMA__)
#pragma GCC target("fma")
#endif
// Let the vectoriser use the whole 512-bit register (GCC's default tuning
// stops at 256 bits).
#pragma GCC target("prefer-vector-width=512")
#endif
#include <cmath>
#include <cstring>

#include "dubla.h"
#include "reduce_kernels.hpp"

namespace quadd {
namespace engine {
namespace detail {

namespace {
#define DUBLA_REDUCE_FMA 1
#define DUBLA_REDUCE_VEC8 1
#include "reduce_kernels.inc"
#undef DUBLA_REDUCE_FMA
#undef DUBLA_REDUCE_VEC8
}  // namespace

const reduce_kernels &reduce_kernels_avx512() { return kKernels; }

}  // namespace detail
}  // namespace engine
}  // namespace quadd
