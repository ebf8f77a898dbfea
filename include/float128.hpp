// float128.hpp - quadd::float128, a value class over one dubla, its free
// functions and the constants quadd::pi, quadd::e, quadd::sqrt2, quadd::ln2.
//
// Every member and free function only unwraps `data`, calls the lower-layer
// function of the same meaning and wraps the result; all numeric behaviour
// (accuracy, special values) is that of the dubla_ function it forwards to.
#ifndef QUADD_FLOAT128_HPP
#define QUADD_FLOAT128_HPP

#include <string>

#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_io.h"
#include "dubla_math.h"
#include "dubla_utils.h"

namespace quadd {

class float128 {
public:
    dubla data;

    float128() : data(dubla_from_double(0.0)) {}
    float128(double d) : data(dubla_from_double(d)) {}
    float128(__m128d v) : data(v) {}

    void extract(double &hi, double &lo) const { dubla_extract(data, &hi, &lo); }

    float128 operator+(const float128 &b) const { return dubla_add(data, b.data); }
    float128 operator-(const float128 &b) const { return dubla_sub(data, b.data); }
    float128 operator*(const float128 &b) const { return dubla_mul(data, b.data); }
    float128 operator/(const float128 &b) const { return dubla_div(data, b.data); }

    float128 &operator+=(const float128 &b) { data = dubla_add(data, b.data); return *this; }
    float128 &operator-=(const float128 &b) { data = dubla_sub(data, b.data); return *this; }
    float128 &operator*=(const float128 &b) { data = dubla_mul(data, b.data); return *this; }
    float128 &operator/=(const float128 &b) { data = dubla_div(data, b.data); return *this; }

    bool operator==(const float128 &b) const { return dubla_eq(data, b.data) != 0; }
    bool operator!=(const float128 &b) const { return dubla_eq(data, b.data) == 0; }
    bool operator>(const float128 &b) const { return dubla_gt(data, b.data) != 0; }
    bool operator<(const float128 &b) const { return dubla_lt(data, b.data) != 0; }
    bool operator>=(const float128 &b) const { return dubla_ge(data, b.data) != 0; }
    bool operator<=(const float128 &b) const { return dubla_le(data, b.data) != 0; }

    float128 operator-() const { return dubla_neg(data); }
    // The decimal text of the value with 32 significant digits
    // (dubla_to_string; at most 39 characters, so the buffer never cuts it).
    std::string to_string() const {
        char buf[128];
        dubla_to_string(buf, sizeof buf, data);
        return std::string(buf);
    }
};

inline float128 exp(float128 x) { return dubla_exp(x.data); }
inline float128 log(float128 x) { return dubla_log(x.data); }
inline float128 pow(float128 base, float128 exp) { return dubla_pow(base.data, exp.data); }
inline float128 sin(float128 x) { return dubla_sin(x.data); }
inline float128 cos(float128 x) { return dubla_cos(x.data); }
inline float128 sqrt(float128 x) { return dubla_sqrt(x.data); }
inline float128 abs(float128 x) { return dubla_abs(x.data); }
inline float128 floor(float128 x) { return dubla_floor(x.data); }
inline float128 ceil(float128 x) { return dubla_ceil(x.data); }
inline float128 trunc(float128 x) { return dubla_trunc(x.data); }
inline float128 round(float128 x) { return dubla_round(x.data); }
inline float128 fmod(float128 a, float128 b) { return dubla_fmod(a.data, b.data); }
inline float128 atan(float128 x) { return dubla_atan(x.data); }
inline float128 atan2(float128 y, float128 x) { return dubla_atan2(y.data, x.data); }
inline float128 asin(float128 x) { return dubla_asin(x.data); }
inline float128 acos(float128 x) { return dubla_acos(x.data); }
inline float128 tan(float128 x) { return dubla_tan(x.data); }
inline float128 sinh(float128 x) { return dubla_sinh(x.data); }
inline float128 cosh(float128 x) { return dubla_cosh(x.data); }
inline float128 tanh(float128 x) { return dubla_tanh(x.data); }
inline bool isnan(float128 x) { return dubla_isnan(x.data) != 0; }
inline bool isinf(float128 x) { return dubla_isinf(x.data) != 0; }

// Initialised once at load time (inline variables: one object per program,
// however many translation units include this header), bit-identical to the
// raw constants of dubla_consts.h.
inline const float128 pi = _dubla_from_raw(_dubla_pi_raw);
inline const float128 e = _dubla_from_raw(_dubla_e_raw);
inline const float128 sqrt2 = _dubla_from_raw(_dubla_sqrt2_raw);
inline const float128 ln2 = _dubla_from_raw(_dubla_ln2_raw);

}  // namespace quadd

// Functions beyond the ones above (log1p, expm1, log2, ..., nextafter).
#include "float128_more.hpp"

#endif  // QUADD_FLOAT128_HPP
