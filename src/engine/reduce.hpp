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

// Error bounds.  u = 2^-53 is the unit roundoff, so u^2 = 2^-106.  For n
// elements let B = ceil(n / 1024) be the number of blocks, L = ceil(log2 B)
// the levels of the block fold (0 up to 1024 elements) and
// m = min(ceil(n / 8), 128) the length of the longest lane.  The bounds are
// first order in u: the terms left out are below 2^-137 of the same scale.
// They rest on two facts.
//  (1) The nearest double-double to a sum S can be off by half an ulp of its
//      low part, up to 2^-106 |S|.  sum_float64 of (1, 2^-53, 3 * 2^-107)
//      returns that nearest pair, and it is off by 2^-107 of sum|x_i|: no
//      bound can be smaller.
//  (2) dubla_add of two normalised pairs a, b is off by at most
//      3 u^2 (|a| + |b|).  Its leading two-sum is exact; the sum of the low
//      parts is rounded once (at most u |alo + blo| <= u^2 (|a| + |b|)), and
//      that sum plus the two-sum's error once more (at most u |t|, with
//      |t| <= 2u (|a| + |b|)); the closing fast two-sum is exact, since either
//      |t| < |s|, or the high parts cancel exactly (Sterbenz) and t stays
//      within the exponent of s.  Under cancellation this is relative to
//      |a| + |b|, not to the result.
// So every bound below is relative to sum|x_i|: for a sum whose condition
// number is K = sum|x_i| / |sum x_i|, the relative error is K times the bound.

// sum_rows: the sum of n double-double elements, in double-double arithmetic.
// Domain: normalised elements (|lo| at most half an ulp of hi, as every
// kernel result is) whose partial sums stay below 2^1024; elements are used
// as they are (no renormalisation).
// Accuracy: error at most 3 (m + 2 + L) 2^-106 sum|x_i|: 9 * 2^-106 for
// n <= 8, 390 * 2^-106 (2^-97.4) from n = 1017 to 1024, 420 * 2^-106
// (2^-97.3) at n = 10^6.  Measured against mpmath (tools/reduce_accuracy.py):
// 2^-100.0 sum|x_i| for lanes that start at (1, 2^-54) and then add rows of
// 0.499 * 2^-106, each below half an ulp of that low part and dropped;
// 2^-107.0 for the rows (1, 0), (2^-53, 0), (3 * 2^-107, 0) of (1); at most
// 2^-105.7 on random short sums and 2^-110.3 on n = 10^5 normal, uniform,
// wide-exponent and ill-conditioned data (condition up to 1e30), where
// adding the same rows one after the other reaches 2^-100.4.
// Special values: empty input gives (+0, +0); a NaN element, or infinities of
// both signs, give NaN (0x7FF8000000000000 in both parts, whatever the NaNs
// met); infinities of one sign give that infinity; an overflowing partial sum
// gives +-inf.
// Error analysis: an element enters the operands of at most m - 1 additions
// in its lane (the first addition into a lane, to (+0, +0), is exact), 3 in
// the fold of the 8 lanes and L in the fold of the blocks, and every operand
// is at most the sum of the |x_i| in it; by (2) the errors add up to at most
// 3 u^2 (m + 2 + L) sum|x_i|.  The lane term is real, as the measured case
// shows: a low part near 2^-54 |hi| has an ulp of 2^-106 |hi|, and 127
// additions that each lose just under half of it lose 63 of them.
dubla sum_rows(std::size_t n, const char *a, std::ptrdiff_t sa);

// dot_rows: sum of dubla_mul(a_i, b_i), accumulated as in sum_rows.
// Domain: normalised elements whose products lie in dubla_mul's domain
// (normal range, above about 2^-968, and below 2^1024) and whose partial sums
// stay below 2^1024.
// Accuracy: error at most (8 + 3 (m + 2 + L)) 2^-106 sum|a_i b_i|: 17 *
// 2^-106 for n <= 8, 398 * 2^-106 (2^-97.4) from n = 1017 to 1024.
// Measured against mpmath: 2^-100.0 on the dropped increments of sum_rows
// (times 1), 2^-104.3 for a single product, at most 2^-105.3 on random short
// sums and 2^-109.2 on n = 10^5 data as for sum_rows.
// Special values follow dubla_mul, then sum_rows.
// Error analysis: dubla_mul is off by at most 8 u^2 |a b| (the product of the
// high parts is exact; the two cross products, their sum and its sum with the
// exact error are rounded once each, at most u^2, u^2, 2 u^2 and 3 u^2 of
// |ahi bhi|; the dropped alo blo is below u^2 |ahi bhi|); the products are
// normalised pairs, summed as in sum_rows.
dubla dot_rows(std::size_t n, const char *a, std::ptrdiff_t sa, const char *b, std::ptrdiff_t sb);

// sum_float64: the sum of n binary64 numbers as a double-double, by
// compensated summation in 8 lanes per block: per element a two-sum of the
// lane's running sum s, whose error goes into a running correction c by a
// second two-sum, whose error is added up in a third term d (Sum2 with its
// correction compensated too, so the correction's own rounding does not grow
// with the lane's length); each lane then becomes one double-double,
// dubla_add((s, 0), (c, d)), and the lanes and blocks fold with dubla_add.
// Domain: partial sums below 2^1024.
// Accuracy: error at most (10 + 3L) 2^-106 sum|x_i|: 10 * 2^-106 (2^-102.7)
// up to 1024 elements, 40 * 2^-106 (2^-100.7) at n = 10^6.  Measured against
// mpmath: 2^-107.0 for (1, 2^-53, 3 * 2^-107) of (1), at most 2^-105.3 on
// random short sums, and at most 2^-111.6 on n = 10^5 data as for sum_rows
// (exact on the normal and uniform data).
// Special values: empty input gives (+0, +0).  If a block meets an infinity, a
// NaN or an overflow, its partial is the plain binary64 sum of its elements in
// lane order with a +0 low part (+-inf, or NaN for a NaN or infinities of both
// signs); the partials are then folded as usual.
// Error analysis: inside a lane s + c + d equals the lane's sum exactly but
// for the roundings of d; with l <= 128 elements of magnitude sum X, |c| stays
// below about l u X and |d| below l^2 u^2 X / 2, so those roundings stay below
// 2^-139 X.  Turning the lane into a double-double rounds once, the two-sum
// error of s + c (at most u^2 of the lane's sum) plus d; the fold adds by (2)
// at most 3 u^2 per level of the 3 + L levels: u^2 (1 + 3 (3 + L)) in all.
dubla sum_float64(std::size_t n, const char *x, std::ptrdiff_t sx);

// dot_float64: sum of x_i * y_i as a double-double, by Dot2 compensated as in
// sum_float64: the exact error of each product (Dekker's splitting, or an FMA
// where it gives the same number) goes into the correction beside the
// two-sum's error.  A block whose factors are too large for the splitting is
// redone with the guarded exact product error.
// Domain: partial sums below 2^1024.
// Accuracy: error at most (10 + 3L) 2^-106 sum|x_i y_i|, as for sum_float64,
// for products of magnitude zero or at least 2^-968; a product below that,
// whose error term leaves the normal range, adds at most 2^-1073 to the error
// (each of Dekker's four partial products rounds by at most 2^-1075 there).
// Measured against mpmath: 2^-107.0 for (1, 2^-53, 3 * 2^-107) times 1, at
// most 2^-104.6 on random short sums, at most 2^-106.1 on n = 10^5 data as
// for sum_rows (on the uniform data, where it is the final rounding), and up
// to 1.35 * 2^-1074 for a single product below 2^-968.
// Special values: as sum_float64, with x_i * y_i for x_i.
// Error analysis: as for sum_float64; the exact product errors only double
// the bound on |c| and |d|, which stays below 2^-137 sum|x_i y_i|.
dubla dot_float64(std::size_t n, const char *x, std::ptrdiff_t sx, const char *y, std::ptrdiff_t sy);

// The instruction set of the block kernels in use: "avx512" when the
// engine's target is avx512, "avx2" (with FMA) when it is avx2, else "sse2"
// (DUBLA_SIMD=scalar or sse2 gives "sse2").  Every choice gives the same bits.
const char *reduce_target_name();

}  // namespace engine
}  // namespace quadd

#endif  // DUBLA_ENGINE_REDUCE_HPP
