/*
 * dubla_complex.h - complex numbers whose real and imaginary parts are dubla
 * values, and their arithmetic.
 *
 * Every function is composed from the kernel operations of dubla.h and the
 * comparison and absolute value of dubla_utils.h, one kernel operation per
 * step in the order written; nothing here scales, checks or reports.  Special
 * values follow from the kernel operations.  Doc blocks follow the template
 * of dubla.h; complex results are measured normwise, |w - W| / |W|, in units
 * u = 2^-104 (tests/accuracy/accuracy_table.py).
 *
 * Build rule: -ffp-contract=off, never fast-math (see dubla.h).
 * Valid C11 and C++17; every function is static inline and allocates nothing.
 */
#ifndef DUBLA_COMPLEX_H
#define DUBLA_COMPLEX_H

#include "dubla.h"
#include "dubla_utils.h"

DUBLA_FP_BEGIN_

#ifdef __cplusplus
extern "C" {
#endif

/* One complex value real + imag*i; a plain record with no invariant. */
typedef struct dubla_complex {
    dubla real;
    dubla imag;
} dubla_complex;

/*
 * dubla_complex_add: a + b, part by part (one dubla_add each).
 * Domain: every pair of complex values.
 * Accuracy: each part as dubla_add: 0.35 u (31.8 digits) for parts of one
 * sign; under cancellation relative to |a| + |b| of that part.
 * Special values: those of dubla_add, part by part.
 */
static inline dubla_complex dubla_complex_add(dubla_complex a, dubla_complex b) {
    dubla_complex r;
    r.real = dubla_add(a.real, b.real);
    r.imag = dubla_add(a.imag, b.imag);
    return r;
}

/*
 * dubla_complex_sub: a - b, part by part (one dubla_sub each).
 * Domain: every pair of complex values.
 * Accuracy: each part as dubla_sub: 0.36 u (31.8 digits) for parts of
 * opposite signs; under cancellation relative to |a| + |b| of that part.
 * Special values: those of dubla_sub, part by part.
 */
static inline dubla_complex dubla_complex_sub(dubla_complex a, dubla_complex b) {
    dubla_complex r;
    r.real = dubla_sub(a.real, b.real);
    r.imag = dubla_sub(a.imag, b.imag);
    return r;
}

/*
 * dubla_complex_mul: a * b by the schoolbook formula.  The four products are
 * formed first, then real = r1r2 - i1i2 and imag = r1i2 + r2i1.
 * Domain: products that do not overflow (no scaling).
 * Accuracy: normwise 0.69 u (31.5 digits) worst with parts in [-100, 100].
 * Each part has the error of one dubla_mul pair and one dubla_add/sub,
 * relative to the magnitude of the products: a part that cancels (for
 * instance the real part of (1 + i)(1 + i)) is accurate only relative to
 * |a||b|.
 * Special values: those of the kernel operations (an infinite product gives
 * an infinite part, inf - inf a NaN part).
 */
static inline dubla_complex dubla_complex_mul(dubla_complex a, dubla_complex b) {
    dubla_complex r;
    dubla r1r2 = dubla_mul(a.real, b.real);
    dubla i1i2 = dubla_mul(a.imag, b.imag);
    dubla r1i2 = dubla_mul(a.real, b.imag);
    dubla r2i1 = dubla_mul(b.real, a.imag);
    r.real = dubla_sub(r1r2, i1i2);
    r.imag = dubla_add(r1i2, r2i1);
    return r;
}

/*
 * dubla_complex_div: a / b by Smith's method, which divides by the larger of
 * |b.real| and |b.imag| so that the ratio r has magnitude at most 1.
 * The first branch is taken when |b.real| > |b.imag|; otherwise (equal
 * magnitudes, or a NaN making the comparison false) the second.
 * Domain: b non-zero; no scaling, so den may overflow for parts near the top
 * of the range.
 * Accuracy: normwise 1.21 u (31.2 digits) worst with parts in [-100, 100];
 * a part that cancels is accurate relative to |a| / |b| only.
 * Special values: b = (0, 0) takes the second branch with r = 0/0 = NaN, so
 * both parts of the quotient are NaN.
 */
static inline dubla_complex dubla_complex_div(dubla_complex a, dubla_complex b) {
    dubla_complex q;
    dubla r, den;
    if (dubla_gt(dubla_abs(b.real), dubla_abs(b.imag))) {
        r = dubla_div(b.imag, b.real);
        den = dubla_add(b.real, dubla_mul(r, b.imag));
        q.real = dubla_div(dubla_add(a.real, dubla_mul(a.imag, r)), den);
        q.imag = dubla_div(dubla_sub(a.imag, dubla_mul(a.real, r)), den);
    } else {
        r = dubla_div(b.real, b.imag);
        den = dubla_add(b.imag, dubla_mul(r, b.real));
        q.real = dubla_div(dubla_add(dubla_mul(a.real, r), a.imag), den);
        q.imag = dubla_div(dubla_sub(dubla_mul(a.imag, r), a.real), den);
    }
    return q;
}

/*
 * dubla_complex_abs_sqr: |a|^2 = real*real + imag*imag, the two products
 * first.
 * Domain: |a|^2 within the binary64 range (no rescaling).
 * Accuracy: 0.82 u (31.4 digits) worst with parts in [-1e10, 1e10] (a sum
 * of two non-negative terms never cancels).
 * Special values: overflows to +inf and underflows to zero without
 * rescaling; an infinite part gives +inf, a NaN part NaN.
 */
static inline dubla dubla_complex_abs_sqr(dubla_complex a) {
    dubla rr = dubla_mul(a.real, a.real);
    dubla ii = dubla_mul(a.imag, a.imag);
    return dubla_add(rr, ii);
}

/*
 * dubla_complex_abs: |a|, the dubla_sqrt of dubla_complex_abs_sqr(a).
 * Domain: |a| from about 1e-146 to 1.3e154 (the square must stay in range).
 * Accuracy: 1.49 u (31.1 digits) worst with parts in [-1e10, 1e10].
 * Special values: not rescaled: +inf when the squared magnitude overflows
 * (|a| above about 1.3e154), zero when it underflows; NaN parts give NaN.
 */
static inline dubla dubla_complex_abs(dubla_complex a) { return dubla_sqrt(dubla_complex_abs_sqr(a)); }

#ifdef __cplusplus
}
#endif

DUBLA_FP_END_

#endif /* DUBLA_COMPLEX_H */
