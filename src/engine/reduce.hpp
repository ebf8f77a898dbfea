// reduce.hpp - deterministic sums and dot products (internal, C++ linkage).
//
// Every reduction splits its input into blocks of a fixed number of elements,
// reduces each block with a fixed number of independent accumulators (element
// i of a block goes to accumulator i mod 8), folds the accumulators in a fixed
// pairwise tree, and folds the block partials in a fixed pairwise tree.  The
// grouping depends on n alone, and every step is one IEEE binary64 operation
// (built with -ffp-contract=off), so the bits are the same for any thread count,
// any instruction set the compiler picks and any input stride.  Blocks run on
// the engine's worker pool.
//
// Pointers and strides are as in engine.hpp: an element is read at
// `p + i * s` (bytes; any alignment, any stride, zero and negative included);
// a (hi, lo) element has its low part 8 bytes after its high part.
#ifndef DUBLA_ENGINE_REDUCE_HPP
#define DUBLA_ENGINE_REDUCE_HPP

#include <cstddef>

#include "dubla.h"

namespace quadd {
namespace engine {

// sum_rows: the sum of n double-double elements, in double-double arithmetic.
// Accumulation is dubla_add, so each step has the error of one double-double
// addition; the blocked tree leaves each element under at most
// 128 + 3 + ceil(log2(blocks)) additions, where sequential summation has up to
// n - 1, so its error bound is the smaller one.  Measured against mpmath
// (tools/reduce_accuracy.py, n = 1e5, normal, uniform, wide-exponent and
// ill-conditioned data up to condition 1e30): error at most 2^-110.3 sum|x_i|;
// sequential dubla_add summation of the same data: up to 2^-100.4 sum|x_i|.
// Special values: empty input gives (+0, +0); a NaN element, or infinities of
// both signs, give a NaN high part; infinities of one sign give that infinity;
// an overflowing partial sum gives +-inf.  Elements are used as they are (no
// renormalisation).
dubla sum_rows(std::size_t n, const char *a, std::ptrdiff_t sa);

// dot_rows: sum of dubla_mul(a_i, b_i), accumulated as in sum_rows.  The error
// is that of the products (a few units of 2^-104 each, relative) plus that of
// sum_rows over the products; measured as above: at most 2^-109.2
// sum|a_i b_i|.  Special values follow dubla_mul, then sum_rows.
dubla dot_rows(std::size_t n, const char *a, std::ptrdiff_t sa, const char *b, std::ptrdiff_t sb);

// sum_float64: the sum of n binary64 numbers as a double-double, by
// compensated summation in 8 lanes per block: per element a two-sum of the
// lane's running sum, whose error goes into a running correction by a second
// two-sum, whose error is added up in a third term (Sum2 with its correction
// compensated too, so the correction's own rounding does not grow with the
// lane's length); each lane then becomes one double-double, and the lanes and
// blocks fold with dubla_add.  Relative error about 2^-104 plus the
// condition number sum|x_i| / |S| times 2^-106.  Measured against mpmath
// (tools/reduce_accuracy.py, n = 1e5, normal, uniform, wide-exponent and
// ill-conditioned data up to condition 1e30): error at most 2^-111.6 sum|x_i|,
// exact on the normal and uniform data.
// Special values: empty input gives (+0, +0).  If a block meets an infinity, a
// NaN or an overflow, its partial is the plain binary64 sum of its elements in
// lane order with a +0 low part (+-inf, or NaN for a NaN or infinities of both
// signs); the partials are then folded as usual.
dubla sum_float64(std::size_t n, const char *x, std::ptrdiff_t sx);

// dot_float64: sum of x_i * y_i as a double-double, by Dot2 compensated as in
// sum_float64: the exact error of each product (Dekker's splitting, or an FMA
// where it gives the same number) goes into the correction beside the
// two-sum's error.  A block whose factors are too large for the splitting is
// redone with the guarded exact product error.  Products that underflow lose
// their error term.  Same special values as sum_float64, with x_i * y_i for
// x_i.  Measured as for sum_float64: error at most 2^-106.1 sum|x_i y_i| (on
// same-sign data, that is the rounding to double-double of the result) and at
// most 2^-110.8 sum|x_i y_i| on the ill-conditioned data.
dubla dot_float64(std::size_t n, const char *x, std::ptrdiff_t sx, const char *y, std::ptrdiff_t sy);

// The instruction set of the block kernels in use: "avx2" (with FMA) when
// the engine's target is avx2 or avx512, else "sse2" (DUBLA_SIMD=scalar or
// sse2 gives "sse2").  Every choice gives the same bits.
const char *reduce_target_name();

}  // namespace engine
}  // namespace quadd

#endif  // DUBLA_ENGINE_REDUCE_HPP
