// reduce_avx2.cpp - the reduction block kernels built for AVX2 with FMA
// (this file alone is compiled with -mavx2 -mfma; still -ffp-contract=off, so
// the only fused operation is the explicit one of the exact product error).
// It only runs where the processor has both.  A build that gives -mavx2
// alone still gets FMA instructions from GCC through the pragma; any other
// compiler then calls the C library's fma, which gives the same bits.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__FMA__)
#pragma GCC target("avx2,fma")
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
#define DUBLA_REDUCE_VEC8 0
#include "reduce_kernels.inc"
#undef DUBLA_REDUCE_FMA
#undef DUBLA_REDUCE_VEC8
}  // namespace

const reduce_kernels &reduce_kernels_avx2() { return kKernels; }

}  // namespace detail
}  // namespace engine
}  // namespace quadd
