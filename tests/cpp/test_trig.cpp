// Sine, cosine, tangent and the inverse trigonometric functions, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "float128.hpp"
#include "bit_test_support.hpp"

namespace {

using namespace dubla_test;

// Tests dubla_sin, dubla_cos, dubla_sincos, dubla_tan and the inverse functions against exact bit
// patterns of both result parts. The inputs are built from the library's raw pi and pi/2
// constants, so the reduction rows land exactly on multiples of pi/2. Separate tests cover special
// values, quadrant selection for k from -3 to 4, halfway reductions, the 9e18 large-argument
// threshold and non-normalised inputs; the last tests send a few rows through the quadd float128
// wrappers. hi_of returns just the high part of a result, for checks on a bound, a NaN or the
// scaled argument.
double hi_of(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    return hi;
}

// HUGE_VAL is positive infinity for double.
const double inf = HUGE_VAL;
// A quiet NaN with a positive sign, the same bits as the high part of NAN_BITS.
const double nan_d = from_bits(0x7FF8000000000000u);
// These are the library's own raw double-double constants, so multiples built from them match the
// values the table rows expect.
const dubla pi = _dubla_from_raw(_dubla_pi_raw);
const dubla half_pi = _dubla_from_raw(_dubla_pi_over_2_raw);
// The low part of NAN_BITS is zero, so a NaN result is expected as (NaN, +0).
const Bits NAN_BITS{0x7FF8000000000000u, 0};  // NaN made by a special-value test
// Named expected bit patterns shared by the tables below.
const Bits PI{0x400921fb54442d18u, 0x3ca1a62633145c07u};
const Bits MINUS_PI{0xc00921fb54442d18u, 0xbca1a62633145c07u};
const Bits HALF_PI{0x3ff921fb54442d18u, 0x3c91a62633145c07u};
const Bits MINUS_HALF_PI{0xbff921fb54442d18u, 0xbc91a62633145c07u};
const Bits ZERO{0, 0};
// NEG_ZERO is -0 in both parts, which sin(pi) must give exactly.
const Bits NEG_ZERO{0x8000000000000000u, 0x8000000000000000u};
const Bits ONE{0x3ff0000000000000u, 0};

// k * (pi/2) built exactly as the reduction builds it, so that r is exactly zero.
dubla multiple_of_half_pi(double k) { return dubla_mul(dubla_from_double(k), half_pi); }

// --------------------------------------------------------------------------
// Sine and cosine
// --------------------------------------------------------------------------

TEST(SinCos, ExactCases) {
    struct Case {
        dubla x;
        Bits sin, cos;
        const char *why;
    };
    // Each reduction row has r = 0, so sin_r and cos_r are 0 and 1, and the quadrant picks and
    // negates them. For pi, k = 2 gives (-0, -1), and k = -1 behaves like quadrant 3.
    const Case cases[] = {
        {dd(0.0), ZERO, ONE, "zero runs the general path"},
        {dd(-0.0), ZERO, ONE, "the sign of a zero argument is not kept"},
        {dd(-0.0, -0.0), ZERO, ONE, "both parts negative zero"},
        {pi, NEG_ZERO, {0xbff0000000000000u, 0x8000000000000000u}, "k = 2, r = 0: quadrant 2 negates both"},
        {half_pi, ONE, NEG_ZERO, "k = 1: sin is cos_r, cos is -sin_r"},
        {multiple_of_half_pi(3), {0xbff0000000000000u, 0x8000000000000000u}, ZERO, "k = 3: quadrant 3"},
        {multiple_of_half_pi(4), ZERO, ONE, "k = 4: quadrant 0 again"},
        {dubla_neg(half_pi), {0xbff0000000000000u, 0x8000000000000000u}, ZERO, "k = -1 selects quadrant 3"},
        {multiple_of_half_pi(-2), NEG_ZERO, {0xbff0000000000000u, 0x8000000000000000u}, "k = -2: quadrant 2"},
        {multiple_of_half_pi(-3), ONE, NEG_ZERO, "k = -3 selects quadrant 1"},
        {dd(nan_d), NAN_BITS, NAN_BITS, "NaN"},
        {dd(inf), NAN_BITS, NAN_BITS, "+inf"},
        {dd(-inf), NAN_BITS, NAN_BITS, "-inf"},
        {dd(-nan_d, 1.0), NAN_BITS, NAN_BITS, "only the high part is tested; the NaN made is positive"},
    };
    // Each row checks the combined dubla_sincos and the separate sin and cos, which must agree bit
    // for bit.
    for (const Case &c : cases) {
        dubla s, co;
        dubla_sincos(c.x, &s, &co);
        EXPECT_EQ(bits(s), c.sin) << c.why << " (sincos)";
        EXPECT_EQ(bits(co), c.cos) << c.why << " (sincos)";
        EXPECT_EQ(bits(dubla_sin(c.x)), c.sin) << c.why;
        EXPECT_EQ(bits(dubla_cos(c.x)), c.cos) << c.why;
    }
}

// x*2/pi has a high part exactly halfway between two integers: k is the one
// farther from zero (C round, not round-half-even).  The expected bits are those
// of the reduction with that k; the other k gives different low bits.
TEST(SinCos, HalfwayReductionRoundsAwayFromZero) {
    struct Case {
        double x;
        Bits sin, cos;
        const char *why;
    };
    const Case cases[] = {
        {0x1.921fb54442d18p-1, {0x3fe6a09e667f3bccu, 0x3c87a7fb8d4bd43fu}, {0x3fe6a09e667f3bcdu, 0xbc7ec4c7696139d6u},
         "x*2/pi rounds to hi 0.5: k = 1"},
        {0x1.f6a7a2955385ep+1, {0xbfe6a09e667f3bccu, 0x3c8a4345eebb496cu}, {0xbfe6a09e667f3bceu, 0x3c8d772238a97f41u},
         "hi 2.5: k = 3, not 2"},
        {-0x1.f6a7a2955385ep+1, {0x3fe6a09e667f3bccu, 0xbc8a4345eebb496cu}, {0xbfe6a09e667f3bceu, 0x3c8d772238a97f41u},
         "hi -2.5: k = -3, quadrant 1"},
    };
    // The raw 2/pi constant, used below to check that each x scales to a high part exactly halfway
    // between two integers.
    const dubla two_over_pi = _dubla_from_raw(_dubla_two_over_pi_raw);
    for (const Case &c : cases) {
        double scaled = hi_of(dubla_mul(dd(c.x), two_over_pi));
        // ASSERT stops the test when an argument is not halfway, since such a row would not test
        // the tie; for example, a high part of 2.5 gives 2.5 - floor(2.5) = 0.5.
        ASSERT_EQ(scaled - std::floor(scaled), 0.5) << c.why << ": not a halfway argument";
        EXPECT_EQ(bits(dubla_sin(dd(c.x))), c.sin) << c.why;
        EXPECT_EQ(bits(dubla_cos(dd(c.x))), c.cos) << c.why;
    }
}

// |hi| = 9e18 is still reduced in double-double with its low part; the next
// binary64 above it is first reduced by binary64 fmod with 2*hi(pi), low part dropped.
TEST(SinCos, LargeArgumentThreshold) {
    const double limit = 9e18;
    // Pins the exact binary64 that 9e18 parses to, so the boundary is this bit pattern.
    ASSERT_EQ(bits(limit), 0x43DF399B1438A100u);
    // The next binary64 above the limit, the first argument past the threshold.
    const double above = std::nextafter(limit, inf);
    // 2 * hi(pi) as a binary64, the modulus of the binary64 fmod step.
    const double two_pi = 6.283185307179586;

    for (double sign : {1.0, -1.0}) {
        // At the threshold the low part matters and the result is a sine.
        dubla a = dubla_sin(dd(sign * limit)), b = dubla_sin(dd(sign * limit, sign * 256.0));
        EXPECT_NE(bits(a), bits(b)) << "the low part is used at 9e18";
        EXPECT_LE(std::fabs(hi_of(a)), 1.0);
        EXPECT_LE(std::fabs(hi_of(b)), 1.0);

        // std::fmod keeps the dividend's sign, so for negative x the remainder is moved into [0,
        // 2pi) before sin and cos of it are taken as the expected bits.
        double reduced = std::fmod(sign * above, two_pi);
        if (reduced < 0.0) reduced += two_pi;
        // A zero lo and a large lo must give the same bits, since the low part is dropped above
        // the threshold.
        for (double lo : {0.0, sign * 300.0}) {
            dubla x = dd(sign * above, lo);
            EXPECT_EQ(bits(dubla_sin(x)), bits(dubla_sin(dd(reduced)))) << "sin above 9e18, lo " << lo;
            EXPECT_EQ(bits(dubla_cos(x)), bits(dubla_cos(dd(reduced)))) << "cos above 9e18, lo " << lo;
        }
    }
    // One reduction by pi/2 alone would leave r in the hundreds here.
    EXPECT_EQ(bits(dubla_sin(dd(limit))), (Bits{0xbfded9369664c450u, 0xbc79f369b7aa60a9u})) << "sin 9e18";
}

// Beyond 2^53 * pi/2 the first reduction cannot find k exactly; the results
// stay sines and cosines (|s|, |c| <= 1 and s^2 + c^2 close to 1).
TEST(SinCos, ReductionStaysBoundedBelowThreshold) {
    // Values between about 2^53 * pi/2, roughly 1.4e16, and the 9e18 limit, with both signs.
    const double xs[] = {1.5e16, 2.8e16, 1e17, 7.3e17, 4.1e18, -8.99e18, 9e18};
    for (double x : xs) {
        dubla s, c;
        dubla_sincos(dd(x), &s, &c);
        double sh = hi_of(s), ch = hi_of(c);
        EXPECT_LE(std::fabs(sh), 1.0) << x;
        EXPECT_LE(std::fabs(ch), 1.0) << x;
        // s^2 + c^2 within 1e-15 of 1 shows that s and c are a sine and cosine of one angle,
        // though not necessarily of the exact argument.
        EXPECT_NEAR(sh * sh + ch * ch, 1.0, 1e-15) << x;
    }
}

// Non-normalised arguments may give any value, but no undefined behaviour:
// k_double can be huge or NaN here and the quadrant is taken by fmod.
TEST(SinCos, NonNormalisedArgumentsAreDefined) {
    // Low parts far larger than the high part, or NaN, make these pairs non-normalised.
    const dubla xs[] = {dd(0.0, 1e300), dd(1.0, 1e30), dd(1.0, -1e300), dd(1.0, nan_d), dd(1e18, 1e300)};
    for (dubla x : xs) {
        dubla s, c;
        dubla_sincos(x, &s, &c);
        // This only checks that the two outputs are not both infinite; any finite or NaN value
        // passes.
        EXPECT_FALSE(std::isinf(hi_of(s)) && std::isinf(hi_of(c)));
    }
}

// At odd multiples of pi/2 the cosine is exactly a signed zero, so tan divides by it and gets
// -inf; for example, half_pi has sin 1 and cos -0.
TEST(Tan, ExactCases) {
    struct Case {
        dubla x;
        Bits tan;
        const char *why;
    };
    const Case cases[] = {
        {dd(0.0), ZERO, "tan 0"},
        {dd(-0.0), ZERO, "tan(-0) is +0"},
        {half_pi, {0xfff0000000000000u, 0}, "1 / (-0): the cosine output is -sin_r"},
        {dubla_neg(half_pi), {0xfff0000000000000u, 0}, "(-1) / (+0): quadrant 3"},
        {multiple_of_half_pi(-3), {0xfff0000000000000u, 0}, "1 / (-0) again"},
    };
    for (const Case &c : cases) EXPECT_EQ(bits(dubla_tan(c.x)), c.tan) << c.why;
    // For NaN and the two infinities only a NaN high part is required; the low part is not pinned.
    for (double x : {nan_d, inf, -inf}) EXPECT_TRUE(std::isnan(hi_of(dubla_tan(dd(x))))) << x;
}

// --------------------------------------------------------------------------
// Inverse functions
// --------------------------------------------------------------------------

TEST(InverseTrig, SpecialValues) {
    using fn = dubla (*)(dubla);
    struct Case {
        fn f;
        const char *name;
        dubla x;
        Bits want;
        const char *why;
    };
    // Arguments within 1e-300 of ±1 test domain checks that read the low part: (1, 1e-300) lies
    // above 1 and gives NaN, though its high part is exactly 1.
    const Case cases[] = {
        {dubla_atan, "atan", dd(inf), HALF_PI, "the pi/2 constant itself"},
        {dubla_atan, "atan", dd(-inf), MINUS_HALF_PI, "its negation"},
        {dubla_atan, "atan", dd(nan_d), NAN_BITS, "NaN"},
        {dubla_atan, "atan", dd(-0.0), ZERO, "sign of zero not kept"},
        {dubla_atan, "atan", dd(1.0), {0x3fe921fb54442d18u, 0x3c81a62633145c07u}, "pi/4 through the near-zero path"},
        {dubla_asin, "asin", dd(-0.0), ZERO, "sign of zero not kept"},
        {dubla_asin, "asin", dd(1.0), HALF_PI, "pi * 0.5"},
        {dubla_asin, "asin", dd(-1.0), MINUS_HALF_PI, "pi * -0.5"},
        {dubla_asin, "asin", dd(1.0, 1e-300), NAN_BITS, "just above 1 through the low part"},
        {dubla_asin, "asin", dd(-1.0, -1e-300), NAN_BITS, "just below -1 through the low part"},
        {dubla_asin, "asin", dd(1.0000000000000002), NAN_BITS, "next binary64 above 1"},
        {dubla_asin, "asin", dd(1.0, -1e-300), HALF_PI, "just below 1: pi/2 to double-double precision"},
        {dubla_asin, "asin", dd(-1.0, 1e-300), MINUS_HALF_PI, "just above -1"},
        {dubla_asin, "asin", dd(inf), NAN_BITS, "+inf"},
        {dubla_asin, "asin", dd(nan_d), NAN_BITS, "NaN"},
        {dubla_acos, "acos", dd(1.0), ZERO, "(+0, +0)"},
        {dubla_acos, "acos", dd(-1.0), PI, "the pi constant"},
        {dubla_acos, "acos", dd(0.0), HALF_PI, "pi * 0.5"},
        {dubla_acos, "acos", dd(-0.0, -0.0), HALF_PI, "either sign of zero"},
        {dubla_acos, "acos", dd(1.0, 1e-300), NAN_BITS, "just above 1"},
        {dubla_acos, "acos", dd(-1.0000000000000002), NAN_BITS, "next binary64 below -1"},
        {dubla_acos, "acos", dd(1.0, -1e-300), {0x20d284603e866142u, 0x9d7fbfaa5af963c8u}, "sqrt(2e-300)"},
        {dubla_acos, "acos", dd(-1.0, 1e-300), PI, "pi minus 1.4e-150 rounds to the pi constant"},
        {dubla_acos, "acos", dd(-inf), NAN_BITS, "-inf"},
    };
    // One table covers three functions, so the function name is printed with each reason.
    for (const Case &c : cases) EXPECT_EQ(bits(c.f(c.x)), c.want) << c.name << ": " << c.why;
}

// Expected values follow the rows' reasons. For x < 0, pi is added or subtracted, so +inf over -2
// goes from -pi/2 to pi/2, and -0 over -1 still gives +pi.
TEST(InverseTrig, Atan2SpecialValues) {
    struct Case {
        dubla y, x;
        Bits want;
        const char *why;
    };
    const Case cases[] = {
        {dd(0.0), dd(-0.0), PI, "+0 over -0"},
        {dd(-0.0), dd(-0.0), MINUS_PI, "-0 over -0"},
        {dd(0.0), dd(0.0), ZERO, "+0 over +0"},
        {dd(-0.0), dd(0.0), {0x8000000000000000u, 0}, "-0 over +0: low part +0"},
        {dd(-0.0, -0.0), dd(-0.0, -0.0), MINUS_PI, "only the high parts' signs count"},
        {dd(1.0), dd(0.0), HALF_PI, "y > 0 on the axis"},
        {dd(-1.0), dd(-0.0), MINUS_HALF_PI, "y < 0 on the axis"},
        {dd(0.0), dd(-1.0), PI, "+0 with x < 0"},
        {dd(-0.0), dd(-1.0), PI, "-0 with x < 0 is also +pi: only yhi < 0 subtracts"},
        {dd(-0.0), dd(1.0), ZERO, "-0 with x > 0: atan of -0 is +0"},
        {dd(1.0), dd(inf), ZERO, "finite over +inf"},
        {dd(1.0), dd(-inf), PI, "finite over -inf, y > 0"},
        {dd(-1.0), dd(-inf), MINUS_PI, "finite over -inf, y < 0"},
        {dd(inf), dd(inf), NAN_BITS, "inf over inf"},
        {dd(inf), dd(0.0), HALF_PI, "inf on the axis"},
        {dd(-inf), dd(-0.0), MINUS_HALF_PI, "-inf on the axis"},
        {dd(inf), dd(-2.0), HALF_PI, "+inf over a negative x: pi/2 after adding pi"},
        {dd(-inf), dd(-2.0), MINUS_HALF_PI, "-inf over a negative x"},
        {dd(inf), dd(2.0), HALF_PI, "+inf over a positive x"},
        {dd(nan_d), dd(1.0), NAN_BITS, "NaN ordinate"},
        {dd(1.0), dd(nan_d), NAN_BITS, "NaN abscissa"},
    };
    // The reason string labels each failing row.
    for (const Case &c : cases) EXPECT_EQ(bits(dubla_atan2(c.y, c.x)), c.want) << c.why;
}

// The quadd wrappers forward their data members, atan2 with y first.
TEST(InverseTrig, Float128Wrappers) {
    using quadd::float128;
    // y is the first argument: atan2(1, 0) is pi/2, not 0.
    EXPECT_EQ(bits(quadd::atan2(float128(1.0), float128(0.0)).data), HALF_PI);
    EXPECT_EQ(bits(quadd::atan2(float128(0.0), float128(-1.0)).data), PI);
    // Must give the same bits as the pi row of SinCos.ExactCases, -0 in both parts.
    EXPECT_EQ(bits(quadd::sin(quadd::pi).data), NEG_ZERO);
    EXPECT_EQ(bits(quadd::cos(quadd::pi).data), (Bits{0xbff0000000000000u, 0x8000000000000000u}));
    // The float128 is built from the raw half_pi, so tan reaches the 1 / (-0) case and gives -inf.
    EXPECT_EQ(bits(quadd::tan(float128(half_pi)).data), (Bits{0xfff0000000000000u, 0}));
    EXPECT_EQ(bits(quadd::asin(float128(-1.0)).data), MINUS_HALF_PI);
    EXPECT_EQ(bits(quadd::acos(float128(-1.0)).data), PI);
    EXPECT_EQ(bits(quadd::atan(float128(-inf)).data), MINUS_HALF_PI);
}

}  // namespace
