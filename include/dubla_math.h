/*
 * dubla_math.h - elementary functions of dubla values: exponential,
 * logarithm, power, hyperbolic functions, rounding and remainder, sine,
 * cosine, tangent and the inverse trigonometric functions.
 *
 * Every function is composed from the kernel of dubla.h in the order written;
 * scalar steps are single binary64 operations (build with -ffp-contract=off).
 * Range and special-value tests look at the high part unless stated.  A NaN
 * made by a special-value test is (0x7FF8000000000000, +0.0).  Doc blocks
 * follow the template of dubla.h (u = 2^-104 of relative error, measured
 * against mpmath; tests/accuracy/accuracy_table.py has the domains).
 * Valid C11 and C++17; every function is static inline and allocates nothing.
 */
#ifndef DUBLA_MATH_H
#define DUBLA_MATH_H

#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_utils.h"

DUBLA_FP_BEGIN_

#ifdef __cplusplus
extern "C" {
#endif

static inline dubla _dubla_nan(void) { return dubla_from_hi_lo(_dubla_quiet_nan(), 0.0); }
static inline dubla _dubla_inf(void) { return dubla_from_hi_lo(HUGE_VAL, 0.0); }

/*
 * _dubla_scale2: ldexp(v, m) bit for bit for |m| <= 1075.  For m in
 * [-1022, 1023] 2^m is a normal binary64, and v * 2^m is one correctly rounded
 * operation on the exact product, as ldexp is (same infinities on overflow,
 * same rounding into the subnormals, same signed zeros, same quieted NaN).
 * Other m go to ldexp itself.
 */
static inline double _dubla_scale2(double v, int m) {
    uint64_t bits;
    double p;
    if (DUBLA_UNLIKELY_(m < -1022 || m > 1023)) return ldexp(v, m);
    bits = (uint64_t)(m + 1023) << 52;
    memcpy(&p, &bits, sizeof p);
    return v * p;
}

/* ===========================================================================
 * Exponential
 * ========================================================================= */

#define DUBLA_EXP_OVERFLOW_ 709.782712893384     /* 1024 ln 2 rounded; 0x40862e42fefa39ef */
#define DUBLA_EXP_UNDERFLOW_ -745.1332191019411  /* 0xc0874910d52d3051 */
#define DUBLA_SIXTEEN_OVER_LN2_ 23.083120654223414 /* 0x40371547652b82fe */

/*
 * dubla_exp: e^x.
 * Domain: every x; full double-double accuracy for results above 2^-969
 * (x above about -671.7).
 * Accuracy: 0.66 u (31.5 digits) worst on [-1, 1], 0.45 u for |x| below
 * 0.1; the error grows with |x|, measured at most 0.44 (1 + |x|) u: 15.8 u
 * (30.1 digits) on [-50, 50], 194 u (29.0 digits) on [-671, 709.78].  Below
 * x = -671.7 the low part of the result is subnormal: on [-708, -671] the
 * error reaches 1.8e15 u (16.0 digits); results below 2^-1022 (x < -708.4)
 * are subnormal binary64 numbers with only the bits they have.
 * Special values: NaN -> (NaN, +0.0); hi > 709.782712893384 -> (+inf, +0.0);
 * hi < -745.1332191019411 -> (+0.0, +0.0) (strict tests: the thresholds go
 * on).
 * Method: k = round(hi * 16/ln2) (hi only), r = x - k*(ln2/16) with |r| <~
 * (ln 2)/32, e^r by the fitted degree-12 polynomial 1 + r(1 + r*s(r)), times
 * the table value 2^((k mod 16)/16), both parts scaled by 2^floor(k/16); the
 * result is not renormalised after the scaling.
 * Error analysis: r is formed in double-double; the product k*(ln 2)/16 and
 * the sum of the low parts in the subtraction each round at about
 * 2^-106 |x|, and the stored (ln 2)/16 is 2^-114.4 from the true value
 * (11.9 u at k = 16384).  That absolute error of r is a relative error of
 * e^x of up to about |x|/2 u, hence the growth with |x|: about 32 digits
 * near 0, about 29 near |x| = 700.  The polynomial (within 2^-114.4 of e^r
 * on the reduced range), the table product and the final product add about
 * one unit.
 */
static inline dubla dubla_exp(dubla x) {
    const dubla one = dubla_from_double(1.0);
    double hi, lo, k_double, res_hi, res_lo;
    int64_t k, m, i;
    dubla r, s, er, res;
    int j;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return _dubla_nan();
    if (hi > DUBLA_EXP_OVERFLOW_) return _dubla_inf();
    if (hi < DUBLA_EXP_UNDERFLOW_) return dubla_from_hi_lo(0.0, 0.0);
    k_double = round(hi * DUBLA_SIXTEEN_OVER_LN2_);
    k = (int64_t)k_double; /* exact: |k| <= 17200 */
    r = dubla_sub(x, dubla_mul(dubla_from_double(k_double), _dubla_from_raw(_dubla_ln2_16_raw)));
    s = _dubla_from_raw(_dubla_exp_coefs_n16[10]);
    for (j = 9; j >= 0; j--) s = dubla_add(dubla_mul(s, r), _dubla_from_raw(_dubla_exp_coefs_n16[j]));
    er = dubla_add(dubla_mul(dubla_add(dubla_mul(s, r), one), r), one);
    m = k / 16;
    i = k % 16;
    if (i < 0) {
        i += 16;
        m -= 1;
    }
    res = dubla_mul(_dubla_from_raw(_dubla_exp_table[i]), er);
    dubla_extract(res, &res_hi, &res_lo);
    res_hi = _dubla_scale2(res_hi, (int)m);
    res_lo = _dubla_scale2(res_lo, (int)m);
    return dubla_from_hi_lo(res_hi, res_lo);
}

/* ===========================================================================
 * Logarithm
 * ========================================================================= */

#define DUBLA_LOG_SECOND_STEP_ 0.001 /* 0x3f50624dd2f1a9fc */

/* One Halley step for e^y = x: y + 2(x - e^y)/(x + e^y); *delta gets the step. */
static inline dubla _dubla_log_halley_step(dubla x, dubla y, dubla *delta) {
    const dubla two = dubla_from_double(2.0);
    dubla ey = dubla_exp(y);
    dubla num = dubla_sub(x, ey);
    dubla den = dubla_add(x, ey);
    *delta = dubla_mul(dubla_div(num, den), two);
    return dubla_add(y, *delta);
}

/*
 * dubla_log: the natural logarithm of x.
 * Domain: x > 0; full accuracy for x from about 1e-290 to DBL_MAX/2.
 * Accuracy: 0.80 u (31.4 digits) worst on [1e-290, 8e307].  Near 1 the
 * error is absolute, not relative: within 0.50 u of log x for
 * x = 1 +- 10^-[1, 15].  A binary64 x there (zero low part) still gets
 * 25.5 u (29.9 digits), but a double-double x whose low part matters gets
 * only about 2^-104 / |log x| relative: 4.6e9 u (21.6 digits) measured.
 * Toward the bottom of the normal range digits go: 4.0e11 u (19.7 digits)
 * on [1e-307, 1e-290].  Above DBL_MAX/2 the result is the binary64 log of
 * hi: 1.6e15 u (16.1 digits).
 * Special values: NaN -> NaN; zero -> (-inf, +0.0); negative -> NaN;
 * +inf -> (+inf, +0.0).
 * Method: starts from the binary64 log of hi and refines it by Halley's
 * iteration on e^y - x (cubic convergence): one step, and a second only when
 * the first moved y by more than 0.001.
 * Error analysis: the step is as good as e^y, whose error is relative, i.e.
 * an absolute error of y below one unit, small relative to log x except
 * near x = 1.  Below about 2^-969 (1e-292) e^y has a subnormal low part and
 * the step loses digits with it; above DBL_MAX/2, x + e^y overflows, the
 * correction comes out zero and y stays the binary64 start.
 */
static inline dubla dubla_log(dubla x) {
    double hi, lo, dhi, dlo;
    dubla y, delta;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return _dubla_nan();
    if (hi == 0.0 && lo == 0.0) return dubla_from_hi_lo(-HUGE_VAL, 0.0);
    if (hi < 0.0 || (hi == 0.0 && lo < 0.0)) return _dubla_nan();
    if (_dubla_is_inf_part(hi)) return _dubla_inf();
    y = dubla_from_double(log(hi));
    y = _dubla_log_halley_step(x, y, &delta);
    dubla_extract(delta, &dhi, &dlo);
    if (fabs(dhi) > DUBLA_LOG_SECOND_STEP_) y = _dubla_log_halley_step(x, y, &delta);
    return y;
}

/* ===========================================================================
 * Power
 * ========================================================================= */

#define DUBLA_POW_INT_LIMIT_ 9e18 /* just below 2^63; 0x43df399b1438a100 */

/*
 * dubla_pow: base^exp = e^(exp * ln|base|), with the sign set by an odd
 * integer exponent.  The exponent counts as an integer when
 * round(ehi) == ehi, elo == 0 and |ehi| <= 9e18.
 * Domain: base > 0, or base < 0 with an integer exponent; results in the
 * normal range.
 * Accuracy: the absolute error of t = exp * ln|base| becomes the relative
 * error of the result, measured at most 0.52 (1 + |exp| + |t|) u: 3.5 u
 * (30.8 digits) worst for t in [-1, 1] (bases in [1e-3, 1e3]); 1.1e4 u
 * (27.3 digits) for t in [-650, 700], where |exp| is large as well; 61 u
 * (29.5 digits) for negative bases with integer exponents up to 60.
 * Special values: exp zero -> (1.0, +0.0) for every base; base zero ->
 * signed zero or infinity by the sign of ehi and an odd integer exponent
 * with a -0 high part; negative base with a non-integer exponent -> NaN;
 * overflow and underflow as dubla_exp.  A zero base with a NaN exponent
 * gives (+0.0, +0.0), not NaN: a NaN does not compare below zero, so it
 * takes the positive-exponent branch (IEEE pow would give NaN; a later
 * variant could test for NaN first).
 */
static inline dubla dubla_pow(dubla base, dubla exp) {
    double bhi, blo, ehi, elo, rounded_e;
    int is_int;
    dubla_extract(base, &bhi, &blo);
    dubla_extract(exp, &ehi, &elo);
    rounded_e = round(ehi);
    is_int = rounded_e == ehi && elo == 0.0 && fabs(rounded_e) <= DUBLA_POW_INT_LIMIT_;
    if (ehi == 0.0 && elo == 0.0) return dubla_from_double(1.0);
    if (bhi == 0.0 && blo == 0.0) {
        int is_odd = is_int && ((int64_t)rounded_e % 2 != 0);
        int is_neg_base = signbit(bhi) != 0;
        if (ehi < 0.0) return dubla_from_hi_lo((is_odd && is_neg_base) ? -HUGE_VAL : HUGE_VAL, 0.0);
        return (is_odd && is_neg_base) ? dubla_from_hi_lo(-0.0, -0.0) : dubla_from_hi_lo(0.0, 0.0);
    }
    if (bhi < 0.0 || (bhi == 0.0 && blo < 0.0)) {
        if (is_int) {
            int64_t e_int = (int64_t)rounded_e;
            dubla abs_base = dubla_abs(base);
            dubla res = dubla_exp(dubla_mul(exp, dubla_log(abs_base)));
            if (e_int % 2 != 0) res = dubla_neg(res);
            return res;
        }
        return _dubla_nan();
    }
    return dubla_exp(dubla_mul(exp, dubla_log(base)));
}

/* ===========================================================================
 * Hyperbolic functions
 * ========================================================================= */

#define DUBLA_HYP_SERIES_ 0.0001 /* 0x3f1a36e2eb1c432d: below it the odd series */

/*
 * dubla_sinh: the hyperbolic sine (e^x - e^-x)/2 with e^-x = 1/e^x; for
 * |hi| < 1e-4 the series x + x^3/6 + x^5/120.
 * Domain: every x; finite results for |x| up to 709.78.
 * Accuracy: grows with |x| as exp's, measured at most 0.50 (1 + |x|) u:
 * 298 u (28.8 digits) on [-671, 671].  Just above the series threshold
 * e^x - e^-x cancels about log2(1/|x|) bits: 152 u (29.1 digits) on
 * 1e-4 <= |x| <= 1.  The series stops at x^5: 3.5e3 u (27.8 digits, about
 * 2e-28 relative) just below 1e-4, much less further down.  Below x = -671
 * e^x has a subnormal low part: 7.2e15 u (15.4 digits) on [-709, -671].
 * Special values: NaN and +-inf return x unchanged; overflow gives +-inf.
 * Overflow band: e^x itself overflows once hi > 709.782712893384, so the
 * result is +-inf from |x| = 709.78 on, although sinh x stays finite up to
 * |x| = 710.4758600739439 (e^x/2 <= DBL_MAX).  A variant computing
 * e^(x - ln 2) could cover that last 0.69.
 */
static inline dubla dubla_sinh(dubla x) {
    double hi, lo;
    dubla ex, emx;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return x;
    if (_dubla_is_inf_part(hi)) return x;
    if (fabs(hi) < DUBLA_HYP_SERIES_) {
        dubla x2 = dubla_mul(x, x);
        dubla x3 = dubla_mul(x2, x);
        dubla x5 = dubla_mul(x3, x2);
        dubla term2 = dubla_div(x3, dubla_from_double(6.0));
        dubla term3 = dubla_div(x5, dubla_from_double(120.0));
        return dubla_add(dubla_add(x, term2), term3);
    }
    ex = dubla_exp(x);
    emx = dubla_div(dubla_from_double(1.0), ex);
    return dubla_mul(dubla_sub(ex, emx), dubla_from_double(0.5));
}

/*
 * dubla_cosh: the hyperbolic cosine (e^x + e^-x)/2 with e^-x = 1/e^x; no
 * series branch.
 * Domain: every x; finite results for |x| up to 709.78.
 * Accuracy: 0.51 u (31.6 digits) worst on [-1, 1]; grows with |x| as exp's,
 * measured at most 0.50 (1 + |x|) u: 241 u (28.9 digits) on [-671, 671].
 * Below x = -671 e^x has a subnormal low part: 8.0e15 u (15.4 digits) on
 * [-709, -671].
 * Special values: NaN returns x unchanged; +-inf gives (+inf, +0.0).
 * Overflow band: as sinh, (+inf, +0.0) from |x| = 709.78 on
 * (x > 709.782712893384 through e^x; x < -709.78 through the reciprocal
 * 1/e^x), while cosh x is finite up to |x| = 710.4758600739439; a variant
 * computing e^(|x| - ln 2) could cover that band.
 */
static inline dubla dubla_cosh(dubla x) {
    double hi, lo;
    dubla ex, emx;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return x;
    if (_dubla_is_inf_part(hi)) return _dubla_inf();
    ex = dubla_exp(x);
    emx = dubla_div(dubla_from_double(1.0), ex);
    return dubla_mul(dubla_add(ex, emx), dubla_from_double(0.5));
}

/*
 * dubla_tanh: the hyperbolic tangent (e^x - e^-x)/(e^x + e^-x); for
 * |hi| < 1e-4 the series x - x^3/3 + (2/15)x^5.
 * Domain: every x.
 * Accuracy: 72 u (29.5 digits) worst on [-40, 40] and 36 u (29.7 digits)
 * on 1e-4 <= |x| <= 1, both just above the series threshold, where
 * e^x - e^-x cancels; a few units elsewhere.  The series below 1e-4 loses
 * more: 6.5e5 u (25.5 digits, about 5e-26 relative) just below the
 * threshold, much less further down.
 * Special values: NaN returns x unchanged; +-inf, and arguments for which
 * e^x or its reciprocal leaves the binary64 range, give (+-1.0, +0.0).
 */
static inline dubla dubla_tanh(dubla x) {
    double hi, lo, ehi, elo, mhi, mlo;
    dubla ex, emx;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return x;
    if (_dubla_is_inf_part(hi)) return dubla_from_double(hi > 0.0 ? 1.0 : -1.0);
    if (fabs(hi) < DUBLA_HYP_SERIES_) {
        dubla x2 = dubla_mul(x, x);
        dubla x3 = dubla_mul(x2, x);
        dubla x5 = dubla_mul(x3, x2);
        dubla term2 = dubla_div(x3, dubla_from_double(-3.0));
        dubla term3 = dubla_mul(x5, dubla_from_double(0.13333333333333333)); /* 2/15, 0x3fc1111111111111 */
        return dubla_add(dubla_add(x, term2), term3);
    }
    ex = dubla_exp(x);
    emx = dubla_div(dubla_from_double(1.0), ex);
    dubla_extract(ex, &ehi, &elo);
    dubla_extract(emx, &mhi, &mlo);
    if (isnan(ehi) || _dubla_is_inf_part(ehi) || isnan(mhi) || _dubla_is_inf_part(mhi))
        return dubla_from_double(hi > 0.0 ? 1.0 : -1.0);
    return dubla_div(dubla_sub(ex, emx), dubla_add(ex, emx));
}

/* ===========================================================================
 * Rounding and remainder
 * ========================================================================= */

/*
 * dubla_floor: the largest integer <= x.  The high part decides unless it
 * is already an integer; then the low part is floored too and the two are
 * renormalised (floor of (3, -1e-20) is 2).
 * Domain: every pair.
 * Accuracy: exact (the result is the integer, as a renormalised pair).
 * Special values: NaN -> NaN parts; (+-inf, 0) -> (+-inf, NaN); a negative
 * zero survives only as (-0, -0).
 * Infinities (floor, ceil, trunc and round alike): the renormalisation forms
 * inf - inf, so the low part is NaN.  Such a value prints as inf, but it is
 * not equal to (inf, 0), hi + lo is NaN, and dubla_cmp returns -1 whenever a
 * low part is NaN, in both orders: it sorts below every number (Python's
 * sorted() puts it among the negatives).  A later variant could return
 * (+-inf, +0.0) here.
 */
static inline dubla dubla_floor(dubla x) {
    double hi, lo, fhi, flo, s, e;
    dubla_extract(x, &hi, &lo);
    fhi = floor(hi);
    /* hi not an integer (finite; NaN compares false): the low part cannot
       move the result, and the renormalisation below would give (fhi, +0.0). */
    if (fhi < hi) return dubla_from_hi_lo(fhi, 0.0);
    flo = 0.0;
    if (fhi == hi) flo = floor(lo);
    s = _dubla_fast_two_sum(fhi, flo, &e);
    return dubla_from_hi_lo(s, e);
}

/*
 * dubla_ceil: the smallest integer >= x; as dubla_floor with ceil.
 * Domain: every pair.
 * Accuracy: exact.
 * Special values: as dubla_floor, infinities too; ceil of (-0.5, 0) is
 * (+0, +0).
 */
static inline dubla dubla_ceil(dubla x) {
    double hi, lo, chi, clo, s, e;
    dubla_extract(x, &hi, &lo);
    chi = ceil(hi);
    /* As in dubla_floor; chi + 0.0 turns the -0 of ceil(-0.5) into +0, as
       the renormalisation does. */
    if (chi > hi) return dubla_from_hi_lo(chi + 0.0, 0.0);
    clo = 0.0;
    if (chi == hi) clo = ceil(lo);
    s = _dubla_fast_two_sum(chi, clo, &e);
    return dubla_from_hi_lo(s, e);
}

/*
 * dubla_trunc: x rounded toward zero (floor of a positive value, ceil of a
 * negative one).
 * Domain: every pair.
 * Accuracy: exact.
 * Special values: as dubla_floor, infinities too; trunc of (-0.5, 0) is
 * (+0, +0).
 */
static inline dubla dubla_trunc(dubla x) {
    double hi, lo, thi, tlo, s, e;
    dubla_extract(x, &hi, &lo);
    thi = trunc(hi);
    /* As in dubla_ceil: a finite non-integer hi decides alone. */
    if (fabs(thi) < fabs(hi)) return dubla_from_hi_lo(thi + 0.0, 0.0);
    tlo = 0.0;
    if (thi == hi) {
        if (hi > 0.0)
            tlo = floor(lo);
        else if (hi < 0.0)
            tlo = ceil(lo);
        else
            tlo = trunc(lo);
    }
    s = _dubla_fast_two_sum(thi, tlo, &e);
    return dubla_from_hi_lo(s, e);
}

/*
 * dubla_round: the nearest integer, halfway cases away from zero:
 * floor(x + 1/2) or, for negative x, ceil(x - 1/2), the half added in
 * double-double so that round(0.49999999999999994) is 0.
 * Domain: every pair.
 * Accuracy: exact.
 * Special values: as dubla_floor and dubla_ceil, infinities too.
 */
static inline dubla dubla_round(dubla x) {
    const dubla half = dubla_from_double(0.5);
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    if (hi < 0.0 || (hi == 0.0 && lo < 0.0)) return dubla_ceil(dubla_sub(x, half));
    return dubla_floor(dubla_add(x, half));
}

/* ---------------------------------------------------------------------------
 * Remainder: the exact path
 *
 * Where the double-double quotient cannot give the remainder (its high part
 * at 2^53 or more, infinite or NaN for finite operands, a subnormal divisor,
 * or a result that breaks the remainder contract), the remainder is formed
 * exactly on integers, as binary64 fmod does it on its significands: every
 * part of a and b is an integer multiple of 2^G, G the exponent of the lowest
 * bit among them, so |a| and |b| are integers A and B of at most 2101 bits
 * and A mod B is found by long division, one bit of A at a time.  The result
 * is then rounded to the nearest double-double (hi the nearest binary64 to
 * the remainder, lo the nearest to what is left).
 * ------------------------------------------------------------------------- */

#define DUBLA_FMOD_LIMBS_ 35            /* 2240 bits: 2^-1074 to above 2^1025 */
#define DUBLA_FMOD_EXACT_QUOTIENT_ 0x1p53 /* from here the quotient has no fraction bit */
#define DUBLA_DBL_MIN_ 0x1p-1022          /* smallest normal binary64 */

/* d = m * 2^e with m < 2^53 an integer; d finite and non-zero. */
static inline uint64_t _dubla_fmod_split(double d, int *e) {
    uint64_t b;
    int ex;
    memcpy(&b, &d, sizeof b);
    ex = (int)((b >> 52) & 0x7FF);
    *e = ex == 0 ? -1074 : ex - 1075;
    return (b & UINT64_C(0xFFFFFFFFFFFFF)) | (ex == 0 ? 0 : UINT64_C(1) << 52);
}

/* x += m * 2^pos (add) or x -= m * 2^pos (sub; x must not become negative). */
static inline void _dubla_big_add_at(uint64_t *x, uint64_t m, int pos, int sub) {
    int i = pos / 64, s = pos % 64, k;
    uint64_t part[2], c = 0;
    part[0] = m << s;
    part[1] = s ? m >> (64 - s) : 0;
    for (k = 0; i < DUBLA_FMOD_LIMBS_ && (k < 2 || c); ++i, ++k) {
        const uint64_t v = k < 2 ? part[k] : 0, old = x[i];
        if (sub) {
            const uint64_t d = old - v;
            x[i] = d - c;
            c = (uint64_t)(old < v) | (uint64_t)(d < c);
        } else {
            const uint64_t t = old + v;
            x[i] = t + c;
            c = (uint64_t)(t < v) | (uint64_t)(x[i] < c);
        }
    }
}

/* The integer |hi + lo| / 2^g into x; the sign of hi + lo (+1, -1, 0). */
static inline int _dubla_big_from_parts(uint64_t *x, double hi, double lo, int g) {
    const double sum = hi + lo; /* sign of the exact sum: it rounds to 0 only when it is 0 */
    const int sign = sum > 0.0 ? 1 : sum < 0.0 ? -1 : 0;
    int pass, e;
    memset(x, 0, DUBLA_FMOD_LIMBS_ * sizeof x[0]);
    if (sign == 0) return 0;
    /* The terms with the sign of the sum first, so that x never goes below 0. */
    for (pass = 0; pass < 2; ++pass) {
        const double part[2] = {hi, lo};
        int k;
        for (k = 0; k < 2; ++k) {
            const int same = (part[k] > 0.0) == (sign > 0);
            if (part[k] == 0.0 || same != (pass == 0)) continue;
            {
                uint64_t m = _dubla_fmod_split(part[k], &e);
                _dubla_big_add_at(x, m, e - g, pass);
            }
        }
    }
    return sign;
}

/* Number of significant bits of x (0 for x = 0). */
static inline int _dubla_big_bits(const uint64_t *x, int limbs) {
    int i, n;
    for (i = limbs - 1; i >= 0; --i)
        if (x[i]) {
            uint64_t v = x[i];
            for (n = 0; v; ++n) v >>= 1;
            return 64 * i + n;
        }
    return 0;
}

static inline int _dubla_big_bit(const uint64_t *x, int pos) { return (int)((x[pos / 64] >> (pos % 64)) & 1); }

/* Bits pos .. pos+n-1 of x as an integer, n <= 64. */
static inline uint64_t _dubla_big_field(const uint64_t *x, int pos, int n) {
    int i = pos / 64, s = pos % 64;
    uint64_t v = x[i] >> s;
    if (s && i + 1 < DUBLA_FMOD_LIMBS_) v |= x[i + 1] << (64 - s);
    return n == 64 ? v : v & ((UINT64_C(1) << n) - 1);
}

/* 1 when some bit of x below pos is set. */
static inline int _dubla_big_any_below(const uint64_t *x, int pos) {
    int i;
    for (i = 0; i < pos / 64; ++i)
        if (x[i]) return 1;
    return pos % 64 != 0 && (x[pos / 64] & ((UINT64_C(1) << (pos % 64)) - 1)) != 0;
}

/* x * 2^g rounded to the nearest binary64 (ties to even).  x < 2^2100 and
   g >= -1074, so a result below 2^53 * 2^g is exact, and any larger one is
   normal. Leaves in *rest the value x - m * 2^sh the rounding left over,
   with its sign in *rest_sign, when rest is not null. */
static inline double _dubla_big_round(uint64_t *x, int g, uint64_t *rest, int *rest_sign) {
    const int top = _dubla_big_bits(x, DUBLA_FMOD_LIMBS_);
    uint64_t m;
    int sh, up;
    if (top <= 53) {
        if (rest) {
            memset(rest, 0, DUBLA_FMOD_LIMBS_ * sizeof rest[0]);
            *rest_sign = 0;
        }
        return ldexp((double)x[0], g);
    }
    sh = top - 53;
    m = _dubla_big_field(x, sh, 53);
    up = _dubla_big_bit(x, sh - 1) && (_dubla_big_any_below(x, sh - 1) || (m & 1));
    if (rest) {
        /* rest = x mod 2^sh, or 2^sh minus that when m rounds up */
        int i;
        memcpy(rest, x, DUBLA_FMOD_LIMBS_ * sizeof rest[0]);
        for (i = sh / 64 + 1; i < DUBLA_FMOD_LIMBS_; ++i) rest[i] = 0;
        if (sh % 64)
            rest[sh / 64] &= (UINT64_C(1) << (sh % 64)) - 1;
        else
            rest[sh / 64] = 0;
        *rest_sign = 1;
        if (up) {
            /* 2^sh - rest: the complement of rest within sh bits, plus one */
            for (i = 0; i <= sh / 64 && i < DUBLA_FMOD_LIMBS_; ++i) rest[i] = ~rest[i];
            if (sh % 64)
                rest[sh / 64] &= (UINT64_C(1) << (sh % 64)) - 1;
            else
                rest[sh / 64] = 0;
            _dubla_big_add_at(rest, 1, 0, 0);
            *rest_sign = -1;
        }
    }
    return ldexp((double)(m + (uint64_t)up), sh + g);
}

/* The exact remainder of a by b, rounded to the nearest double-double; a and
   b have finite parts and b is not zero.  A zero remainder is (+0.0, +0.0),
   as the subtraction of the general path gives it. */
DUBLA_COLD_FN_ dubla _dubla_fmod_exact(dubla a, dubla b) {
    uint64_t A[DUBLA_FMOD_LIMBS_], B[DUBLA_FMOD_LIMBS_], X[DUBLA_FMOD_LIMBS_];
    double parts[4], hi, lo;
    int g = 1 << 20, k, e, sign, na, nb, limbs, i, pos, rest_sign;
    dubla_extract(a, &parts[0], &parts[1]);
    dubla_extract(b, &parts[2], &parts[3]);
    for (k = 0; k < 4; ++k)
        if (parts[k] != 0.0) {
            (void)_dubla_fmod_split(parts[k], &e);
            if (e < g) g = e;
        }
    sign = _dubla_big_from_parts(A, parts[0], parts[1], g);
    (void)_dubla_big_from_parts(B, parts[2], parts[3], g);
    na = _dubla_big_bits(A, DUBLA_FMOD_LIMBS_);
    nb = _dubla_big_bits(B, DUBLA_FMOD_LIMBS_);
    memset(X, 0, sizeof X);
    if (na < nb) {
        memcpy(X, A, sizeof X);
    } else {
        /* Long division: X = 2X + next bit of A, less B when X >= B; X < 2B
           fits in `limbs` limbs throughout. */
        limbs = nb / 64 + 1;
        /* Start from the top nb - 1 bits of A, which are below B. */
        for (pos = na - 1; pos >= na - nb + 1; --pos)
            if (_dubla_big_bit(A, pos)) X[(pos - (na - nb + 1)) / 64] |= UINT64_C(1) << ((pos - (na - nb + 1)) % 64);
        for (pos = na - nb; pos >= 0; --pos) {
            uint64_t carry = (uint64_t)_dubla_big_bit(A, pos);
            int ge = 1;
            for (i = 0; i < limbs; ++i) {
                uint64_t v = X[i];
                X[i] = (v << 1) | carry;
                carry = v >> 63;
            }
            for (i = limbs - 1; i >= 0; --i)
                if (X[i] != B[i]) {
                    ge = X[i] > B[i];
                    break;
                }
            if (ge) {
                uint64_t borrow = 0;
                for (i = 0; i < limbs; ++i) {
                    uint64_t v = X[i], w = B[i] + borrow;
                    uint64_t nb_ = (w < borrow) | (v < w);
                    X[i] = v - w;
                    borrow = nb_;
                }
            }
        }
    }
    if (_dubla_big_bits(X, DUBLA_FMOD_LIMBS_) == 0) return dubla_from_hi_lo(0.0, 0.0);
    hi = _dubla_big_round(X, g, A, &rest_sign); /* A now holds what hi leaves over */
    /* Beyond DBL_MAX (only for non-normalised operands whose values are): an
       overflow, written as the kernel writes it. */
    if (_dubla_is_inf_part(hi)) return dubla_from_hi_lo(sign * hi, 0.0);
    lo = rest_sign == 0 ? 0.0 : rest_sign * _dubla_big_round(A, g, NULL, NULL);
    return dubla_from_hi_lo(sign * hi, sign * lo + 0.0); /* a zero low part is +0 */
}

/* 1 when r = (rh, rl), a normalised result, is zero or has the sign of a
   (whose sign that of sa = ahi + alo is) and |r| < |b| for a normalised b;
   0 for a NaN r. */
static inline int _dubla_fmod_in_range(double rh, double rl, double sa, double bhi, double blo) {
    if (!(fabs(rh) <= fabs(bhi))) return 0;
    if (rh != 0.0 && (rh < 0.0) != (sa < 0.0)) return 0;
    if (fabs(rh) < fabs(bhi)) return 1;
    return (rh < 0.0 ? -rl : rl) < (bhi < 0.0 ? -blo : blo); /* equal high parts: the low parts decide */
}

/* 1 when the double-double quotient q = (qhi, qlo), |qhi| < 2^53 and not
   zero, lies within DUBLA_FMOD_NEAR_INTEGER_ |qhi| of an integer, which
   covers the error of the quotient (below 2 u of it measured, 2^-104 |q|):
   then the exact quotient may lie on the other side of that integer, or be
   that integer with q just below it, and trunc(q) cannot be trusted.  Only
   an integral qhi can be that near: a fraction bit in qhi puts q at least
   half an ulp of qhi, 2^-54 |qhi|, away from every integer (|qlo| is at most
   half that ulp), and for |qhi| >= 2^52 qhi is integral and qlo alone
   decides.  So the distance is that of qlo from its nearest integer, which
   is exact. */
#define DUBLA_FMOD_NEAR_INTEGER_ 0x1p-98
static inline int _dubla_fmod_near_integer(double qhi, double qlo) {
    return qhi != 0.0 && qhi == floor(qhi) && fabs(qlo - round(qlo)) <= fabs(qhi) * DUBLA_FMOD_NEAR_INTEGER_;
}

/* The remainder of binary64 a by binary64 b when the quotient is the integer
   n = qhi (qlo is zero), |n| < 2^53, without the long division: p + e == n*b
   exactly (Dekker's product error is exact for |p| >= 2^-969), d = a - p is
   exact by Sterbenz's lemma (p lies within a factor 2 of a), so a - n*b is
   d - e exactly, a double-double.  n is the truncated quotient exactly when
   d - e is zero or has the sign of a; then *r gets it (zero as (+0.0, +0.0),
   as on the exact path) and the result is 1.  0 when the case does not fit
   these conditions or n is one too many: the exact path decides. */
static inline int _dubla_fmod_integer_quotient(double a, double b, double n, dubla *r) {
    double p = n * b, e, d, hi, lo;
    if (!(fabs(p) >= 0x1p-969 && fabs(p) <= DUBLA_SPLIT_GUARD_ && (p < 0.0) == (a < 0.0) &&
          fabs(p) <= 2.0 * fabs(a) && fabs(a) <= 2.0 * fabs(p)))
        return 0;
    e = dubla_exact_mul_err(n, b, p);
    d = a - p;
    if (d == e) {
        *r = dubla_from_hi_lo(0.0, 0.0);
        return 1;
    }
    if ((d > e) != (a > 0.0)) return 0;
    hi = _dubla_two_diff(d, e, &lo);
    *r = dubla_from_hi_lo(hi, lo);
    return 1;
}

/* The rare path of dubla_fmod: special operands keep the result r of the
   general steps; a general result that keeps the contract for a
   non-normalised b is kept as well, unless the quotient lies too near an
   integer for its truncation to be trusted; binary64 operands with an
   integral quotient are settled by one exact product; everything else takes
   the exact path. */
DUBLA_COLD_FN_ dubla _dubla_fmod_mend(dubla a, dubla b, dubla r, double qhi, double qlo) {
    double ahi, alo, bhi, blo, rh, rl, bs, be;
    dubla exact_r;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    dubla_extract(r, &rh, &rl);
    if (!(isfinite(ahi) && isfinite(alo) && isfinite(bhi) && isfinite(blo)) || bhi + blo == 0.0) return r;
    bs = _dubla_two_sum(bhi, blo, &be); /* b normalised: bs + be == bhi + blo exactly */
    if (fabs(qhi) < DUBLA_FMOD_EXACT_QUOTIENT_ && fabs(bs) >= DUBLA_DBL_MIN_ &&
        !_dubla_fmod_near_integer(qhi, qlo) && _dubla_fmod_in_range(rh, rl, ahi + alo, bs, be))
        return r;
    if (fabs(qhi) < DUBLA_FMOD_EXACT_QUOTIENT_ && qlo == 0.0 && alo == 0.0 && blo == 0.0 &&
        fabs(bhi) >= DUBLA_DBL_MIN_ && _dubla_fmod_integer_quotient(ahi, bhi, qhi, &exact_r))
        return exact_r;
    return _dubla_fmod_exact(a, b);
}

/*
 * dubla_fmod: a - trunc(a/b)*b, the remainder of the division truncated
 * toward zero.
 * Domain: finite a and finite non-zero b.  The result is finite, zero or of
 * the sign of a, and below |b| in magnitude.
 * Accuracy: below a quotient of 2^53 the error is that of t*b and the
 * subtraction, relative to |a|: 0.52 u (31.6 digits) worst for a in
 * [-1e3, 1e3], b in [0.1, 10] (0.25 u of |a| over quotients up to 1e600,
 * plus a few 2^-1074 when b is below about 2^-969); on the exact path at
 * most half an ulp of the low part, 2^-106 |result| (0.49 of that
 * measured).
 * Special values: b zero or infinite, a infinite, or a NaN part -> NaN
 * parts.  Non-normalised operands count by their value hi + lo; a remainder
 * beyond DBL_MAX (possible only when |b| is) gives (+-inf, +0.0).
 * Method: the double-double quotient q = a/b, t = trunc(q), a - t*b.  That
 * result is kept when the high part of q is below 2^53, b is normalised and
 * not subnormal, q lies farther than 2^-98 |q| from every integer, and the
 * result keeps the contract above.  Otherwise (a larger, infinite or NaN
 * quotient, a subnormal b, a result that breaks the contract, or a quotient
 * so near an integer that its rounding may have crossed it: 3 by 0.3 has the
 * quotient 10 - 2e-32, which rounds to 10) the remainder is computed exactly
 * and rounded to the nearest double-double (_dubla_fmod_exact; a zero
 * remainder is (+0.0, +0.0)), so the truncation is never on the wrong side
 * of an integer.  Binary64 operands with an exactly integral quotient n take
 * a shortcut: a - n*b is formed exactly from one product error.
 * Cost: the general steps plus a few comparisons; the exact path takes about
 * 1 to 6 us (up to about 40 us when a part of a or b lies far below the
 * other, which makes the integers long); it is taken for quotients within
 * 2^-98 of an integer, among them the exact multiples of a double-double b.
 */
static inline dubla dubla_fmod(dubla a, dubla b) {
    double ahi, alo, bhi, blo, qhi, qlo, rh, rl;
    dubla quotient = dubla_div(a, b);
    dubla t = dubla_trunc(quotient);
    dubla r = dubla_sub(a, dubla_mul(t, b));
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    dubla_extract(quotient, &qhi, &qlo);
    dubla_extract(r, &rh, &rl);
    if (DUBLA_UNLIKELY_(!(fabs(qhi) < DUBLA_FMOD_EXACT_QUOTIENT_ && fabs(bhi) >= DUBLA_DBL_MIN_ && bhi + blo == bhi &&
                          _dubla_fmod_in_range(rh, rl, ahi + alo, bhi, blo)) ||
                        _dubla_fmod_near_integer(qhi, qlo)))
        return _dubla_fmod_mend(a, b, r, qhi, qlo);
    return r;
}

/* ===========================================================================
 * Sine, cosine and tangent
 * ========================================================================= */

#define DUBLA_TRIG_LARGE_ 9e18             /* 0x43DF399B1438A100 */
#define DUBLA_TWO_PI_D_ 6.283185307179586  /* 0x401921FB54442D18, twice hi(pi) */
#define DUBLA_TRIG_TWO_53_ 9007199254740992.0 /* 2^53: from here x_scaled_hi has no fraction bit */

/*
 * dubla_sincos: sin x into *s and cos x into *c, by one argument reduction.
 * Domain: finite x; full accuracy for |x| up to a few units, the error then
 * growing with |x|; no correct digit above |x| = 9e18.
 * Accuracy: relative, and absolute where the result is below 1/16 (near the
 * zeros away from the origin, where the reduction's absolute error decides).
 * sin: 0.79 u (31.4 digits) worst on [-pi/4, pi/4], 28.6 u (29.9 digits) on
 * [-10, 10]; cos: 0.34 u (31.8 digits) and 14.0 u (30.2 digits).  The
 * reduction's absolute error grows like |x| 2^-106: on [-1e6, 1e6] sin
 * reaches 2.0e6 u (25.0 digits), cos 1.7e6 u (25.1 digits); for |x| from
 * 1e15 to 9e18 the absolute error stays below 2^-40 (about 12 digits).
 * Special values: NaN or infinite hi -> (NaN, +0.0) in both outputs.
 * Method: k = round(hi(x * 2/pi)), r = x - k*(pi/2) in double-double
 * (|r| <~ pi/4), sin r = r(1 + r^2 P(r^2)) and cos r = 1 + r^2 Q(r^2) with
 * the fitted 12-term factors (within 2^-111 and 2^-108 of sin and cos on
 * the reduced range), then the quadrant k mod 4 picks and signs them.
 * Once x*2/pi reaches 2^53 (|x| >~ 1.4e16) a second reduction of r by pi/2
 * keeps |r| <~ pi/4; r is then accurate to about 1e-13 absolute at 9e18.
 * For |hi| > 9e18 the argument is first reduced in binary64 modulo the
 * binary64 2*pi (6.283185307179586, 2.4e-16 below 2 pi) and its low part
 * dropped.  The reduction is exact, but the error of that 2*pi, times
 * |x|/(2 pi) > 1.4e18 periods, exceeds 2 pi: the result has no correct digit
 * and is only bounded (|sin|, |cos| <= 1 up to rounding; tan finite).
 * sin(9.1e18) gives -0.2823 against the true 0.01984, sin(1e22) has the
 * wrong sign.  A later variant with a Payne-Hanek reduction by many digits
 * of 2/pi could be accurate here.
 */
static inline void dubla_sincos(dubla x, dubla *s, dubla *c) {
    const dubla one = dubla_from_double(1.0);
    double hi, lo, x_scaled_hi, x_scaled_lo, k_double, kq;
    dubla r, rsq, s_sin, s_cos, sin_r, cos_r;
    int j, q;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi) || _dubla_is_inf_part(hi)) {
        *s = _dubla_nan();
        *c = _dubla_nan();
        return;
    }
    if (fabs(hi) > DUBLA_TRIG_LARGE_) {
        double reduced = fmod(hi, DUBLA_TWO_PI_D_);
        if (reduced < 0.0) reduced += DUBLA_TWO_PI_D_;
        x = dubla_from_double(reduced);
    }
    dubla_extract(dubla_mul(x, _dubla_from_raw(_dubla_two_over_pi_raw)), &x_scaled_hi, &x_scaled_lo);
    k_double = round(x_scaled_hi);
    r = dubla_sub(x, dubla_mul(dubla_from_double(k_double), _dubla_from_raw(_dubla_pi_over_2_raw)));
    /* Quadrant k mod 4.  fmod of the integral k_double is exact and equals the
       truncating remainder of k; unlike a conversion to an integer it stays
       defined when a non-normalised argument makes k_double huge or NaN. */
    kq = fmod(k_double, 4.0);
    if (fabs(x_scaled_hi) >= DUBLA_TRIG_TWO_53_) {
        /* From 2^53 on the ulp of x_scaled_hi is 2 or more, so k_double can
           miss the integer nearest to x*2/pi by up to half that ulp (512 just
           below 9e18) and r can lie far outside [-pi/4, pi/4], where the
           polynomials do not hold (one reduction alone makes sin 9e18 about
           9e44).  A second reduction of r by pi/2 brings it back; k2 is at
           most 513 for a normalised |x| <= 9e18, and the quadrant is
           (k_double + k2) mod 4.  Below 2^53 r is already reduced and this
           step is skipped. */
        double r_scaled_hi, r_scaled_lo, k2;
        dubla_extract(dubla_mul(r, _dubla_from_raw(_dubla_two_over_pi_raw)), &r_scaled_hi, &r_scaled_lo);
        k2 = round(r_scaled_hi);
        r = dubla_sub(r, dubla_mul(dubla_from_double(k2), _dubla_from_raw(_dubla_pi_over_2_raw)));
        kq = fmod(kq + fmod(k2, 4.0), 4.0); /* exact: both terms lie in (-4, 4) */
    }
    rsq = dubla_mul(r, r);
    /* The sine and cosine factors are two independent Horner chains of the
       same length; stepping them together lets the processor overlap them
       (each chain alone is one long dependency).  Every operation of each
       chain is the same as when they run one after the other. */
    s_sin = _dubla_from_raw(_dubla_sin_coefs_n4[11]);
    s_cos = _dubla_from_raw(_dubla_cos_coefs_n4[11]);
    for (j = 10; j >= 0; j--) {
        s_sin = dubla_add(_dubla_from_raw(_dubla_sin_coefs_n4[j]), dubla_mul(s_sin, rsq));
        s_cos = dubla_add(_dubla_from_raw(_dubla_cos_coefs_n4[j]), dubla_mul(s_cos, rsq));
    }
    sin_r = dubla_mul(r, dubla_add(one, dubla_mul(rsq, s_sin)));
    cos_r = dubla_add(one, dubla_mul(rsq, s_cos));
    q = isnan(kq) ? 0 : (int)kq;
    if (q < 0) q += 4;
    switch (q) {
    case 0: *s = sin_r; *c = cos_r; break;
    case 1: *s = cos_r; *c = dubla_neg(sin_r); break;
    case 2: *s = dubla_neg(sin_r); *c = dubla_neg(cos_r); break;
    default: *s = dubla_neg(cos_r); *c = sin_r; break;
    }
}

/*
 * dubla_sin: sine, the first output of dubla_sincos.
 * Domain: finite x; no correct digit above |x| = 9e18 (see dubla_sincos).
 * Accuracy: 0.79 u (31.4 digits) worst on [-pi/4, pi/4], 28.6 u on
 * [-10, 10], growing with |x| as dubla_sincos says.
 * Special values: sin of -0 is +0; NaN or infinite hi -> (NaN, +0.0).
 */
static inline dubla dubla_sin(dubla x) {
    dubla s, c;
    dubla_sincos(x, &s, &c);
    return s;
}

/*
 * dubla_cos: cosine, the second output of dubla_sincos.
 * Domain: finite x; no correct digit above |x| = 9e18 (see dubla_sincos).
 * Accuracy: 0.34 u (31.8 digits) worst on [-pi/4, pi/4], 14.0 u on
 * [-10, 10], growing with |x| as dubla_sincos says.
 * Special values: NaN or infinite hi -> (NaN, +0.0).
 */
static inline dubla dubla_cos(dubla x) {
    dubla s, c;
    dubla_sincos(x, &s, &c);
    return c;
}

/*
 * dubla_tan: tangent, sin x / cos x by dubla_div.
 * Domain: finite x away from the poles; no correct digit above |x| = 9e18
 * (see dubla_sincos).
 * Accuracy: 0.88 u (31.4 digits) worst on [-pi/4, pi/4]; near a pole the
 * reduction's absolute error is divided by cos x: 597 u (28.5 digits) on
 * [-10, 10] (absolute where |tan x| < 1/16), 2.1e7 u (24.0 digits) on
 * [-1e6, 1e6].
 * Special values: a zero cosine gives a signed infinity; NaN or infinite hi
 * gives NaN parts.
 */
static inline dubla dubla_tan(dubla x) {
    dubla s, c;
    dubla_sincos(x, &s, &c);
    return dubla_div(s, c);
}

/* ===========================================================================
 * Inverse trigonometric functions
 * ========================================================================= */

/*
 * _dubla_atan_near_zero: arc tangent for finite x with |hi| <= 1 by one Newton
 * step on tan y = x from y0 = atan(hi): y0 + cos y0 (x cos y0 - sin y0).
 */
static inline dubla _dubla_atan_near_zero(dubla x) {
    double hi, lo;
    dubla y, sy, cy, term;
    dubla_extract(x, &hi, &lo);
    y = dubla_from_double(atan(hi));
    dubla_sincos(y, &sy, &cy);
    term = dubla_sub(dubla_mul(x, cy), sy);
    y = dubla_add(y, dubla_mul(cy, term));
    return y;
}

/*
 * dubla_atan: arc tangent in [-pi/2, pi/2]; |hi| > 1 goes through
 * pi/2 - atan(1/|x|).
 * Domain: every x.
 * Accuracy: 0.79 u (31.4 digits) worst on [-1, 1]; 0.38 u for |x| in
 * [1, 1e30], 0.63 u for |x| in [1e-30, 1e-3].
 * Special values: NaN -> NaN; +-inf -> +-pi/2 constant.
 */
static inline dubla dubla_atan(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return _dubla_nan();
    if (_dubla_is_inf_part(hi)) {
        dubla half_pi = _dubla_from_raw(_dubla_pi_over_2_raw);
        return hi > 0.0 ? half_pi : dubla_neg(half_pi);
    }
    if (fabs(hi) > 1.0) {
        dubla one = dubla_from_double(1.0);
        dubla abs_x = hi > 0.0 ? x : dubla_neg(x);
        dubla inv_x = dubla_div(one, abs_x);
        dubla atan_inv = _dubla_atan_near_zero(inv_x);
        dubla res = dubla_sub(_dubla_from_raw(_dubla_pi_over_2_raw), atan_inv);
        return hi > 0.0 ? res : dubla_neg(res);
    }
    return _dubla_atan_near_zero(x);
}

/* 1 when x lies outside [-1, 1] (judged on lo when hi is exactly +-1) or is NaN/inf. */
static inline int _dubla_outside_unit(double hi, double lo) {
    return isnan(hi) || _dubla_is_inf_part(hi) || hi > 1.0 || hi < -1.0 || (hi == 1.0 && lo > 0.0) ||
           (hi == -1.0 && lo < 0.0);
}

/* pi * h for h = +-0.5: bit for bit the pi/2 constant or its negation. */
static inline dubla _dubla_pi_times(double h) {
    return dubla_mul(_dubla_from_raw(_dubla_pi_raw), dubla_from_double(h));
}

/*
 * dubla_asin: arc sine as atan(x / sqrt(1 - x^2)).
 * Domain: [-1, 1].
 * Accuracy: 1.57 u (31.1 digits) worst on [-1, 1]; close to +-1, where
 * 1 - x^2 cancels, 9.8e5 u (25.3 digits) for 1 - |x| down to 1e-15.
 * Special values: outside [-1, 1] or NaN -> NaN; +-1 -> +-pi/2.
 */
static inline dubla dubla_asin(dubla x) {
    double hi, lo;
    dubla one, denom;
    dubla_extract(x, &hi, &lo);
    if (_dubla_outside_unit(hi, lo)) return _dubla_nan();
    if (hi == 1.0 && lo == 0.0) return _dubla_pi_times(0.5);
    if (hi == -1.0 && lo == 0.0) return _dubla_pi_times(-0.5);
    one = dubla_from_double(1.0);
    denom = dubla_sqrt(dubla_sub(one, dubla_mul(x, x)));
    return dubla_atan(dubla_div(x, denom));
}

/*
 * dubla_acos: arc cosine as atan(sqrt(1 - x^2) / x), or pi minus that for
 * negative x.
 * Domain: [-1, 1].
 * Accuracy: 56.7 u (29.6 digits) worst on [-1, 1], near 1 where 1 - x^2
 * cancels and the result is small; 2.5e13 u (17.9 digits) for 1 - x down to
 * 1e-15.
 * Special values: outside [-1, 1] or NaN -> NaN; 1 -> +0; -1 -> the pi
 * constant; 0 -> pi/2.
 */
static inline dubla dubla_acos(dubla x) {
    double hi, lo;
    dubla one, num;
    dubla_extract(x, &hi, &lo);
    if (_dubla_outside_unit(hi, lo)) return _dubla_nan();
    if (hi == 1.0 && lo == 0.0) return dubla_from_hi_lo(0.0, 0.0);
    if (hi == -1.0 && lo == 0.0) return _dubla_from_raw(_dubla_pi_raw);
    if (hi == 0.0 && lo == 0.0) return _dubla_pi_times(0.5);
    one = dubla_from_double(1.0);
    num = dubla_sqrt(dubla_sub(one, dubla_mul(x, x)));
    if (hi > 0.0 || (hi == 0.0 && lo > 0.0)) return dubla_atan(dubla_div(num, x));
    return dubla_sub(_dubla_from_raw(_dubla_pi_raw), dubla_atan(dubla_div(num, dubla_neg(x))));
}

/*
 * dubla_atan2: the angle of the point (x, y), y first, in [-pi, pi].
 * Domain: every pair of values.
 * Accuracy: 0.96 u (31.3 digits) worst over the four quadrants with |x|,
 * |y| log-uniform in [1e-5, 1e5]; 0.84 u for x, y in [-10, 10] (absolute
 * where the angle is below 1/16).
 * Special values: a NaN high part -> NaN; four zero parts -> +-0 or +-pi by
 * the sign bits of the high parts; x with zero hi -> +-pi/2; infinities pass
 * through dubla_div (atan2(1, -inf) = pi, atan2(inf, inf) = NaN).
 */
static inline dubla dubla_atan2(dubla y, dubla x) {
    double yhi, ylo, xhi, xlo;
    dubla_extract(y, &yhi, &ylo);
    dubla_extract(x, &xhi, &xlo);
    if (isnan(yhi) || isnan(xhi)) return _dubla_nan();
    if (yhi == 0.0 && ylo == 0.0 && xhi == 0.0 && xlo == 0.0) {
        dubla pi = _dubla_from_raw(_dubla_pi_raw);
        if (signbit(xhi)) return signbit(yhi) ? dubla_neg(pi) : pi;
        return dubla_from_hi_lo(signbit(yhi) ? -0.0 : 0.0, 0.0);
    }
    if (xhi > 0.0) return dubla_atan(dubla_div(y, x));
    if (xhi < 0.0) {
        dubla q = dubla_atan(dubla_div(y, x));
        dubla pi = _dubla_from_raw(_dubla_pi_raw);
        return yhi < 0.0 ? dubla_sub(q, pi) : dubla_add(q, pi);
    }
    return _dubla_pi_times(yhi > 0.0 ? 0.5 : -0.5);
}

#ifdef __cplusplus
}
#endif

DUBLA_FP_END_

#endif /* DUBLA_MATH_H */
