// vops_math.h - the vector operations the elementary-function kernels need
// beyond dd_vec.h, written over the named operations of vops_<target>.h.
//
// Include after dd_vec.h; the code lands in that target's namespace.
//
//   round_away(y)        the C library's round(y) for |y| < 2^51: nearest
//                        integer, halfway cases away from zero, the sign of a
//                        zero result that of y
//   floor_small(y)       floor(y) for |y| < 2^51 (a zero result is +0)
//   mod_small(k, n, r)   k - n*floor(k*r) for integral |k| < 2^51, n a power of
//                        two and r = 1/n: k mod n in [0, n), as the integer
//                        remainder made non-negative
//   c_hi(p), c_lo(p)     the two parts of a raw (hi, lo) constant, broadcast
//   dd_mul_f, dd_mul_fz, dd_div_f
//                        dd_mul and dd_div of dd_vec.h with the exact product
//                        error from one fused multiply-subtract where the
//                        target has one (AVX-512F; AVX2 built with -mfma),
//                        on the lanes where that gives the bits of Dekker's
//                        steps; elsewhere exactly dd_mul and dd_div
#ifndef DUBLA_ENGINE_VOPS_MATH_H
#define DUBLA_ENGINE_VOPS_MATH_H

#ifndef DUBLA_ENGINE_DD_VEC_H
#error "include dd_vec.h before vops_math.h"
#endif

namespace quadd {
namespace engine {
namespace DUBLA_VNS {

DUBLA_VOP_ vd c_hi(const double *p) { return set1(p[0]); }
DUBLA_VOP_ vd c_lo(const double *p) { return set1(p[1]); }

// round_away: n = round_even(y) is exact for |y| < 2^51, so d = y - n is
// exact too (n = 0, or n and y within a factor of two of each other: Sterbenz)
// and |d| <= 1/2.  The two differ from round() only at a tie that went toward
// zero: d = +1/2 with y > 0 (y = n + 1/2) or d = -1/2 with y < 0, that is
// 2d == copysign(1, y); there n moves one step away from zero.  round() keeps
// the sign of y also for a zero result (round(-0.3) = -0), where round_even
// gives +0: a non-zero n already has the sign of y, so OR-ing y's sign bit in
// changes only a zero.
DUBLA_VOP_ vd round_away(vd y) {
    const vd sign = bit_and(y, set1(-0.0));
    const vd one = bit_or(set1(1.0), sign);
    vd n = round_even(y);
    const vd d = sub(y, n);
    n = select(cmp_eq(add(d, d), one), add(n, one), n);
    return bit_or(n, sign);
}

DUBLA_VOP_ vd floor_small(vd y) {
    const vd n = round_even(y);
    return select(cmp_gt(n, y), sub(n, set1(1.0)), n);
}

// ---------------------------------------------------------------------------
// The exact product error by a fused multiply-subtract
// ---------------------------------------------------------------------------
// Why fms(a, b, p) = fl(a*b - p) gives the bits of exact_mul_err(a, b, p) when
// |a|, |b| and |p| are at most 6.7e299 (outside split_guard) and either
// |p| >= 2^-967 or a or b is zero:
// - Write a = A 2^(ea-52), b = B 2^(eb-52) with integers A, B (ea, eb the
//   exponents of a and b; for a subnormal factor the granularity 2^-1074 is
//   coarser than this, which only helps).  |p| >= 2^-967 gives
//   |a*b| > 2^-968, and |a*b| < 2^(ea+eb+2), so ea + eb >= -969.
// - Dekker: the Veltkamp split of a factor below 6.7e299 does not overflow
//   and is exact, ahi and alo each fitting in 26 bits, and all four partial
//   products are multiples of 2^(ea+eb-104) >= 2^-1073 with at most 53
//   significant bits, so they are exact; the classical argument then makes
//   every sum of the return line exact, and the result is a*b - p exactly.
// - a*b - p is a multiple of 2^(ea+eb-104) of magnitude at most half an ulp
//   of p, so it has at most 53 significant bits and is a binary64: the single
//   rounding of fms returns it exactly.
// - A zero result: fms gives +0 (an exact zero sum of two non-zero terms, or
//   of two zeros of opposite sign: a*b and -p carry opposite signs when p is
//   zero), and so does Dekker: ahi*bhi - p is +0 or non-zero (ahi*bhi and p
//   are zeros of one sign when a or b is zero, and ahi*bhi is not zero
//   otherwise), and a sum whose first term is not -0 is never -0.
// - A zero factor: p is a zero, a*b - p = 0, and both give +0 as above.
// Lanes with 0 < |p| < 2^-967, or p = 0 from non-zero factors, are marked
// `bad` (dd_mul_f marks every |p| < 2^-967).  dd_mul_fz leaves out that test
// for products that cannot be below 2^-967 unless a factor is zero: an
// integer-valued factor (0 or at least 1) times a normal constant, or a
// power-of-two factor (a*b is then exact and its error zero).
#if defined(DUBLA_ENGINE_VOPS_AVX512_H)
#define DUBLA_VMATH_FMA_ 1
DUBLA_VOP_ vd fms(vd a, vd b, vd c) { return _mm512_fmsub_pd(a, b, c); }
#elif defined(DUBLA_ENGINE_VOPS_AVX2_H) && defined(__FMA__)
#define DUBLA_VMATH_FMA_ 1
DUBLA_VOP_ vd fms(vd a, vd b, vd c) { return _mm256_fmsub_pd(a, b, c); }
#else
#define DUBLA_VMATH_FMA_ 0
#endif

#if DUBLA_VMATH_FMA_
// dd_mul with the error by fms; `low` adds the |p| < 2^-967 marks.
template <bool low>
DUBLA_VOP_ void dd_mul_fms(vd ah, vd al, vd bh, vd bl, vd &rh, vd &rl, vm &bad) {
    const vd p = mul(ah, bh);
    bad = m_or(bad, split_guard(ah, bh, p));
    if (low) bad = m_or(bad, cmp_lt(abs(p), set1(0x1p-967)));
    vd e = fms(ah, bh, p);
    e = add(e, add(mul(ah, bl), mul(al, bh)));
    fast_two_sum(p, e, rh, rl);
    bad = m_or(bad, not_finite(rh));
}
#endif

DUBLA_VOP_ void dd_mul_f(vd ah, vd al, vd bh, vd bl, vd &rh, vd &rl, vm &bad) {
#if DUBLA_VMATH_FMA_
    dd_mul_fms<true>(ah, al, bh, bl, rh, rl, bad);
#else
    dd_mul(ah, al, bh, bl, rh, rl, bad);
#endif
}

DUBLA_VOP_ void dd_mul_fz(vd ah, vd al, vd bh, vd bl, vd &rh, vd &rl, vm &bad) {
#if DUBLA_VMATH_FMA_
    dd_mul_fms<false>(ah, al, bh, bl, rh, rl, bad);
#else
    dd_mul(ah, al, bh, bl, rh, rl, bad);
#endif
}

// dd_div with p2's product error by fms (marks as dd_mul_f, on q1*bh = p1).
DUBLA_VOP_ void dd_div_f(vd ah, vd al, vd bh, vd bl, vd &rh, vd &rl, vm &bad) {
#if DUBLA_VMATH_FMA_
    const vd z = zero();
    bad = m_or(bad, m_and(cmp_eq(bh, z), cmp_eq(bl, z)));
    const vd q1 = div(ah, bh);
    const vd p1 = mul(bh, q1);
    bad = m_or(bad, split_guard(q1, bh, p1));
    bad = m_or(bad, cmp_lt(abs(p1), set1(0x1p-967)));
    const vd p2 = add(fms(q1, bh, p1), mul(q1, bl));
    vd s, e;
    two_diff(ah, p1, s, e);
    const vd t = add(sub(al, p2), e);
    vd h, l;
    fast_two_sum(s, t, h, l);
    const vd q2 = div(h, bh);
    rh = add(q1, q2);
    rl = add(sub(q2, sub(rh, q1)), div(l, bh));
    bad = m_or(bad, not_finite(rh));
#else
    dd_div(ah, al, bh, bl, rh, rl, bad);
#endif
}

// ---------------------------------------------------------------------------
// Integer helpers
// ---------------------------------------------------------------------------
// k*r, floor and n*floor are exact (|k| < 2^51, r and n powers of two), and so
// is the difference of two integers below 2^52.
DUBLA_VOP_ vd mod_small(vd k, double n, double r) {
    return sub(k, mul(floor_small(mul(k, set1(r))), set1(n)));
}

}  // namespace DUBLA_VNS
}  // namespace engine
}  // namespace quadd

#endif  // DUBLA_ENGINE_VOPS_MATH_H
