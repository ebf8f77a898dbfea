// complex128.hpp - quadd::complex128, a value class over one dubla_complex,
// and its free functions: abs_sqr, abs, and the circular and hyperbolic sine,
// cosine and tangent.
//
// The operators forward to the dubla_complex_ functions; the elementary
// functions are compositions of the float128 functions and operators, one
// real function call or float128 operation per step in the order written, so
// their results are fixed bit for bit.  Nothing here checks or reports:
// special values propagate through the real functions and the kernel.
#ifndef QUADD_COMPLEX128_HPP
#define QUADD_COMPLEX128_HPP

#include <complex>
#include <string>

#include "dubla_complex.h"
#include "float128.hpp"

namespace quadd {

class complex128 {
public:
    dubla_complex data;

    // 0 + 0i, each part the binary64 0.0 with a +0.0 low part.
    complex128() : data{dubla_from_double(0.0), dubla_from_double(0.0)} {}
    // (r, +0.0) + (i, +0.0)i.
    complex128(double r, double i) : data{dubla_from_double(r), dubla_from_double(i)} {}
    // The two values as they are (plain copies, no renormalisation).
    complex128(float128 r, float128 i) : data{r.data, i.data} {}
    complex128(dubla_complex d) : data(d) {}
    // Each binary64 part becomes a value with a +0.0 low part (exact).
    complex128(const std::complex<double> &c) : data{dubla_from_double(c.real()), dubla_from_double(c.imag())} {}

    // The high part of each component: the binary64 nearest to a normalised
    // part (the low part is dropped).
    operator std::complex<double>() const {
        double rhi, rlo, ihi, ilo;
        dubla_extract(data.real, &rhi, &rlo);
        dubla_extract(data.imag, &ihi, &ilo);
        return std::complex<double>(rhi, ihi);
    }

    float128 real() const { return data.real; }
    float128 imag() const { return data.imag; }

    complex128 operator+(const complex128 &b) const { return dubla_complex_add(data, b.data); }
    complex128 operator-(const complex128 &b) const { return dubla_complex_sub(data, b.data); }
    complex128 operator*(const complex128 &b) const { return dubla_complex_mul(data, b.data); }
    complex128 operator/(const complex128 &b) const { return dubla_complex_div(data, b.data); }

    complex128 &operator+=(const complex128 &b) { data = dubla_complex_add(data, b.data); return *this; }
    complex128 &operator-=(const complex128 &b) { data = dubla_complex_sub(data, b.data); return *this; }
    complex128 &operator*=(const complex128 &b) { data = dubla_complex_mul(data, b.data); return *this; }
    complex128 &operator/=(const complex128 &b) { data = dubla_complex_div(data, b.data); return *this; }

    // "<real> + <|imag|>i" or "<real> - <|imag|>i", each part in the 32-digit
    // text of float128::to_string.  " - " only when imag() < 0 (so -0.0 and a
    // NaN imaginary part print with " + ").
    std::string to_string() const {
        const float128 im = imag();
        const char *sign = im < float128(0.0) ? " - " : " + ";
        return real().to_string() + sign + quadd::abs(im).to_string() + "i";
    }
};

// |a|^2 = re^2 + im^2 (dubla_complex_abs_sqr): overflows and underflows
// without rescaling.
inline float128 abs_sqr(const complex128 &a) { return dubla_complex_abs_sqr(a.data); }
// |a| = sqrt(|a|^2) (dubla_complex_abs): infinite once |a|^2 overflows.
inline float128 abs(const complex128 &a) { return dubla_complex_abs(a.data); }

// sin(x + yi) = sin x cosh y + (cos x sinh y) i.
inline complex128 sin(const complex128 &z) {
    float128 x = z.real(), y = z.imag();
    return complex128(sin(x) * cosh(y), cos(x) * sinh(y));
}

// cos(x + yi) = cos x cosh y + (-sin x sinh y) i; sin x is negated (exact)
// before the product.
inline complex128 cos(const complex128 &z) {
    float128 x = z.real(), y = z.imag();
    return complex128(cos(x) * cosh(y), (-sin(x)) * sinh(y));
}

// sinh(x + yi) = sinh x cos y + (cosh x sin y) i.
inline complex128 sinh(const complex128 &z) {
    float128 x = z.real(), y = z.imag();
    return complex128(sinh(x) * cos(y), cosh(x) * sin(y));
}

// cosh(x + yi) = cosh x cos y + (sinh x sin y) i.
inline complex128 cosh(const complex128 &z) {
    float128 x = z.real(), y = z.imag();
    return complex128(cosh(x) * cos(y), sinh(x) * sin(y));
}

// tan z = sin z / cos z by the complex division.  Not guarded against large
// imaginary parts: once cosh overflows, the quotient is that of the division
// of infinite parts (NaN parts).
inline complex128 tan(const complex128 &z) {
    complex128 c = cos(z);
    complex128 s = sin(z);
    return s / c;
}

// tanh z = sinh z / cosh z by the complex division; as for tan, an
// overflowing cosh of the real part gives the division of infinite parts.
inline complex128 tanh(const complex128 &z) {
    complex128 c = cosh(z);
    complex128 s = sinh(z);
    return s / c;
}

}  // namespace quadd

#endif  // QUADD_COMPLEX128_HPP
