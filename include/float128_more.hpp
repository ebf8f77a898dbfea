// float128_more.hpp - quadd:: free functions over the functions of
// dubla_more.h (log1p, expm1, log2, log10, exp2, cbrt, hypot, asinh, acosh,
// atanh, rint, copysign, ldexp, frexp, modf, nextafter, spacing).
//
// Each only unwraps, calls the dubla_ function of the same name and wraps:
// accuracy and special values are those documented in dubla_more.h.
// float128.hpp includes this header, so quadd::float128 users have them.
#ifndef QUADD_FLOAT128_MORE_HPP
#define QUADD_FLOAT128_MORE_HPP

#include "dubla_more.h"
#include "float128.hpp"

namespace quadd {

inline float128 log1p(float128 x) { return dubla_log1p(x.data); }
inline float128 expm1(float128 x) { return dubla_expm1(x.data); }
inline float128 log2(float128 x) { return dubla_log2(x.data); }
inline float128 log10(float128 x) { return dubla_log10(x.data); }
inline float128 exp2(float128 x) { return dubla_exp2(x.data); }
inline float128 cbrt(float128 x) { return dubla_cbrt(x.data); }
inline float128 hypot(float128 x, float128 y) { return dubla_hypot(x.data, y.data); }
inline float128 asinh(float128 x) { return dubla_asinh(x.data); }
inline float128 acosh(float128 x) { return dubla_acosh(x.data); }
inline float128 atanh(float128 x) { return dubla_atanh(x.data); }
inline float128 rint(float128 x) { return dubla_rint(x.data); }
inline float128 copysign(float128 x, float128 y) { return dubla_copysign(x.data, y.data); }
inline float128 ldexp(float128 x, int n) { return dubla_ldexp(x.data, n); }
inline float128 frexp(float128 x, int *exp) { return dubla_frexp(x.data, exp); }
inline float128 modf(float128 x, float128 *iptr) { return dubla_modf(x.data, &iptr->data); }
inline float128 nextafter(float128 x, float128 y) { return dubla_nextafter(x.data, y.data); }
inline float128 spacing(float128 x) { return dubla_spacing(x.data); }

}  // namespace quadd

#endif  // QUADD_FLOAT128_MORE_HPP
