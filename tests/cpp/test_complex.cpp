// Complex record arithmetic and quadd::complex128, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>

#include "complex128.hpp"
#include "bit_test_support.hpp"

namespace {

using namespace dubla_test;

using quadd::complex128;
using quadd::float128;


// Both parts of both components must match bit for bit.
void expect_same(const dubla_complex &got, const dubla_complex &want, const char *why) {
    EXPECT_EQ(bits(got.real), bits(want.real)) << why << ": real part";
    EXPECT_EQ(bits(got.imag), bits(want.imag)) << why << ": imaginary part";
}

dubla_complex make(double re_hi, double re_lo, double im_hi, double im_lo) {
    return {dubla_from_hi_lo(re_hi, re_lo), dubla_from_hi_lo(im_hi, im_lo)};
}

const double two_m60 = std::ldexp(1.0, -60);

TEST(ComplexRecord, ProductOfSmallIntegersIsExact) {
    // (1 + 2i)(3 + 4i) = -5 + 10i with zero low parts.
    expect_same(dubla_complex_mul(make(1, 0, 2, 0), make(3, 0, 4, 0)), make(-5, 0, 10, 0), "(1+2i)(3+4i)");
}

// Smith's division: the branch is chosen by the double-double magnitudes.
TEST(ComplexRecord, DivisionBranches) {
    struct Case {
        dubla_complex a, b;
        Bits re, im;
        const char *why;
    };
    const Case cases[] = {
        {make(-5, 0, 10, 0), make(3, 0, 4, 0), {0x3ff0000000000000, 0}, {0x4000000000000000, 0},
         "|3| < |4|: second branch, r = 0.75, den = 6.25, exact 1 + 2i"},
        {make(1, 0, 2, 0), make(4, 0, 3, 0), {0x3fd999999999999a, 0xbc7999999999999a},
         {0x3fc999999999999a, 0xbc6999999999999a}, "|4| > |3|: first branch, r = 0.75, den = 6.25, 0.4 + 0.2i"},
        {make(1, 0, 1, 0), make(1, 0, -1, 0), {0x8000000000000000, 0x8000000000000000},
         {0x3ff0000000000000, 0x8000000000000000},
         "equal magnitudes take the second branch: den = -2 gives the real part -0"},
        {make(1, 0, 2, 0), make(3, two_m60, 3, 0), {0x3fe0000000000000, 0xbbfc71c71c71c71c},
         {0x3fc5555555555555, 0x3c6571c71c71c71c},
         "|b.real| above |b.imag| in the low part only: first branch (the second rounds the real low part "
         "differently)"},
        {make(1, 0, 2, 0), make(3, 0, 3, two_m60), {0x3fe0000000000000, 0xbbec71c71c71c71c},
         {0x3fc5555555555555, 0x3c651c71c71c71c7}, "|b.real| below |b.imag| in the low part only: second branch"},
    };
    for (const Case &c : cases) {
        dubla_complex q = dubla_complex_div(c.a, c.b);
        EXPECT_EQ(bits(q.real), c.re) << c.why;
        EXPECT_EQ(bits(q.imag), c.im) << c.why;
    }
}

TEST(ComplexRecord, DivisionByZeroGivesNaNParts) {
    // Second branch with r = 0/0: every later step carries the NaN.
    for (const dubla_complex &a : {make(1, 0, 2, 0), make(0, 0, 0, 0)}) {
        dubla_complex q = dubla_complex_div(a, make(0, 0, 0, 0));
        EXPECT_TRUE(dubla_isnan(q.real));
        EXPECT_TRUE(dubla_isnan(q.imag));
    }
}

TEST(ComplexRecord, Magnitude) {
    EXPECT_EQ(bits(dubla_complex_abs_sqr(make(3, 0, 4, 0))), (Bits{0x4039000000000000, 0})) << "exactly 25";
    EXPECT_EQ(bits(dubla_complex_abs(make(3, 0, 4, 0))), (Bits{0x4014000000000000, 0})) << "exactly 5";
    // No rescaling: the squared magnitude overflows, so the magnitude does too.
    EXPECT_EQ(bits(dubla_complex_abs(make(1e200, 0, 1e200, 0))), (Bits{0x7ff0000000000000, 0}));
    // Free functions forward to the record functions.
    EXPECT_EQ(bits(quadd::abs(complex128(3.0, 4.0)).data), (Bits{0x4014000000000000, 0}));
    EXPECT_EQ(bits(quadd::abs_sqr(complex128(3.0, 4.0)).data), (Bits{0x4039000000000000, 0}));
}

TEST(Complex128, Construction) {
    const Bits pz{0, 0};
    expect_same(complex128().data, complex128(0.0, 0.0).data, "default == (0.0, 0.0)");
    EXPECT_EQ(bits(complex128().real().data), pz);
    EXPECT_EQ(bits(complex128().imag().data), pz);

    // From two float128: the pairs are copied as they are, not renormalised.
    const dubla odd = dubla_from_hi_lo(1.0, 1.0);
    complex128 f(float128(odd), float128(-2.5));
    EXPECT_EQ(bits(f.real().data), (Bits{0x3ff0000000000000, 0x3ff0000000000000}));
    EXPECT_EQ(bits(f.imag().data), (Bits{0xc004000000000000, 0}));

    // std::complex<double> in: each part with a +0.0 low part; out: the high parts.
    complex128 s = std::complex<double>(1.5, -0.0);
    EXPECT_EQ(bits(s.real().data), (Bits{0x3ff8000000000000, 0}));
    EXPECT_EQ(bits(s.imag().data), (Bits{0x8000000000000000, 0}));
    std::complex<double> back = complex128(make(1.0, two_m60, -3.0, two_m60));
    EXPECT_EQ(bits(back.real()), bits(1.0));
    EXPECT_EQ(bits(back.imag()), bits(-3.0));
}

TEST(Complex128, CompoundAssignmentMatchesBinaryOperator) {
    const complex128 a(float128(dubla_from_hi_lo(1.25, two_m60)), float128(-0.1));
    const complex128 b(0.3, 2.7);
    complex128 c = a;
    expect_same((c += b).data, (a + b).data, "+=");
    c = a;
    expect_same((c -= b).data, (a - b).data, "-=");
    c = a;
    expect_same((c *= b).data, (a * b).data, "*=");
    c = a;
    expect_same((c /= b).data, (a / b).data, "/=");
    // The compound form returns the object itself.
    EXPECT_EQ(&(c += b), &c);
}

TEST(Complex128, TangentsAreQuotientsOfTheirParts) {
    const complex128 zs[] = {
        complex128(0.5, 0.25),
        complex128(-2.0, 1.5),
        complex128(float128(dubla_from_hi_lo(1.0, two_m60)), float128(-3.0)),
        complex128(30.0, -0.125),  // large real part: tanh near 1
    };
    for (const complex128 &z : zs) {
        expect_same(quadd::tan(z).data, (quadd::sin(z) / quadd::cos(z)).data, "tan = sin / cos");
        expect_same(quadd::tanh(z).data, (quadd::sinh(z) / quadd::cosh(z)).data, "tanh = sinh / cosh");
    }
}

TEST(Complex128, RealArgumentsReduceToRealFunctions) {
    // With y = 0: cosh 0 = 1 and cos 0 = 1 exactly, so the real parts are the
    // real functions of x.
    const float128 x = float128(0.7);
    const complex128 z(x, float128(0.0));
    EXPECT_EQ(bits(quadd::sin(z).real().data), bits(quadd::sin(x).data));
    EXPECT_EQ(bits(quadd::cos(z).real().data), bits(quadd::cos(x).data));
    EXPECT_EQ(bits(quadd::sinh(z).real().data), bits(quadd::sinh(x).data));
    EXPECT_EQ(bits(quadd::cosh(z).real().data), bits(quadd::cosh(x).data));
}

TEST(Complex128, Text) {
    struct Case {
        complex128 z;
        const char *text;
        const char *why;
    };
    const Case cases[] = {
        {complex128(1.0, -2.0), "1.0000000000000000000000000000000 - 2.0000000000000000000000000000000i",
         "negative imaginary part: sign, then its magnitude"},
        {complex128(-0.5, 3.0), "-0.5000000000000000000000000000000 + 3.0000000000000000000000000000000i",
         "the real part keeps its own sign"},
        {complex128(1.0, -0.0), "1.0000000000000000000000000000000 + 0.0000000000000000000000000000000i",
         "-0 is not below zero"},
        {complex128(2.5, 0.0), "2.5000000000000000000000000000000 + 0.0000000000000000000000000000000i", "zero"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.z.to_string(), c.text) << c.why;
    // Zero high part and negative low part: below zero, so " - ".
    const float128 below(dubla_from_hi_lo(0.0, -1e-300));
    EXPECT_NE(complex128(float128(1.0), below).to_string().find(" - "), std::string::npos);
    // A NaN imaginary part is not below zero.
    EXPECT_NE(complex128(float128(1.0), float128(NAN)).to_string().find(" + "), std::string::npos);
}

TEST(Complex128, OverflowingCoshGivesNaNQuotient) {
    // cos(1 + 800i) has infinite parts; their quotient is NaN (no special path).
    const complex128 t = quadd::tan(complex128(1.0, 800.0));
    EXPECT_TRUE(quadd::isnan(t.real()));
    EXPECT_TRUE(quadd::isnan(t.imag()));
}

}  // namespace
