/*
 * dubla_math.h - elementary functions of dubla values: exponential,
 * logarithm, power, hyperbolic functions, rounding and remainder, sine,
 * cosine, tangent and the inverse trigonometric functions.
 *
 * Every function is composed from the kernel of dubla.h in the order written;
 * scalar steps are single binary64 operations (build with -ffp-contract=off).
 * Range and special-value tests look at the high part unless stated.  A NaN
 * made by a special-value test is (0x7FF8000000000000, +0.0).
 * Valid C11 and C++17; every function is static inline and allocates nothing.
 */
#ifndef DUBLA_MATH_H
#define DUBLA_MATH_H

#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_utils.h"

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
 * dubla_exp: e^x to about 32 significant digits over the normal range.
 * Method: k = round(hi * 16/ln2) (hi only), r = x - k*(ln2/16) with |r| <~
 * (ln 2)/32, e^r by the fitted degree-12 polynomial 1 + r(1 + r*s(r)), times
 * the table value 2^((k mod 16)/16), both parts scaled by 2^floor(k/16).
 * Special values: NaN -> (NaN, +0.0); hi > 709.782712893384 -> (+inf, +0.0);
 * hi < -745.1332191019411 -> (+0.0, +0.0) (strict tests: the thresholds go on).
 * The result is not renormalised after the scaling; below the normal range it
 * loses precision gradually.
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
 * dubla_log: natural logarithm.  Starts from the binary64 log of hi and
 * refines it by Halley's iteration on e^y - x (cubic convergence): one step,
 * and a second only when the first moved y by more than 0.001.
 * About 32 digits for canonical x from about 1e-290 to half DBL_MAX (also
 * near 1); fewer toward the bottom of the normal range.
 * Special values: NaN -> NaN; zero -> (-inf, +0.0); negative -> NaN;
 * +inf -> (+inf, +0.0).  For x above DBL_MAX/2, x + e^y overflows and the
 * result is the binary64 log of hi.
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
 * integer exponent.  The exponent counts as an integer when round(ehi) == ehi,
 * elo == 0 and |ehi| <= 9e18.
 * Special values: exp zero -> (1.0, +0.0) for every base; base zero -> signed
 * zero or infinity by the sign of ehi and an odd integer exponent with a -0
 * high part; negative base with a non-integer exponent -> NaN.  The absolute
 * error of exp * ln|base| becomes the relative error of the result.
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
 * dubla_sinh: (e^x - e^-x)/2 with e^-x = 1/e^x; for |hi| < 1e-4 the series
 * x + x^3/6 + x^5/120 (relative error about 2e-28 just below the threshold).
 * Special values: NaN and +-inf return x unchanged; overflow gives +-inf.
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
 * dubla_cosh: (e^x + e^-x)/2 with e^-x = 1/e^x; no series branch.
 * Special values: NaN returns x unchanged; +-inf gives (+inf, +0.0).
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
 * dubla_tanh: (e^x - e^-x)/(e^x + e^-x); for |hi| < 1e-4 the series
 * x - x^3/3 + (2/15)x^5 (relative error about 5e-26 just below the threshold).
 * Special values: NaN returns x unchanged; +-inf, and arguments for which e^x
 * or its reciprocal leaves the binary64 range, give (+-1.0, +0.0).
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
 * dubla_floor: the largest integer <= x.  The high part decides unless it is
 * already an integer; then the low part is floored too and the two are
 * renormalised (floor of (3, -1e-20) is 2).
 * Special values: NaN -> NaN parts; (+-inf, 0) -> (+-inf, NaN); a negative
 * zero survives only as (-0, -0).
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
    s = fhi + flo;
    e = flo - (s - fhi);
    return dubla_from_hi_lo(s, e);
}

/* dubla_ceil: the smallest integer >= x; as dubla_floor with ceil. */
static inline dubla dubla_ceil(dubla x) {
    double hi, lo, chi, clo, s, e;
    dubla_extract(x, &hi, &lo);
    chi = ceil(hi);
    /* As in dubla_floor; chi + 0.0 turns the -0 of ceil(-0.5) into +0, as
       the renormalisation does. */
    if (chi > hi) return dubla_from_hi_lo(chi + 0.0, 0.0);
    clo = 0.0;
    if (chi == hi) clo = ceil(lo);
    s = chi + clo;
    e = clo - (s - chi);
    return dubla_from_hi_lo(s, e);
}

/* dubla_trunc: rounds toward zero (floor of a positive value, ceil of a negative one). */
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
    s = thi + tlo;
    e = tlo - (s - thi);
    return dubla_from_hi_lo(s, e);
}

/*
 * dubla_round: nearest integer, halfway cases away from zero: floor(x + 1/2)
 * or, for negative x, ceil(x - 1/2), the half added in double-double so that
 * round(0.49999999999999994) is 0.
 */
static inline dubla dubla_round(dubla x) {
    const dubla half = dubla_from_double(0.5);
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    if (hi < 0.0 || (hi == 0.0 && lo < 0.0)) return dubla_ceil(dubla_sub(x, half));
    return dubla_floor(dubla_add(x, half));
}

/*
 * dubla_fmod: a - trunc(a/b)*b, the remainder with the sign of a.  When a/b
 * lies within double-double rounding of an integer the result may be a tiny
 * value of the opposite sign.  Zero or infinite b, or infinite a -> NaN parts.
 */
static inline dubla dubla_fmod(dubla a, dubla b) {
    dubla quotient = dubla_div(a, b);
    dubla t = dubla_trunc(quotient);
    return dubla_sub(a, dubla_mul(t, b));
}

/* ===========================================================================
 * Sine, cosine and tangent
 * ========================================================================= */

#define DUBLA_TRIG_LARGE_ 9e18             /* 0x43DF399B1438A100 */
#define DUBLA_TWO_PI_D_ 6.283185307179586  /* 0x401921FB54442D18, twice hi(pi) */
#define DUBLA_TRIG_TWO_53_ 9007199254740992.0 /* 2^53: from here x_scaled_hi has no fraction bit */

/*
 * dubla_sincos: sin x into *s and cos x into *c.
 * Method: k = round(hi(x * 2/pi)), r = x - k*(pi/2) in double-double
 * (|r| <~ pi/4), sin r = r(1 + r^2 P(r^2)) and cos r = 1 + r^2 Q(r^2) with the
 * fitted 12-term factors, then the quadrant k mod 4 picks and signs them.
 * Once x*2/pi reaches 2^53 (|x| >~ 1.4e16) a second reduction of r by pi/2
 * keeps |r| <~ pi/4; r is then accurate to about 1e-13 absolute at 9e18.
 * For |hi| > 9e18 the argument is first reduced in binary64 modulo the binary64
 * 2*pi and its low part dropped: such results have binary64 quality only.
 * Special values: NaN or infinite hi -> (NaN, +0.0) in both outputs.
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

/* dubla_sin: sine, the first output of dubla_sincos (sin of -0 is +0). */
static inline dubla dubla_sin(dubla x) {
    dubla s, c;
    dubla_sincos(x, &s, &c);
    return s;
}

/* dubla_cos: cosine, the second output of dubla_sincos. */
static inline dubla dubla_cos(dubla x) {
    dubla s, c;
    dubla_sincos(x, &s, &c);
    return c;
}

/* dubla_tan: sin x / cos x by dubla_div; a zero cosine gives a signed infinity. */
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
 * pi/2 - atan(1/|x|).  Special values: NaN -> NaN; +-inf -> +-pi/2 constant.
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
 * negative x.  Special values: outside [-1, 1] or NaN -> NaN; 1 -> +0;
 * -1 -> the pi constant; 0 -> pi/2.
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
 * dubla_atan2: the angle of the point (x, y), y first.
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

#endif /* DUBLA_MATH_H */
