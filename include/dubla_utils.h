/*
 * dubla_utils.h - ordering, classification and absolute value of dubla values.
 *
 * All tests read the lanes as they are (no renormalisation).  Special values
 * live in the high part: classification looks at hi only.  Nothing here
 * rounds: every result is exact.  Doc blocks follow the template of dubla.h.
 * Valid C11 and C++17; every function is static inline.
 */
#ifndef DUBLA_UTILS_H
#define DUBLA_UTILS_H

#include "dubla.h"

DUBLA_FP_BEGIN_

#ifdef __cplusplus
extern "C" {
#endif

/*
 * dubla_isnan: 1 if the high part is NaN, else 0.
 * Domain: every pair; the low part is not looked at.
 * Accuracy: exact.
 * Special values: (finite, NaN) gives 0.
 */
static inline int dubla_isnan(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    return isnan(hi) ? 1 : 0;
}

/*
 * dubla_isinf: 1 if the high part is +inf or -inf, else 0.
 * Domain: every pair; the low part is not looked at.
 * Accuracy: exact.
 * Special values: a NaN high part gives 0.
 */
static inline int dubla_isinf(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    return _dubla_is_inf_part(hi);
}

/*
 * dubla_cmp: -1, 0 or +1 by the lexicographic order of (hi, lo), each part
 * compared as binary64.
 * Domain: every pair; for normalised pairs the order is the numeric order of
 * hi + lo (for others it is the order of the parts, not of their sum).
 * Accuracy: exact.
 * Special values: callers exclude a NaN high part first (the predicates
 * below do); a NaN low part in either argument gives -1; -0 and +0 compare
 * equal.
 */
static inline int dubla_cmp(dubla a, dubla b) {
    double ahi, alo, bhi, blo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    if (isnan(alo) || isnan(blo)) return -1;
    if (ahi < bhi) return -1;
    if (ahi > bhi) return 1;
    if (alo < blo) return -1;
    if (alo > blo) return 1;
    return 0;
}

/*
 * dubla_eq, dubla_gt, dubla_lt, dubla_ge, dubla_le: a == b, a > b, a < b,
 * a >= b, a <= b as 1 or 0, by the order of dubla_cmp.
 * Domain: every pair (see dubla_cmp for unnormalised ones).
 * Accuracy: exact.
 * Special values: 0 whenever either high part is NaN (so a NaN is unequal to
 * itself); (+0, +0) equals (-0, -0).
 */
static inline int dubla_eq(dubla a, dubla b) {
    if (dubla_isnan(a) || dubla_isnan(b)) return 0;
    return dubla_cmp(a, b) == 0;
}
static inline int dubla_gt(dubla a, dubla b) {
    if (dubla_isnan(a) || dubla_isnan(b)) return 0;
    return dubla_cmp(a, b) > 0;
}
static inline int dubla_lt(dubla a, dubla b) {
    if (dubla_isnan(a) || dubla_isnan(b)) return 0;
    return dubla_cmp(a, b) < 0;
}
static inline int dubla_ge(dubla a, dubla b) {
    if (dubla_isnan(a) || dubla_isnan(b)) return 0;
    return dubla_cmp(a, b) >= 0;
}
static inline int dubla_le(dubla a, dubla b) {
    if (dubla_isnan(a) || dubla_isnan(b)) return 0;
    return dubla_cmp(a, b) <= 0;
}

/*
 * dubla_abs: |x|.  A positive high part returns x, a negative one flips both
 * parts; a zero high part gives (+0.0, |lo|).
 * Domain: every pair.
 * Accuracy: exact (signs only change).
 * Special values: a NaN high part returns x unchanged; |(-inf, 0)| is
 * (+inf, -0.0); |(-0, -0)| is (+0, +0).
 */
static inline dubla dubla_abs(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    if (isnan(hi)) return x;
    if (hi > 0.0) return x;
    if (hi < 0.0) return dubla_neg(x);
    return dubla_from_hi_lo(0.0, fabs(lo));
}

#ifdef __cplusplus
}
#endif

DUBLA_FP_END_

#endif /* DUBLA_UTILS_H */
