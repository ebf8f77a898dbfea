// exp, log, pow, sinh, cosh, tanh: special values, thresholds and their
// neighbours, bit for bit wherever the result is fixed.  Accuracy on random
// arguments is measured against mpmath in tests/accuracy.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_math.h"
#include "float128.hpp"
#include "bit_test_support.hpp"

namespace {

using namespace dubla_test;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kExpOverflow = 709.782712893384;
constexpr double kExpUnderflow = -745.1332191019411;

double next_up(double x) { return std::nextafter(x, kInf); }
double next_down(double x) { return std::nextafter(x, -kInf); }

using Unary = dubla (*)(dubla);

struct UnaryCase {
    Unary fn;
    const char *name;
    Pair in, want;
    const char *why;
};

void RunTable(const UnaryCase *begin, const UnaryCase *end) {
    for (const UnaryCase *c = begin; c != end; ++c)
        EXPECT_TRUE(SameBits(c->fn(dd(c->in.hi, c->in.lo)), c->want))
            << c->name << show(c->in) << ": " << c->why;
}

// ---------------------------------------------------------------------------
// Exponential
// ---------------------------------------------------------------------------

const UnaryCase kExpCases[] = {
    {dubla_exp, "exp", {0.0, 0.0}, {1.0, 0.0}, "e^0 is exact"},
    {dubla_exp, "exp", {-0.0, 0.0}, {1.0, 0.0}, "e^-0 is exact"},
    {dubla_exp, "exp", {kQuietNan, 0.0}, {kQuietNan, 0.0}, "NaN"},
    {dubla_exp, "exp", {from_bits(UINT64_C(0xFFF0000000000001)), 7.0}, {kQuietNan, 0.0}, "any NaN gives the quiet NaN"},
    {dubla_exp, "exp", {kInf, 0.0}, {kInf, 0.0}, "+inf"},
    {dubla_exp, "exp", {-kInf, 0.0}, {0.0, 0.0}, "-inf"},
    {dubla_exp, "exp", {1e-320, 0.0}, {1.0, 1e-320}, "tiny argument lands in the low part"},
    {dubla_exp, "exp", {next_up(kExpOverflow), 0.0}, {kInf, 0.0}, "one ulp above the overflow threshold"},
    {dubla_exp, "exp", {1000.0, 0.0}, {kInf, 0.0}, "far above"},
    {dubla_exp, "exp", {next_down(kExpUnderflow), 0.0}, {0.0, 0.0}, "one ulp below the underflow threshold"},
    {dubla_exp, "exp", {-1000.0, 0.0}, {0.0, 0.0}, "far below"},
};

TEST(Exp, SpecialValuesAndThresholds) { RunTable(std::begin(kExpCases), std::end(kExpCases)); }

TEST(Exp, ThresholdsThemselvesGoOn) {
    // Exactly at the overflow threshold: finite, just below the largest binary64.
    Pair at = parts(dubla_exp(dd(kExpOverflow)));
    EXPECT_TRUE(std::isfinite(at.hi) && std::isfinite(at.lo));
    EXPECT_GT(at.hi, 0x1.fffffffffp+1023);
    // A positive low part pushes the scaled high part over: (+inf, finite).
    Pair over = parts(dubla_exp(dd(kExpOverflow, 1e-13)));
    EXPECT_EQ(over.hi, kInf);
    EXPECT_TRUE(std::isfinite(over.lo));
    // Exactly at the underflow threshold: the smallest subnormal.
    Pair under = parts(dubla_exp(dd(kExpUnderflow)));
    EXPECT_EQ(bits(under.hi), UINT64_C(1));
    EXPECT_EQ(under.lo, 0.0);
}

TEST(Exp, OneHasTheHighPartOfE) {
    Pair p = parts(dubla_exp(dd(1.0)));
    EXPECT_EQ(bits(p.hi), bits(_dubla_e_raw[0]));
    EXPECT_LE(std::fabs(p.lo - _dubla_e_raw[1]), 0x1p-102);
}

// e^x evaluated with a chosen reduction: k = 16m + i.  Lets the tests tell
// which k the function picked without reading its internals.
dubla exp_with_k(dubla x, double k, int m, int i) {
    const dubla one = dubla_from_double(1.0);
    dubla r = dubla_sub(x, dubla_mul(dubla_from_double(k), _dubla_from_raw(_dubla_ln2_16_raw)));
    dubla s = _dubla_from_raw(_dubla_exp_coefs_n16[10]);
    for (int j = 9; j >= 0; --j) s = dubla_add(dubla_mul(s, r), _dubla_from_raw(_dubla_exp_coefs_n16[j]));
    dubla er = dubla_add(dubla_mul(dubla_add(dubla_mul(s, r), one), r), one);
    Pair res = parts(dubla_mul(_dubla_from_raw(_dubla_exp_table[i]), er));
    return dd(std::ldexp(res.hi, m), std::ldexp(res.lo, m));
}

TEST(Exp, ReductionIndex) {
    // hi * 16/ln2 is exactly 0.5 and -39.5 here: round() takes k away from
    // zero (1 and -40; rounding half to even would give 0 and -40, half up
    // 1 and -39).  The other choice of k gives different bits at both points.
    const double half = 0x1.62e42fefa39efp-6, minus_39_5 = -0x1.b611ab2bcdf84p+0;
    ASSERT_EQ(half * 23.083120654223414, 0.5);
    ASSERT_EQ(minus_39_5 * 23.083120654223414, -39.5);
    EXPECT_TRUE(SameBits(dubla_exp(dd(half)), exp_with_k(dd(half), 1, 0, 1)));
    EXPECT_FALSE(SameBits(dubla_exp(dd(half)), exp_with_k(dd(half), 0, 0, 0)));
    EXPECT_TRUE(SameBits(dubla_exp(dd(minus_39_5)), exp_with_k(dd(minus_39_5), -40, -3, 8)));
    EXPECT_FALSE(SameBits(dubla_exp(dd(minus_39_5)), exp_with_k(dd(minus_39_5), -39, -3, 9)));
    // Negative k: -23 = 16 * (-2) + 9 (floor division, index in [0, 15]).
    EXPECT_TRUE(SameBits(dubla_exp(dd(-1.0)), exp_with_k(dd(-1.0), -23, -2, 9)));
    // Only hi chooses k: a negative low part, which puts x below the tie, does not move it.
    EXPECT_TRUE(SameBits(dubla_exp(dd(half, -1e-20)), exp_with_k(dd(half, -1e-20), 1, 0, 1)));
    // The extreme indices: k = -17200 (m = -1075) at the underflow end, k = 16384 (m = 1024) at the top.
    EXPECT_TRUE(SameBits(dubla_exp(dd(kExpUnderflow)), exp_with_k(dd(kExpUnderflow), -17200, -1075, 0)));
    EXPECT_TRUE(SameBits(dubla_exp(dd(kExpOverflow)), exp_with_k(dd(kExpOverflow), 16384, 1024, 0)));
}

// ---------------------------------------------------------------------------
// Logarithm
// ---------------------------------------------------------------------------

const UnaryCase kLogCases[] = {
    {dubla_log, "log", {1.0, 0.0}, {0.0, 0.0}, "log 1 is exactly +0"},
    {dubla_log, "log", {0.0, 0.0}, {-kInf, 0.0}, "pole"},
    {dubla_log, "log", {-0.0, -0.0}, {-kInf, 0.0}, "pole, negative zero"},
    {dubla_log, "log", {-1.0, 0.0}, {kQuietNan, 0.0}, "negative"},
    {dubla_log, "log", {0.0, -1e-300}, {kQuietNan, 0.0}, "zero hi, negative lo is negative"},
    {dubla_log, "log", {kInf, 0.0}, {kInf, 0.0}, "+inf"},
    {dubla_log, "log", {-kInf, 0.0}, {kQuietNan, 0.0}, "-inf"},
    {dubla_log, "log", {kQuietNan, 0.0}, {kQuietNan, 0.0}, "NaN"},
    {dubla_log, "log", {from_bits(UINT64_C(0xFFF8000000000001)), 1.0}, {kQuietNan, 0.0}, "any NaN gives the quiet NaN"},
    // Passes every special case, starts from log(0) = -inf, corrects by 2 twice.
    {dubla_log, "log", {0.0, 1e-300}, {-kInf, 0.0}, "zero hi with positive lo"},
};

TEST(Log, SpecialValues) { RunTable(std::begin(kLogCases), std::end(kLogCases)); }

TEST(Log, AboveHalfTheRangeIsTheBinary64Log) {
    // x + e^y overflows, the correction is zero: log of hi with a zero low part.
    for (double x : {1e308, 0x1.0000000000001p+1023, 1.7976931348623157e308}) {
        Pair p = parts(dubla_log(dd(x)));
        EXPECT_EQ(bits(p.hi), bits(std::log(x))) << x;
        EXPECT_EQ(p.lo, 0.0) << x;
    }
}

TEST(Log, ExpOfLogTwoIsLn2) {
    // One correction only (about 1e-17), and the result is ln 2 to ~32 digits.
    Pair p = parts(dubla_log(dd(2.0)));
    EXPECT_EQ(bits(p.hi), bits(_dubla_ln2_raw[0]));
    EXPECT_LE(std::fabs(p.lo - _dubla_ln2_raw[1]), 0x1p-104);
}

// ---------------------------------------------------------------------------
// Power
// ---------------------------------------------------------------------------

struct PowCase {
    Pair base, exp, want;
    const char *why;
};

const double kTwo53m1 = 9007199254740991.0;  // largest odd integer below 2^53

const PowCase kPowCases[] = {
    // Zero exponent wins over everything.
    {{kQuietNan, 0.0}, {0.0, 0.0}, {1.0, 0.0}, "NaN^0"},
    {{0.0, 0.0}, {0.0, 0.0}, {1.0, 0.0}, "0^0"},
    {{-kInf, 0.0}, {-0.0, -0.0}, {1.0, 0.0}, "-inf^-0"},
    // Exact results through exp(exp * log base).
    {{2.0, 0.0}, {10.0, 0.0}, {1024.0, 0.0}, "2^10"},
    {{-2.0, 0.0}, {3.0, 0.0}, {-8.0, -0.0}, "odd integer: both parts flip"},
    {{-2.0, 0.0}, {2.0, 0.0}, {4.0, 0.0}, "even integer"},
    // Negative base, integer test.
    {{-2.0, 0.0}, {0.5, 0.0}, {kQuietNan, 0.0}, "not an integer"},
    {{-2.0, 0.0}, {3.0, 1e-20}, {kQuietNan, 0.0}, "non-zero low part never counts as integer"},
    {{-2.0, 0.0}, {1e19, 0.0}, {kQuietNan, 0.0}, "above 9e18"},
    {{-1.0, 0.0}, {9e18, 0.0}, {1.0, 0.0}, "exactly 9e18 is an (even) integer"},
    {{-1.0, 0.0}, {next_up(9e18), 0.0}, {kQuietNan, 0.0}, "one ulp above 9e18"},
    {{-1.0, 0.0}, {-9e18, 0.0}, {1.0, 0.0}, "-9e18"},
    {{-1.0, 0.0}, {kTwo53m1, 0.0}, {-1.0, -0.0}, "large odd integer"},
    {{-1.0, 0.0}, {-kTwo53m1, 0.0}, {-1.0, -0.0}, "large negative odd integer"},
    // Not normalised: (0, -1) counts as negative (integer path), but its
    // logarithm starts from log(0) = -inf, so the result is e^-inf.
    {{0.0, -1.0}, {2.0, 0.0}, {0.0, 0.0}, "zero hi with negative lo is a negative base"},
    {{0.0, -1.0}, {0.5, 0.0}, {kQuietNan, 0.0}, "... and needs an integer exponent"},
    {{-2.0, 0.0}, {kQuietNan, 0.0}, {kQuietNan, 0.0}, "NaN exponent is not an integer"},
    {{-2.0, 0.0}, {kInf, 0.0}, {kQuietNan, 0.0}, "infinite exponent is not an integer"},
    // Zero base.
    {{0.0, 0.0}, {3.0, 0.0}, {0.0, 0.0}, "+0^3"},
    {{-0.0, 0.0}, {3.0, 0.0}, {-0.0, -0.0}, "-0^odd: both parts negative"},
    {{-0.0, 0.0}, {-3.0, 0.0}, {-kInf, 0.0}, "-0^-odd"},
    {{-0.0, 0.0}, {2.0, 0.0}, {0.0, 0.0}, "-0^even"},
    {{-0.0, 0.0}, {-2.0, 0.0}, {kInf, 0.0}, "-0^-even"},
    {{0.0, 0.0}, {-1.0, 0.0}, {kInf, 0.0}, "+0^-1"},
    {{0.0, 0.0}, {0.5, 0.0}, {0.0, 0.0}, "+0^0.5"},
    {{0.0, 0.0}, {-0.5, 0.0}, {kInf, 0.0}, "+0^-0.5"},
    {{0.0, -0.0}, {3.0, 0.0}, {0.0, 0.0}, "only the sign of the high part counts"},
    {{-0.0, 0.0}, {3.0, 1e-20}, {0.0, 0.0}, "non-integer (low part): not odd"},
    {{-0.0, 0.0}, {kTwo53m1, 0.0}, {-0.0, -0.0}, "large odd integer"},
    {{-0.0, 0.0}, {kQuietNan, 0.0}, {0.0, 0.0}, "NaN exponent does not compare below zero"},
    {{-0.0, 0.0}, {-kInf, 0.0}, {kInf, 0.0}, "-inf exponent"},
    // Infinite base.
    {{kInf, 0.0}, {2.0, 0.0}, {kInf, 0.0}, "+inf^2"},
    {{kInf, 0.0}, {-2.0, 0.0}, {0.0, 0.0}, "+inf^-2"},
    {{-kInf, 0.0}, {3.0, 0.0}, {-kInf, -0.0}, "-inf^3"},
    {{-kInf, 0.0}, {2.0, 0.0}, {kInf, 0.0}, "-inf^2"},
    {{-kInf, 0.0}, {-3.0, 0.0}, {-0.0, -0.0}, "-inf^-3"},
    // NaN.
    {{kQuietNan, 0.0}, {1.0, 0.0}, {kQuietNan, 0.0}, "NaN base"},
    {{1.0, 0.0}, {kQuietNan, 0.0}, {kQuietNan, 0.0}, "NaN exponent"},
    // Overflow and underflow through the exponential.
    {{10.0, 0.0}, {400.0, 0.0}, {kInf, 0.0}, "overflow"},
    {{10.0, 0.0}, {-400.0, 0.0}, {0.0, 0.0}, "underflow"},
    {{10.0, 0.0}, {1e301, 0.0}, {kInf, 0.0}, "product above the splitting guard"},
    {{10.0, 0.0}, {-1e301, 0.0}, {0.0, 0.0}, "product above the splitting guard, negative"},
    {{-10.0, 0.0}, {401.0, 0.0}, {-kInf, -0.0}, "odd overflow keeps the sign"},
};

TEST(Pow, Table) {
    for (const auto &c : kPowCases) {
        dubla got = dubla_pow(dd(c.base.hi, c.base.lo), dd(c.exp.hi, c.exp.lo));
        EXPECT_TRUE(SameBits(got, c.want)) << "pow" << show(c.base) << show(c.exp) << ": " << c.why;
    }
}

TEST(Pow, NegativeBaseIsTheNegatedPositivePower) {
    // No other path: (-x)^n is -(x^n) bit for bit for odd n, x^n for even n.
    for (double x : {1.5, 3.0, 0.1, 7.25}) {
        for (double n : {-7.0, -2.0, 1.0, 2.0, 5.0, 31.0}) {
            dubla pos = dubla_pow(dd(x), dd(n)), neg = dubla_pow(dd(-x), dd(n));
            bool odd = std::fmod(n, 2.0) != 0.0;
            EXPECT_TRUE(SameBits(neg, odd ? dubla_neg(pos) : pos)) << x << "^" << n;
        }
    }
}

// ---------------------------------------------------------------------------
// Hyperbolic functions
// ---------------------------------------------------------------------------

const double kNanWithPayload = from_bits(UINT64_C(0xFFF8000000000077));

const UnaryCase kHypCases[] = {
    {dubla_sinh, "sinh", {0.0, 0.0}, {0.0, 0.0}, "zero"},
    {dubla_sinh, "sinh", {-0.0, 0.0}, {0.0, 0.0}, "negative zero gives +0"},
    {dubla_tanh, "tanh", {0.0, 0.0}, {0.0, 0.0}, "zero"},
    {dubla_tanh, "tanh", {-0.0, 0.0}, {0.0, 0.0}, "negative zero gives +0"},
    {dubla_cosh, "cosh", {0.0, 0.0}, {1.0, 0.0}, "zero"},
    {dubla_cosh, "cosh", {-0.0, 0.0}, {1.0, 0.0}, "negative zero"},
    {dubla_sinh, "sinh", {1e-300, 0.0}, {1e-300, 0.0}, "tiny: the series returns x"},
    {dubla_tanh, "tanh", {1e-300, 0.0}, {1e-300, 0.0}, "tiny: the series returns x"},
    // NaN and infinity.
    {dubla_sinh, "sinh", {kNanWithPayload, 1.0}, {kNanWithPayload, 1.0}, "NaN returns x unchanged"},
    {dubla_cosh, "cosh", {kNanWithPayload, 1.0}, {kNanWithPayload, 1.0}, "NaN returns x unchanged"},
    {dubla_tanh, "tanh", {kNanWithPayload, 1.0}, {kNanWithPayload, 1.0}, "NaN returns x unchanged"},
    {dubla_sinh, "sinh", {kInf, 0.0}, {kInf, 0.0}, "+inf"},
    {dubla_sinh, "sinh", {-kInf, 0.0}, {-kInf, 0.0}, "-inf"},
    {dubla_sinh, "sinh", {-kInf, 2.0}, {-kInf, 2.0}, "infinity returns x unchanged, low part too"},
    {dubla_cosh, "cosh", {kInf, 0.0}, {kInf, 0.0}, "+inf"},
    {dubla_cosh, "cosh", {-kInf, -0.0}, {kInf, 0.0}, "-inf"},
    {dubla_tanh, "tanh", {kInf, 0.0}, {1.0, 0.0}, "+inf"},
    {dubla_tanh, "tanh", {-kInf, 0.0}, {-1.0, 0.0}, "-inf"},
    // Overflow of e^x or of its reciprocal.
    {dubla_sinh, "sinh", {710.0, 0.0}, {kInf, 0.0}, "e^x overflows"},
    {dubla_cosh, "cosh", {710.0, 0.0}, {kInf, 0.0}, "e^x overflows"},
    {dubla_sinh, "sinh", {-750.0, 0.0}, {-kInf, 0.0}, "e^x is zero, 1/e^x infinite"},
    {dubla_cosh, "cosh", {-750.0, 0.0}, {kInf, 0.0}, "e^x is zero, 1/e^x infinite"},
    {dubla_sinh, "sinh", {-720.0, 0.0}, {-kInf, 0.0}, "e^x tiny, its reciprocal overflows"},
    {dubla_cosh, "cosh", {-720.0, 0.0}, {kInf, 0.0}, "e^x tiny, its reciprocal overflows"},
    {dubla_sinh, "sinh", {next_up(kExpOverflow), 0.0}, {kInf, 0.0}, "one ulp above the exp threshold"},
    // tanh saturation.
    {dubla_tanh, "tanh", {40.0, 0.0}, {1.0, 0.0}, "1 - tanh is below the low part's reach"},
    {dubla_tanh, "tanh", {700.0, 0.0}, {1.0, 0.0}, "quotient of two values above the splitting guard"},
    {dubla_tanh, "tanh", {-700.0, 0.0}, {-1.0, 0.0}, "same, negative"},
    {dubla_tanh, "tanh", {800.0, 0.0}, {1.0, 0.0}, "e^x infinite"},
    {dubla_tanh, "tanh", {-800.0, 0.0}, {-1.0, 0.0}, "e^x zero, 1/e^x infinite"},
    {dubla_tanh, "tanh", {-720.0, 0.0}, {-1.0, 0.0}, "1/e^x overflows"},
    {dubla_tanh, "tanh", {next_up(kExpOverflow), 0.0}, {1.0, 0.0}, "one ulp above the exp threshold"},
};

TEST(Hyperbolic, SpecialValuesAndSaturation) { RunTable(std::begin(kHypCases), std::end(kHypCases)); }

TEST(Hyperbolic, TanhNearSaturation) {
    // At 20 the result rounds to 1 in the high part and keeps 1 - tanh below.
    Pair t = parts(dubla_tanh(dd(20.0)));
    EXPECT_EQ(t.hi, 1.0);
    EXPECT_LT(t.lo, 0.0);
    EXPECT_GT(t.lo, -1e-16);
    // At the exp threshold itself e^x is finite, just below the largest
    // binary64, and the quotient of two such values is computed: 1, not NaN
    // (the exact product error near 2^1024 must not overflow).
    EXPECT_TRUE(SameBits(dubla_tanh(dd(kExpOverflow)), Pair{1.0, 0.0}));
    EXPECT_TRUE(SameBits(dubla_tanh(dd(-kExpOverflow)), Pair{-1.0, 0.0}));
}

// The two branches, evaluated directly, so the tests can tell which one ran.
dubla sinh_series(dubla x) {
    dubla x2 = dubla_mul(x, x), x3 = dubla_mul(x2, x), x5 = dubla_mul(x3, x2);
    return dubla_add(dubla_add(x, dubla_div(x3, dd(6.0))), dubla_div(x5, dd(120.0)));
}
dubla sinh_exp(dubla x) {
    dubla ex = dubla_exp(x), emx = dubla_div(dd(1.0), ex);
    return dubla_mul(dubla_sub(ex, emx), dd(0.5));
}
dubla tanh_series(dubla x) {
    dubla x2 = dubla_mul(x, x), x3 = dubla_mul(x2, x), x5 = dubla_mul(x3, x2);
    return dubla_add(dubla_add(x, dubla_div(x3, dd(-3.0))), dubla_mul(x5, dd(0.13333333333333333)));
}
dubla tanh_exp(dubla x) {
    dubla ex = dubla_exp(x), emx = dubla_div(dd(1.0), ex);
    return dubla_div(dubla_sub(ex, emx), dubla_add(ex, emx));
}

TEST(Hyperbolic, SeriesThresholdIsStrict) {
    for (double sign : {1.0, -1.0}) {
        const dubla at = dd(sign * 0.0001), below = dd(sign * std::nextafter(0.0001, 0.0));
        // The branches differ in the last bits here, so each check is telling.
        ASSERT_FALSE(SameBits(sinh_series(at), sinh_exp(at)));
        ASSERT_FALSE(SameBits(sinh_series(below), sinh_exp(below)));
        ASSERT_FALSE(SameBits(tanh_series(at), tanh_exp(at)));
        ASSERT_FALSE(SameBits(tanh_series(below), tanh_exp(below)));
        EXPECT_TRUE(SameBits(dubla_sinh(at), sinh_exp(at))) << sign;
        EXPECT_TRUE(SameBits(dubla_sinh(below), sinh_series(below))) << sign;
        EXPECT_TRUE(SameBits(dubla_tanh(at), tanh_exp(at))) << sign;
        EXPECT_TRUE(SameBits(dubla_tanh(below), tanh_series(below))) << sign;
    }
}

TEST(Hyperbolic, OddInTheSeriesBranch) {
    for (double x : {1e-5, 3e-5, 9.9e-5}) {
        for (double lo : {0.0, x * 0x1p-60}) {
            EXPECT_TRUE(SameBits(dubla_sinh(dd(-x, -lo)), dubla_neg(dubla_sinh(dd(x, lo))))) << x;
            EXPECT_TRUE(SameBits(dubla_tanh(dd(-x, -lo)), dubla_neg(dubla_tanh(dd(x, lo))))) << x;
        }
    }
}

TEST(Wrappers, ForwardToTheLowerLayer) {
    const quadd::float128 x(dd(0.75, 1e-18)), y(dd(2.5, -1e-17));
    EXPECT_TRUE(SameBits(quadd::exp(x).data, dubla_exp(x.data)));
    EXPECT_TRUE(SameBits(quadd::log(x).data, dubla_log(x.data)));
    EXPECT_TRUE(SameBits(quadd::pow(x, y).data, dubla_pow(x.data, y.data)));
    EXPECT_TRUE(SameBits(quadd::pow(y, x).data, dubla_pow(y.data, x.data)));
    EXPECT_TRUE(SameBits(quadd::sinh(x).data, dubla_sinh(x.data)));
    EXPECT_TRUE(SameBits(quadd::cosh(x).data, dubla_cosh(x.data)));
    EXPECT_TRUE(SameBits(quadd::tanh(x).data, dubla_tanh(x.data)));
}

}  // namespace
