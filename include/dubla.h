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
 * With FMA instructions enabled, also define DUBLA_FP_CONTRACT_OFF (the build
 * guards below say why).
 *
 * Doc blocks.  Every public function of the lower layer (this header,
 * dubla_utils.h, dubla_math.h, dubla_io.h, dubla_complex.h) carries a block
 * of the same form: its name and what it computes; Domain: the arguments it
 * is meant for; Accuracy: the worst error measured against mpmath at 250
 * bits over the rows of tests/accuracy/accuracy_table.py (the page
 * docs/accuracy.md, whose bounds the tests assert), in units u = 2^-104 of
 * relative error (1 u is about 4.9e-32, 31.3 correct digits) and as correct
 * digits, then where it degrades; Special values.  Method and error analysis
 * follow where they matter.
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
   carry (a two-sum becomes zero). */
#if defined(__FAST_MATH__)
#error "dubla: compiled with -ffast-math (or -Ofast): it breaks the double-double arithmetic; compile with -fno-fast-math -ffp-contract=off"
#endif

/* Excess precision.  FLT_EVAL_METHOD names the format that operations are
   evaluated in (C11 5.2.4.2.2; C23 and ISO/IEC TS 18661-3 add the values
   for the interchange types): 0 each type in itself (the TS: a type
   narrower than float, such as _Float16, in float); 1 float and double in
   double; 2 everything in long double; N (16, 32, 64, 128) and N + 1 (33,
   65, 129) every type whose values are a strict subset of those of _FloatN
   or _FloatNx in that type, every other type in itself; -1 indeterminable;
   other negative values implementation-defined.  A double step rounds twice,
   and its low part changes, exactly when the format is wider than binary64.
   Hence the rule: 0, 1, 16, 32, 33 (_Float32x is binary64) and 64 leave
   double alone and are accepted (GCC gives 16 in GNU C mode with
   AVX512-FP16, where only _Float16 is evaluated in _Float16); 2 (x87),
   65 (_Float64x), 128, 129, -1 and any other value are refused. */
#if defined(FLT_EVAL_METHOD) && !(FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1 || FLT_EVAL_METHOD == 16 || \
                                  FLT_EVAL_METHOD == 32 || FLT_EVAL_METHOD == 33 || FLT_EVAL_METHOD == 64)
#error "dubla: FLT_EVAL_METHOD says binary64 steps are evaluated in a wider format (e.g. x87 extended precision); compile for SSE2 arithmetic (-msse2 -mfpmath=sse on 32-bit x86)"
#endif

/* Contraction.  With fused multiply-add instructions enabled (-mfma,
   -mavx512f, -march=x86-64-v3, -march=native on most CPUs) GCC and Clang may
   fuse a product and a sum into one FMA: GCC by default in the GNU C modes
   and in C++ (-ffp-contract=fast), Clang within one expression by default
   and everywhere with -ffp-contract=fast.  A fused two-product or Horner
   step keeps bits that the written order rounds away, so low parts change.
   The headers cannot prevent it themselves in every build: GCC's
   optimize("fp-contract=off") attribute and pragma do not survive inlining
   (the body of an always-inline function takes the mode of the caller it is
   inlined into, and a plain inline function is no longer inlined into
   callers of another mode), and Clang ignores its contraction pragmas under
   -ffp-contract=fast.  Neither compiler tells the mode through a macro.  So
   a build with FMA instructions states that it compiles with
   -ffp-contract=off by defining DUBLA_FP_CONTRACT_OFF (the CMake targets
   dubla::headers and dubla::dubla add both), and is refused otherwise.
   Without FMA instructions (plain x86-64) nothing can be fused and nothing
   is needed. */
#if (defined(__FMA__) || defined(__FMA4__) || defined(__FP_FAST_FMA) || defined(__AVX512F__)) && \
    !defined(DUBLA_FP_CONTRACT_OFF)
#error "dubla: fused multiply-add instructions are enabled (-mfma, -march=native, ...) and contraction into them changes low parts; compile with -ffp-contract=off -DDUBLA_FP_CONTRACT_OFF (the CMake targets dubla::headers and dubla::dubla add both)"
#endif

/* Clang also honours a contraction pragma, which each header sets for its
   own functions between DUBLA_FP_BEGIN_ and DUBLA_FP_END_ (float_control
   push and pop: the including file keeps its own mode).  This keeps the
   headers' steps unfused in Clang's default mode (-ffp-contract=on), for
   instance inside a function of the including file that enables FMA
   instructions with a target attribute. */
#if defined(__clang__) && ((defined(__apple_build_version__) && __clang_major__ >= 13) || \
                           (!defined(__apple_build_version__) && __clang_major__ >= 11))
#define DUBLA_FP_BEGIN_ _Pragma("float_control(push)") _Pragma("clang fp contract(off)")
#define DUBLA_FP_END_ _Pragma("float_control(pop)")
#else
#define DUBLA_FP_BEGIN_
#define DUBLA_FP_END_
#endif

DUBLA_FP_BEGIN_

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

/*
 * dubla_extract: writes the high part (lane 0) to *hi and the low part
 * (lane 1) to *lo.
 * Domain: every pair; hi and lo must point to writable doubles.
 * Accuracy: exact (bits copied).
 * Special values: NaN payloads and zero signs are kept.
 */
static inline void dubla_extract(dubla x, double *hi, double *lo) {
    *hi = _mm_cvtsd_f64(x);
    *lo = _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
}

/*
 * dubla_from_double: the pair (d, +0.0).
 * Domain: every binary64.
 * Accuracy: exact.
 * Special values: NaN and infinities go into the high part as they are.
 */
static inline dubla dubla_from_double(double d) { return _mm_set_pd(0.0, d); }

/*
 * dubla_from_hi_lo: the pair (hi, lo) exactly as given, not renormalised.
 * Domain: every two binary64 values; the kernel expects |lo| <= ulp(hi)/2
 * (a normalised pair) for its stated accuracy.
 * Accuracy: exact.
 * Special values: kept as given.
 */
static inline dubla dubla_from_hi_lo(double hi, double lo) { return _mm_set_pd(lo, hi); }

/*
 * dubla_neg: -x, the sign bit of both parts flipped; nothing else changes.
 * Domain: every pair.
 * Accuracy: exact.
 * Special values: -(+0, +0) = (-0, -0); a NaN keeps its payload.
 */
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
 * Error-free transforms
 *
 * The building blocks of every kernel operation: each returns the rounded
 * binary64 result of one operation and gives its exact rounding error, so
 * that result + error is the exact value.  The steps are written once here
 * and every kernel step that needs one calls it; the order of the binary64
 * operations inside is part of the results' bits (a vector version must
 * repeat it).  Exactness assumes rounding to nearest and no overflow; a
 * caller that can overflow tests the rounded result before using the error.
 * ------------------------------------------------------------------------- */

/*
 * _dubla_two_sum: s = fl(a + b), *err = (a + b) - s (Knuth's two-sum, six
 * operations).  Precondition: none on the order of |a| and |b|.
 * Exact: s + *err == a + b whenever s is finite.
 */
DUBLA_HOT_FN_ double _dubla_two_sum(double a, double b, double *err) {
    double s = a + b;
    double v = s - a;
    *err = (a - (s - v)) + (b - v);
    return s;
}

/*
 * _dubla_two_diff: s = fl(a - b), *err = (a - b) - s; the two-sum of a and
 * -b, written with its own steps so that signed zeros come out as they do
 * from a - b (the two-sum of a and -b can differ in the sign of a zero
 * error).  Precondition: none.  Exact: s + *err == a - b whenever s is finite.
 */
DUBLA_HOT_FN_ double _dubla_two_diff(double a, double b, double *err) {
    double s = a - b;
    double v = s - a;
    *err = (a - (s - v)) - (b + v);
    return s;
}

/*
 * _dubla_fast_two_sum: s = fl(a + b), *err = b - (s - a) (Dekker's fast
 * two-sum, three operations).  Precondition: a == 0 or the exponent of a is
 * at least that of b (true when |a| >= |b|), as for the high and low parts of
 * a renormalisation.  Exact: s + *err == a + b whenever the precondition
 * holds and s is finite; without the precondition *err is only approximate.
 */
DUBLA_HOT_FN_ double _dubla_fast_two_sum(double a, double b, double *err) {
    double s = a + b;
    *err = b - (s - a);
    return s;
}

/*
 * _dubla_split: Veltkamp's splitting of a into hi + *lo, each part with at
 * most 26 significant bits (lo may carry the sign opposite to a).
 * Precondition: |a| <= 6.7e299, so that 134217729 * a stays finite.
 * Exact: hi + *lo == a.
 */
DUBLA_HOT_FN_ double _dubla_split(double a, double *lo) {
    double c = DUBLA_SPLITTER_ * a;
    double hi = c - (c - a);
    *lo = a - hi;
    return hi;
}


/*
 * _dubla_exact_mul_err_fast: Dekker's product error a*b - p of p = fl(a*b)
 * from the splittings of a and b, without the guard.  Precondition: |a|, |b|
 * and |p| at most 6.7e299 (or NaN).  Exact when a*b does not underflow.
 */
DUBLA_HOT_FN_ double _dubla_exact_mul_err_fast(double a, double b, double p) {
    double ahi, alo, bhi, blo;
    ahi = _dubla_split(a, &alo);
    bhi = _dubla_split(b, &blo);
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
 * p = fl(a*b), the error-free transform of a product.
 * Domain: p finite.
 * Accuracy: exact (p + error == a*b) when a*b does not underflow; below the
 * normal range the error is rounded like any subnormal.
 * Special values: a NaN argument gives NaN.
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
 * dubla_add: a + b.
 * Domain: normalised pairs whose sum stays below 2^1024.
 * Accuracy: 0.35 u (31.8 digits) worst for operands of one sign.  Under
 * cancellation (operands of opposite signs) the error is bounded relative
 * to |a| + |b|, not to the result: 0.35 u of |a| + |b| measured, so the
 * result keeps 31.8 digits of the larger operand, not of itself.
 * Special values: a sum that overflows gives (+-inf, +0.0), whether the
 * leading sum overflows or the final renormalisation rounds past DBL_MAX
 * (the same test on the final high part; without it the low part would be
 * -inf); NaN operands give NaN parts.
 * Method and error: two-sum of the high parts (exact), the low parts added
 * to each other and to its error (two roundings, each at most 2^-106 of
 * |alo + blo + e|, which is at most about 2^-52 |a + b| for operands of one
 * sign), then a fast two-sum renormalises.
 */
DUBLA_HOT_FN_ dubla dubla_add(dubla a, dubla b) {
    double ahi, alo, bhi, blo, s, e, t, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    s = _dubla_two_sum(ahi, bhi, &e);
    t = e + (alo + blo);
    hi = _dubla_fast_two_sum(s, t, &lo);
    /* One test for both overflows (and NaN): see _dubla_renorm_special. */
    if (DUBLA_UNLIKELY_(!(fabs(hi) <= DUBLA_DBL_MAX_))) return _dubla_renorm_special(s, hi, lo);
    return dubla_from_hi_lo(hi, lo);
}

/*
 * dubla_sub: a - b, the steps of dubla_add with a two-difference.
 * Domain: normalised pairs whose difference stays below 2^1024.
 * Accuracy: 0.36 u (31.8 digits) worst for operands of opposite signs;
 * under cancellation bounded relative to |a| + |b| (0.37 u of it measured).
 * Special values: overflow as in dubla_add; NaN operands give NaN parts.
 */
DUBLA_HOT_FN_ dubla dubla_sub(dubla a, dubla b) {
    double ahi, alo, bhi, blo, s, e, t, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    s = _dubla_two_diff(ahi, bhi, &e);
    t = e + (alo - blo);
    hi = _dubla_fast_two_sum(s, t, &lo);
    if (DUBLA_UNLIKELY_(!(fabs(hi) <= DUBLA_DBL_MAX_))) return _dubla_renorm_special(s, hi, lo);
    return dubla_from_hi_lo(hi, lo);
}

/*
 * dubla_mul: a * b.
 * Domain: normalised pairs whose product lies in the normal range (above
 * about 2^-968 its low part keeps 53 bits) and below 2^1024.
 * Accuracy: 0.64 u (31.5 digits) worst, across exponents +-480 too; 1.27 u
 * for products within 2^-20 of 2^1024.
 * Special values: a product that overflows, in the leading product or in the
 * final renormalisation, gives (+-inf, +0.0); NaN operands give NaN parts.
 * Method: exact product of the high parts (dubla_exact_mul_err) plus the two
 * cross products; alo*blo is below the precision kept.
 */
DUBLA_HOT_FN_ dubla dubla_mul(dubla a, dubla b) {
    double ahi, alo, bhi, blo, p, e, hi, lo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    p = ahi * bhi;
    e = dubla_exact_mul_err(ahi, bhi, p); /* for an infinite p its value is not used */
    e = e + (ahi * blo + alo * bhi);
    hi = _dubla_fast_two_sum(p, e, &lo);
    if (DUBLA_UNLIKELY_(!(fabs(hi) <= DUBLA_DBL_MAX_))) return _dubla_renorm_special(p, hi, lo);
    return dubla_from_hi_lo(hi, lo);
}

/*
 * dubla_div: a / b.
 * Domain: normalised pairs with b non-zero and a quotient in the normal
 * range.
 * Accuracy: 1.39 u (31.2 digits) worst, across exponents +-480 too; 1.27 u
 * for quotients within 2^-20 of 2^1024.
 * Special values: b zero gives (ahi/bhi, +0.0), or the quiet NaN for 0/0;
 * b infinite gives a signed zero, or NaN when a is infinite or NaN; an
 * infinite leading quotient, or a final high part q1 + q2 that overflows,
 * gives (+-inf, +0.0).
 * Method: quotient q1 of the high parts, the remainder a - q1*b in
 * double-double (exact product, two-difference), one correction
 * q2 = remainder / bhi, and the remainder's low part divided in.
 */
static inline dubla dubla_div(dubla a, dubla b) {
    double ahi, alo, bhi, blo, q1, p1, p2, s, e, t, rh, rl, q2, hi, lo;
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
    s = _dubla_two_diff(ahi, p1, &e); /* s + e == ahi - p1 exactly */
    t = (alo - p2) + e;
    rh = _dubla_fast_two_sum(s, t, &rl);
    q2 = rh / bhi;
    hi = _dubla_fast_two_sum(q1, q2, &lo);
    if (DUBLA_UNLIKELY_(_dubla_is_inf_part(hi))) return dubla_from_hi_lo(hi, 0.0);
    lo = lo + rl / bhi;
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
    hi = _dubla_fast_two_sum(z, c, &lo);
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
 * dubla_sqrt: the square root of x.
 * Domain: normalised x >= 0; full accuracy from about 2^-968 up.
 * Accuracy: 1.56 u (31.1 digits) worst on [1e-290, 1e300]; 1.27 u within
 * 2^-20 of 2^1024.  Below about 2^-968 the low part and the residual are
 * subnormal: on [1e-308, 1e-290] the error reaches 4.4e15 u (15.7 digits).
 * Special values: a negative value (including -inf and (0, negative lo))
 * gives (NaN, +0.0); a zero high part, +inf and NaN return x unchanged; an
 * infinite final high part (only from an infinite or huge non-normalised low
 * part) gives (+inf, +0.0).
 * Method: one Newton correction of z = xhi / sqrt(xhi), the residual
 * x - z^2 formed with the exact product.  Top of the range: see
 * _dubla_sqrt_top.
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
    hi = _dubla_fast_two_sum(z, c, &lo);
    if (DUBLA_UNLIKELY_(_dubla_is_inf_part(hi))) return dubla_from_hi_lo(hi, 0.0);
    return dubla_from_hi_lo(hi, lo);
}

#ifdef __cplusplus
}
#endif

DUBLA_FP_END_

#endif /* DUBLA_H */
