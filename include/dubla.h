/*
 * dubla.h - the double-double value type, its construction, and the exact
 * arithmetic kernel (addition, subtraction, multiplication, division, square
 * root).
 *
 * A `dubla` is the unevaluated sum hi + lo of two binary64 numbers held in one
 * SSE2 vector: lane 0 is the high part, lane 1 the low part.  Construction
 * never renormalises; kernel results end in a fast two-sum so that hi is the
 * binary64 rounding of the value and lo the remainder.
 *
 * Build rule: every step below is one binary64 operation rounded to nearest,
 * in the order and grouping written.  Compile with -ffp-contract=off and never
 * with fast-math: a fused multiply-add or a regrouping changes low parts.
 *
 * Valid C11 and C++17; every function is static inline and allocates nothing.
 */
#ifndef DUBLA_H
#define DUBLA_H

#include <emmintrin.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

/* Build guards: every header of the library includes this one, so a build
   that would silently change low parts stops here.  Fast-math lets the
   compiler regroup, contract and drop the very rounding errors the low parts
   carry (a two-sum becomes zero); excess precision (x87 arithmetic, any
   FLT_EVAL_METHOD other than 0) rounds twice and changes them too. */
#if defined(__FAST_MATH__)
#error "dubla: compiled with -ffast-math (or -Ofast): it breaks the double-double arithmetic; compile with -fno-fast-math -ffp-contract=off"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "dubla: FLT_EVAL_METHOD is not 0 (binary64 steps evaluated in extended precision, e.g. x87); compile for SSE2 arithmetic (-msse2 -mfpmath=sse on 32-bit x86)"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One double-double value: lane 0 = hi, lane 1 = lo. */
typedef __m128d dubla;

/* Largest finite binary64; |v| > DUBLA_DBL_MAX_ is the infinity test (false for NaN). */
#define DUBLA_DBL_MAX_ 1.7976931348623157e308
/* Veltkamp splitting constant 2^27 + 1. */
#define DUBLA_SPLITTER_ 134217729.0
/* Above this magnitude the splitting product c = 134217729 * a could overflow. */
#define DUBLA_SPLIT_GUARD_ 6.7e299
#define DUBLA_TWO_M28_ 3.725290298461914e-09 /* 2^-28 */
#define DUBLA_TWO_P28_ 268435456.0           /* 2^28 */
#define DUBLA_TWO_P512_ 0x1p512               /* smallest z whose square overflows */

/* ---------------------------------------------------------------------------
 * Construction and decomposition
 * ------------------------------------------------------------------------- */

/* Writes the high part (lane 0) to *hi and the low part (lane 1) to *lo. */
static inline void dubla_extract(dubla x, double *hi, double *lo) {
    *hi = _mm_cvtsd_f64(x);
    *lo = _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
}

/* The value (d, +0.0). */
static inline dubla dubla_from_double(double d) { return _mm_set_pd(0.0, d); }

/* The pair (hi, lo) exactly as given: no renormalisation. */
static inline dubla dubla_from_hi_lo(double hi, double lo) { return _mm_set_pd(lo, hi); }

/* Flips the sign bit of both parts; nothing else changes (-(+0,+0) = (-0,-0)). */
static inline dubla dubla_neg(dubla x) { return _mm_xor_pd(x, _mm_set1_pd(-0.0)); }

/* Quiet NaN 0x7FF8000000000000, the NaN every special-value test returns. */
static inline double _dubla_quiet_nan(void) {
    const uint64_t bits = UINT64_C(0x7FF8000000000000);
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

/* 1 when |v| is above the largest finite binary64 (v = +-inf); 0 for NaN. */
static inline int _dubla_is_inf_part(double v) { return fabs(v) > DUBLA_DBL_MAX_; }

/* Inlining and branch hints.  The kernel operations sit in every inner loop
   (polynomials, reductions, array loops): they are always inlined, which
   keeps the operands of a chain of them in registers instead of passing them
   through calls.  The rare scaling path of the exact product is kept out of
   line so that the inlined body stays small. */
#if defined(__GNUC__) || defined(__clang__)
#define DUBLA_UNLIKELY_(c) __builtin_expect(!!(c), 0)
#define DUBLA_HOT_FN_ __attribute__((always_inline, unused)) static inline
#define DUBLA_COLD_FN_ __attribute__((noinline, cold, unused)) static
#else
#define DUBLA_UNLIKELY_(c) (c)
#define DUBLA_HOT_FN_ static inline
#define DUBLA_COLD_FN_ static inline
#endif

/* ---------------------------------------------------------------------------
 * Exact product error
 * ------------------------------------------------------------------------- */

/* _dubla_exact_mul_err_fast: Dekker's splitting steps without the guard, for
   callers that know |a|, |b| and |p| are at most 6.7e299 (or NaN). */
DUBLA_HOT_FN_ double _dubla_exact_mul_err_fast(double a, double b, double p) {
    double c, ahi, alo, bhi, blo;
    c = DUBLA_SPLITTER_ * a;
    ahi = c - (c - a);
    alo = a - ahi;
    c = DUBLA_SPLITTER_ * b;
    bhi = c - (c - b);
    blo = b - bhi;
    return (((ahi * bhi - p) + ahi * blo) + alo * bhi) + alo * blo;
}

/*
 * _dubla_exact_mul_err_core: Dekker's product error with Veltkamp splitting,
 * the rounding error a*b - p of p = fl(a*b).  Exact when no step overflows
 * or underflows.  Splitting guard: a factor above 6.7e299 is scaled by 2^-28
 * and the other by 2^28; the exact product is unchanged and the splitting
 * product 134217729*a stays finite.  When p is finite the other factor is then
 * small enough that scaling it up cannot overflow.
 */
static inline double _dubla_exact_mul_err_core(double a, double b, double p) {
    if (fabs(a) > DUBLA_SPLIT_GUARD_) {
        a = a * DUBLA_TWO_M28_;
        b = b * DUBLA_TWO_P28_;
    } else if (fabs(b) > DUBLA_SPLIT_GUARD_) {
        b = b * DUBLA_TWO_M28_;
        a = a * DUBLA_TWO_P28_;
    }
    return _dubla_exact_mul_err_fast(a, b, p);
}

/* _dubla_exact_mul_err_guarded: dubla_exact_mul_err with the scalings of the
   splitting guard; the out-of-line path once |p|, |a| or |b| exceeds 6.7e299. */
DUBLA_COLD_FN_ double _dubla_exact_mul_err_guarded(double a, double b, double p) {
    if (fabs(p) > DUBLA_SPLIT_GUARD_) {
        if (fabs(a) >= fabs(b))
            a = a * DUBLA_TWO_M28_;
        else
            b = b * DUBLA_TWO_M28_;
        return _dubla_exact_mul_err_core(a, b, p * DUBLA_TWO_M28_) * DUBLA_TWO_P28_;
    }
    return _dubla_exact_mul_err_core(a, b, p);
}

/*
 * dubla_exact_mul_err: the rounding error a*b - p of the binary64 product
 * p = fl(a*b).  Precondition: p is finite.  The result is exact when a*b does
 * not underflow.
 * Top of the range: the partial product ahi*bhi can exceed |a*b| by a factor
 * up to about 1 + 2^-26, so for |p| within that factor of 2^1024 it would
 * overflow and the error come out infinite (DBL_MAX * 1 and DBL_MAX / DBL_MAX
 * would have NaN parts).  For |p| > 6.7e299 the larger factor and p are
 * therefore scaled by 2^-28 first and the error scaled back by 2^28.  All
 * three scalings are exact (|p| > 6.7e299 keeps every value far above the
 * subnormal range, and the scaled factor below the splitting guard), and the
 * core computes the exact error wherever it does not overflow, so the result
 * is bit for bit the one of the unscaled computation whenever that one is
 * finite.
 * Inline path: when |p|, |a| and |b| are all at most 6.7e299 (or NaN) no
 * scaling applies and the steps are those of the core without its guard;
 * everything else goes to the guarded path above, out of line.
 */
DUBLA_HOT_FN_ double dubla_exact_mul_err(double a, double b, double p) {
    if (DUBLA_UNLIKELY_(fabs(p) > DUBLA_SPLIT_GUARD_ || fabs(a) > DUBLA_SPLIT_GUARD_ ||
                        fabs(b) > DUBLA_SPLIT_GUARD_))
        return _dubla_exact_mul_err_guarded(a, b, p);
    return _dubla_exact_mul_err_fast(a, b, p);
}

/* ---------------------------------------------------------------------------
 * Kernel
 * ------------------------------------------------------------------------- */

/*
 * _dubla_renorm_special: the end of add, sub and mul when the final high part
 * hi is infinite or NaN; s is the leading sum or product.  An infinite s
 * gives (s, +0.0), as if tested first (the later steps then only made NaN);
 * otherwise an infinite hi, an overflow of the final renormalisation, gives
 * (hi, +0.0); a NaN hi returns (hi, lo) as computed.  Testing hi alone in
 * the inline body keeps one well-predicted branch on the fast path.
 */
DUBLA_COLD_FN_ dubla _dubla_renorm_special(double s, double hi, double lo) {
    if (_dubla_is_inf_part(s)) return dubla_from_hi_lo(s, 0.0);
    if (_dubla_is_inf_part(hi)) return dubla_from_hi_lo(hi, 0.0);
    return dubla_from_hi_lo(hi, lo);
}

/*
 * dubla_add: a + b.  Two-sum of the high parts, the low parts added to each
 * other first, then a fast two-sum.  Relative error about 2^-104 for operands
 * of one sign.  A sum that overflows gives (+-inf, +0.0), whether the leading
 * sum overflows or the final renormalisation rounds past DBL_MAX (the same
 * test on the final high part; without it the low part would be -inf).
 */
DUBLA_HOT_FN_ dubla dubla_add(dubla a, dubla b) {
    double ahi, alo, bhi, blo, s, v, e, t, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    s = ahi + bhi;
    v = s - ahi;
    e = (ahi - (s - v)) + (bhi - v); /* two-sum: s + e == ahi + bhi exactly */
    t = e + (alo + blo);
    hi = s + t;
    lo = t - (hi - s);
    /* One test for both overflows (and NaN): see _dubla_renorm_special. */
    if (DUBLA_UNLIKELY_(!(fabs(hi) <= DUBLA_DBL_MAX_))) return _dubla_renorm_special(s, hi, lo);
    return dubla_from_hi_lo(hi, lo);
}

/* dubla_sub: a - b, bit for bit dubla_add(a, dubla_neg(b)); overflow as in dubla_add. */
DUBLA_HOT_FN_ dubla dubla_sub(dubla a, dubla b) {
    double ahi, alo, bhi, blo, s, v, e, t, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    s = ahi - bhi;
    v = s - ahi;
    e = (ahi - (s - v)) - (bhi + v);
    t = e + (alo - blo);
    hi = s + t;
    lo = t - (hi - s);
    if (DUBLA_UNLIKELY_(!(fabs(hi) <= DUBLA_DBL_MAX_))) return _dubla_renorm_special(s, hi, lo);
    return dubla_from_hi_lo(hi, lo);
}

/*
 * dubla_mul: a * b.  Exact product of the high parts plus the two cross
 * products (alo*blo is below the precision kept).  Relative error a few units
 * of 2^-104.  A product that overflows, in the leading product or in the
 * final renormalisation, gives (+-inf, +0.0).
 */
DUBLA_HOT_FN_ dubla dubla_mul(dubla a, dubla b) {
    double ahi, alo, bhi, blo, p, e, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    p = ahi * bhi;
    e = dubla_exact_mul_err(ahi, bhi, p); /* for an infinite p its value is not used */
    e = e + (ahi * blo + alo * bhi);
    hi = p + e;
    lo = e - (hi - p);
    if (DUBLA_UNLIKELY_(!(fabs(hi) <= DUBLA_DBL_MAX_))) return _dubla_renorm_special(p, hi, lo);
    return dubla_from_hi_lo(hi, lo);
}

/*
 * dubla_div: a / b.  Quotient of the high parts, the remainder a - q1*b in
 * double-double, and one correction q2 = remainder / bhi.
 * Special values: b zero gives (ahi/bhi, +0.0), or the quiet NaN for 0/0;
 * b infinite gives a signed zero, or NaN when a is infinite or NaN; an
 * infinite leading quotient, or a final high part q1 + q2 that overflows,
 * gives (+-inf, +0.0).
 */
static inline dubla dubla_div(dubla a, dubla b) {
    double ahi, alo, bhi, blo, q1, p1, p2, s, v, e, t, rh, rl, q2, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    if (bhi == 0.0 && blo == 0.0) {
        double inf_val = ahi / bhi;
        if (ahi == 0.0 && alo == 0.0) inf_val = _dubla_quiet_nan();
        return dubla_from_hi_lo(inf_val, 0.0);
    }
    if (_dubla_is_inf_part(bhi)) {
        if (_dubla_is_inf_part(ahi) || isnan(ahi)) return dubla_from_hi_lo(_dubla_quiet_nan(), 0.0);
        return dubla_from_hi_lo((signbit(ahi) != 0) != (signbit(bhi) != 0) ? -0.0 : 0.0, 0.0);
    }
    q1 = ahi / bhi;
    if (_dubla_is_inf_part(q1)) return dubla_from_hi_lo(q1, 0.0);
    p1 = bhi * q1;
    p2 = dubla_exact_mul_err(q1, bhi, p1) + q1 * blo;
    s = ahi - p1;
    v = s - ahi;
    e = (ahi - (s - v)) - (p1 + v); /* two-difference: s + e == ahi - p1 */
    t = (alo - p2) + e;
    rh = s + t;
    rl = t - (rh - s);
    q2 = rh / bhi;
    hi = q1 + q2;
    if (DUBLA_UNLIKELY_(_dubla_is_inf_part(hi))) return dubla_from_hi_lo(hi, 0.0);
    lo = (q2 - (hi - q1)) + rl / bhi;
    return dubla_from_hi_lo(hi, lo);
}

/*
 * _dubla_sqrt_top: dubla_sqrt for xhi within a few ulps of the largest
 * binary64, where z = xhi / sqrt(xhi) rounds to 2^512 and z*z overflows
 * (every part would be NaN): the same steps run on x/4 and both result parts
 * are doubled (all exact).  Out of line: it is never reached in a loop.
 */
DUBLA_COLD_FN_ dubla _dubla_sqrt_top(double xhi, double xlo) {
    double y, z, zlo, est, estlo, err, dy, c, hi, lo;
    xhi = xhi * 0.25;
    xlo = xlo * 0.25;
    y = 1.0 / sqrt(xhi);
    z = xhi * y;
    zlo = dubla_exact_mul_err(xhi, y, z) + xlo * y;
    est = z * z;
    estlo = dubla_exact_mul_err(z, z, est) + (2.0 * z) * zlo;
    err = ((xhi - est) - estlo) + xlo;
    dy = (0.5 * err) * y;
    c = zlo + dy;
    hi = z + c;
    lo = c - (hi - z);
    if (_dubla_is_inf_part(hi * 2.0)) return dubla_from_hi_lo(hi * 2.0, 0.0);
    return dubla_from_hi_lo(hi * 2.0, lo * 2.0);
}

/* _dubla_sqrt_special: dubla_sqrt of a value whose high part is not positive
   and finite: negative values give (NaN, +0.0), everything else (zero high
   part with a non-negative low part, +inf, NaN) returns x unchanged. */
DUBLA_COLD_FN_ dubla _dubla_sqrt_special(dubla x) {
    double xhi, xlo;
    dubla_extract(x, &xhi, &xlo);
    if (xhi < 0.0 || (xhi == 0.0 && xlo < 0.0)) return dubla_from_hi_lo(_dubla_quiet_nan(), 0.0);
    return x;
}

/*
 * dubla_sqrt: square root by one Newton correction of z = xhi / sqrt(xhi).
 * Special values: a negative value (including -inf and (0, negative lo))
 * gives (NaN, +0.0); a zero high part, +inf and NaN return x unchanged.
 * Top of the range: see _dubla_sqrt_top.  An infinite final high part (only
 * from an infinite or huge non-normalised low part) gives (+inf, +0.0).
 * The two exact products need only part of their overflow guard here: with
 * 0 < xhi <= DBL_MAX, y = 1/sqrt(xhi) is below 4.6e161 and z below 2^512, so
 * of the three magnitudes dubla_exact_mul_err tests only xhi (for xhi*y) and
 * est (for z*z) can exceed 6.7e299; the guarded path is taken exactly when
 * dubla_exact_mul_err would take it.
 */
static inline dubla dubla_sqrt(dubla x) {
    double xhi, xlo, y, z, zerr, zlo, est, esterr, estlo, err, dy, c, hi, lo;
    dubla_extract(x, &xhi, &xlo);
    if (DUBLA_UNLIKELY_(!(xhi > 0.0 && xhi <= DUBLA_DBL_MAX_))) return _dubla_sqrt_special(x);
    y = 1.0 / sqrt(xhi);
    z = xhi * y;
    if (DUBLA_UNLIKELY_(z >= DUBLA_TWO_P512_)) return _dubla_sqrt_top(xhi, xlo);
    zerr = DUBLA_UNLIKELY_(xhi > DUBLA_SPLIT_GUARD_) ? _dubla_exact_mul_err_guarded(xhi, y, z)
                                                     : _dubla_exact_mul_err_fast(xhi, y, z);
    zlo = zerr + xlo * y;
    est = z * z;
    esterr = DUBLA_UNLIKELY_(est > DUBLA_SPLIT_GUARD_) ? _dubla_exact_mul_err_guarded(z, z, est)
                                                       : _dubla_exact_mul_err_fast(z, z, est);
    estlo = esterr + (2.0 * z) * zlo;
    err = ((xhi - est) - estlo) + xlo; /* residual x - (z + zlo)^2 to first order */
    dy = (0.5 * err) * y;
    c = zlo + dy;
    hi = z + c;
    if (DUBLA_UNLIKELY_(_dubla_is_inf_part(hi))) return dubla_from_hi_lo(hi, 0.0);
    lo = c - (hi - z);
    return dubla_from_hi_lo(hi, lo);
}

#ifdef __cplusplus
}
#endif

#endif /* DUBLA_H */
