/*
 * dubla_utils.h - ordering, classification and absolute value of dubla values.
 *
 * All tests read the lanes as they are (no renormalisation).  Special values
 * live in the high part: classification looks at hi only.
 * Valid C11 and C++17; every function is static inline.
 */
#ifndef DUBLA_UTILS_H
#define DUBLA_UTILS_H

#include "dubla.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 if the high part is NaN; the low part is not looked at. */
static inline int dubla_isnan(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    return isnan(hi) ? 1 : 0;
}

/* 1 if the high part is +inf or -inf; 0 for NaN or finite hi. */
static inline int dubla_isinf(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    return _dubla_is_inf_part(hi);
}

/*
 * dubla_cmp: -1, 0 or +1 by the lexicographic order of (hi, lo), each part
 * compared as binary64; for normalised values this is the numeric order.
 * Callers exclude a NaN high part first; a NaN low part compares as -1.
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

/* Predicates: 0 whenever either high part is NaN, else the order of dubla_cmp. */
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
 * parts; a zero high part gives (+0.0, |lo|).  A NaN high part returns x
 * unchanged (a NaN stays a NaN).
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

#endif /* DUBLA_UTILS_H */
