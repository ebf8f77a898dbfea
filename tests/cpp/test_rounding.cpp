// floor, ceil, trunc, round and fmod of double-double values, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "float128.hpp"
#include "bit_test_support.hpp"

namespace {

using namespace dubla_test;

// Checks dubla_floor, dubla_ceil, dubla_trunc, dubla_round and dubla_fmod by comparing the exact
// bits of both result parts with expected pairs, so the sign of each zero part counts. Each table
// row pairs an input built with dd with a reason string that gtest prints on failure.
// Float128Wrappers repeats a few rows through the quadd wrappers, which must give the same bits.
// The constants below are powers of two large enough that the high part holds no fraction bit, so
// only the low part decides the rounding.
const double inf = HUGE_VAL;
// 2^53: from here up the high part has no fraction bits, so (2^53, -0.25) must floor to 2^53 - 1
// using only the low part.
const double two53 = 9007199254740992.0;
// 2^60: the high part's ulp is 256, so a half in the low part is floored inside the low part,
// giving (2^60, -1).
const double two60 = 1152921504606846976.0;

// Each row gives, for one (hi, lo) input, the expected bits of floor, ceil, trunc and round
// together with the reason for the row.
TEST(Rounding, Table) {
    struct Case {
        double hi, lo;
        // Expected results are Bits, so +0 and -0 in either part are told apart; for example ceil
        // of (3, -1e-20) must be (3, -0), not (3, +0).
        Bits floor, ceil, trunc, round;
        const char *why;
    };
    // Worked row: floor(3 - 1e-20) is 2 because the low part floors to -1 and 3 + (-1) = 2, while
    // ceil keeps 3 and ceil(-1e-20) = -0.
    const Case cases[] = {
        {2.5, 0.0, bits(2, 0), bits(3, 0), bits(2, 0), bits(3, 0), "halfway: round goes away from zero"},
        {-2.5, 0.0, bits(-3, 0), bits(-2, 0), bits(-2, 0), bits(-3, 0), "negative halfway"},
        {3.0, -1e-20, bits(2, 0), bits(3, -0.0), bits(2, 0), bits(3, 0),
         "integral hi, negative lo pulls floor down; ceil keeps ceil(lo) = -0"},
        {-3.0, 1e-20, bits(-3, 0.0), bits(-2, 0), bits(-2, 0), bits(-3, 0), "integral hi, positive lo"},
        {two53, -0.25, bits(two53 - 1, 0), bits(two53, -0.0), bits(two53 - 1, 0), bits(two53, 0),
         "2^53 - 1/4: the low part decides"},
        {two60, -0.5, bits(two60, -1), bits(two60, -0.0), bits(two60, -1), bits(two60, 0),
         "an integer below the high part's ulp stays in the low part"},
        {two60, 0.5, bits(two60, 0), bits(two60, 1), bits(two60, 0), bits(two60, 1), "same, upwards"},
        {0.49999999999999994, 0.0, bits(0, 0), bits(1, 0), bits(0, 0), bits(0, 0),
         "x + 1/2 in double-double stays below 1"},
        {0.5, -1e-30, bits(0, 0), bits(1, 0), bits(0, 0), bits(0, 0), "a tiny negative low part below one half"},
        {-0.0, 0.0, bits(0, 0), bits(0, 0), bits(0, 0), bits(0, 0), "(-0, 0) gives +0: -0 + (+0) is +0"},
        {-0.0, -0.0, bits(-0.0, -0.0), bits(-0.0, -0.0), bits(-0.0, -0.0), bits(0, 0),
         "-0 survives only when both rounded parts are -0"},
        {-0.5, 0.0, bits(-1, 0), bits(0, 0), bits(0, 0), bits(-1, 0), "ceil of -0.5 is +0"},
        {1e300, 1e283, bits(1e300, 1e283), bits(1e300, 1e283), bits(1e300, 1e283), bits(1e300, 1e283),
         "large integers are unchanged"},
    };
    for (const Case &c : cases) {
        dubla x = dd(c.hi, c.lo);
        // One row checks four functions, so each message names the function as well as the row's
        // reason.
        EXPECT_EQ(bits(dubla_floor(x)), c.floor) << "floor: " << c.why;
        EXPECT_EQ(bits(dubla_ceil(x)), c.ceil) << "ceil: " << c.why;
        EXPECT_EQ(bits(dubla_trunc(x)), c.trunc) << "trunc: " << c.why;
        EXPECT_EQ(bits(dubla_round(x)), c.round) << "round: " << c.why;
    }
}

// Infinities keep their high part and get inf - inf, a NaN, as low part; a NaN
// high part gives NaN in both parts.
TEST(Rounding, SpecialValues) {
    using fn = dubla (*)(dubla);
    // All four rounding functions share the special-value behaviour, so one loop sends each
    // through the same checks.
    const fn fns[] = {dubla_floor, dubla_ceil, dubla_trunc, dubla_round};
    for (fn f : fns) {
        // Only the high part is compared by bits; the low part only has to be some NaN, so its
        // sign and payload are not pinned.
        for (double v : {inf, -inf}) {
            double hi, lo;
            dubla_extract(f(dd(v)), &hi, &lo);
            EXPECT_EQ(bits(hi), bits(v));
            EXPECT_TRUE(std::isnan(lo));
        }
        double hi, lo;
        // A NaN input must give NaN in both parts, not just in the high part.
        dubla_extract(f(dd(std::nan(""))), &hi, &lo);
        EXPECT_TRUE(std::isnan(hi) && std::isnan(lo));
    }
}

// Operands are binary64 values lifted with dd. Results keep the dividend's sign and ignore the
// divisor's sign; 1e20 mod 3 is 1 because 10^20 = 3 * 33333333333333333333 + 1, a quotient no
// single double can hold.
TEST(Fmod, Table) {
    struct Case {
        double a, b;
        Bits want;
        const char *why;
    };
    const Case cases[] = {
        {5, 3, bits(2, 0), "positive"},
        {-5, 3, bits(-2, 0), "sign of the dividend"},
        {5, -3, bits(2, 0), "sign of the divisor does not matter"},
        {5.5, 2, bits(1.5, 0), "fractional"},
        {1e20, 3, bits(1, 0), "the quotient needs both parts"},
        {1, 0.1, bits(0x1.9999999999996p-4, 0),
         "1 / 0.1 is just below 10 with high part 10: trunc must use the low part"},
    };
    // The reason string labels each failure.
    for (const Case &c : cases) EXPECT_EQ(bits(dubla_fmod(dd(c.a), dd(c.b))), c.want) << c.why;

    // A zero divisor, an infinite dividend, an infinite divisor and both infinite must each give
    // NaN in both parts, and that includes 5 over infinity.
    const double nan_cases[][2] = {{5, 0}, {inf, 3}, {5, inf}, {-inf, -inf}};
    for (const auto &c : nan_cases) {
        double hi, lo;
        dubla_extract(dubla_fmod(dd(c[0]), dd(c[1])), &hi, &lo);
        EXPECT_TRUE(std::isnan(hi) && std::isnan(lo)) << c[0] << " fmod " << c[1];
    }
}

// Where the double-double quotient has no fraction bit left (2^53 and up),
// overflows, or is rounded onto the wrong side of an integer, and for a
// subnormal divisor, the remainder is exact, rounded to the nearest
// double-double: finite, of the sign of a, below |b|.  Expected values are
// the exact remainders (binary64 fmod for binary64 operands).
TEST(Fmod, BoundaryTable) {
    // Largest finite binary64, a dividend whose quotient by 3 lies far above 2^53.
    const double max = 1.7976931348623157e308;
    // Pair lets both operands carry a low part, unlike the first fmod table.
    struct Case {
        Pair a, b;
        Bits want;
        const char *why;
    };
    // Worked row: 3 * 2^53 - 1 = 3 * (2^53 - 1) + 2, so the remainder is 2 even though the
    // quotient's high part rounds up to 2^53.
    const Case cases[] = {
        {{5, 0}, {1e-320, 0}, bits(0x0.0000000000788p-1022, 0), "subnormal b, quotient overflows"},
        {{1, 0}, {5e-324, 0}, bits(0, 0), "smallest subnormal b: exact multiple"},
        {{-1e300, 0}, {1e-10, 0}, bits(-0x1.e1bb03961d662p-35, 0), "quotient 1e310 overflows; sign of a"},
        {{max, 0}, {3, 0}, bits(2, 0), "a = DBL_MAX: the old quotient gave NaN"},
        {{710, 0}, {1e-300, 0}, bits(0x1.08df59cbb8b9p-998, 0), "quotient 7e302: result below |b|"},
        {{3 * 0x1p52, 1}, {3, 0}, bits(1, 0), "quotient just below 2^53: the general steps"},
        {{3 * 0x1p53, 1}, {3, 0}, bits(1, 0), "quotient 2^53 + 1/3: the exact path"},
        {{3 * 0x1p53, -1}, {3, 0}, bits(2, 0), "quotient 2^53 - 1/3: its high part rounds to 2^53"},
        {{3 * 0x1p106, 1}, {3, 0}, bits(1, 0), "quotient near 2^106: the low part of a counts"},
        {{0x1p106, 0.5}, {1, 0}, bits(0.5, 0), "fraction of a below the quotient's precision"},
        {{-max, -0x1p969}, {3, 0}, bits(-1, 0), "a beyond DBL_MAX by its low part"},
        {{max, 0}, {6.283185307179586, 2.4492935982947064e-16}, bits(0x1.280dc1d14b6a2p-1, 0x1.5a6a532a464bp-56),
         "double-double divisor (2 pi), quotient 2^1021"},
        {{1e300, 1e283}, {1, 1e-300}, bits(0x1.fffffffffffffp-1, 0x1.b0bb6657cdbd5p-56),
         "divisor with a gap between its parts"},
        {{7 * 5e-324, 0}, {3 * 5e-324, 0}, bits(5e-324, 0), "subnormal operands, small quotient"},
        {{1e-300, 0}, {3e-320, 0}, bits(0x0.000000000099p-1022, 0), "subnormal b, quotient 3e19"},
        {{0x1.bb32bf0705c56p+11, 0x1.e09995035bf17p-47}, {0x1.222d02a30afbp+2, 0x1.22bff73e7972bp-53},
         bits(0x1.98p-99, 0), "quotient rounded down across 391: the general steps gave |b|"},
        {{0x1.d20d082792e53p-2, 0x1.b713946a57383p-56}, {0x1.63161e980e658p-10, -0x1.bc7c775f7278p-67},
         bits(0x1.63161e980e658p-10, -0x1.bc7c775f7378p-67),
         "quotient rounded up onto 336: the general steps gave -2^-108"},
        // Quotients within their rounding error of an integer: the truncation
        // is decided exactly, never by the rounded quotient.
        {{3, 0}, {0x1.3333333333333p-2, 0x1.999999999999ap-57}, bits(0x1.3333333333333p-2, 0x1.9999999999996p-57),
         "3 by the nearest double-double to 0.3: quotient 10 - 2e-32 rounds to 10, the general steps gave 0"},
        {{-3, 0}, {0x1.3333333333333p-2, 0x1.999999999999ap-57}, bits(-0x1.3333333333333p-2, -0x1.9999999999996p-57),
         "the same with a negative dividend"},
        {{0x1.fd1c000000000p+21, 0}, {0x1.3333333333333p+3, 0x1.999999999999ap-52},
         bits(0x1.3333333333333p+3, 0x1.999999996f2cap-52), "4170624 by 9.6: quotient 434440 - 4e-28 rounds to the integer"},
        {{0x1.1cf3fdf3b645ap+14, 0x1.cac083126e979p-42}, {0x1.db22d0e560419p-5, -0x1.b22d0e5604189p-59},
         bits(0x1.db22d0e560419p-5, -0x1.b22d0e560f4d2p-59), "18236.998 by 0.058: the general steps gave 2^-94"},
        {{6, 0}, {3, 0}, bits(0, 0), "exact integral quotient of binary64 operands: zero without the long division"},
        {{-6, 0}, {3, 0}, bits(0, 0), "the same, negative dividend: +0 as the subtraction gives it"},
    };
    // Both parts of each operand are passed, so the rows also test how the low parts affect the
    // remainder.
    for (const Case &c : cases)
        EXPECT_EQ(bits(dubla_fmod(dd(c.a.hi, c.a.lo), dd(c.b.hi, c.b.lo))), c.want) << c.why;
}

// The input is the table's 2^53 - 1/4 row, so each wrapper's .data must match that row's bits
// exactly.
TEST(Rounding, Float128Wrappers) {
    using quadd::float128;
    const float128 x(dd(two53, -0.25));
    EXPECT_EQ(bits(quadd::floor(x).data), bits(two53 - 1, 0));
    EXPECT_EQ(bits(quadd::ceil(x).data), bits(two53, -0.0));
    EXPECT_EQ(bits(quadd::trunc(x).data), bits(two53 - 1, 0));
    EXPECT_EQ(bits(quadd::round(x).data), bits(two53, 0));
    // Through the wrapper, fmod of -5 by 3 keeps the dividend's sign and gives -2.
    EXPECT_EQ(bits(quadd::fmod(float128(-5.0), float128(3.0)).data), bits(-2, 0));
}

}  // namespace
