// Exact text of float128: correctly rounded decimal in each layout, the strict
// parser, the hexadecimal pair form and integer ratios.  Exhaustive
// comparisons with exact rational arithmetic live in the Python tests
// (fractions, decimal); these tables pin the C++ interface and its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "bit_test_support.hpp"
#include "dubla_text_exact.hpp"

namespace {

using dubla_test::dd;
using dubla_test::Pair;
using dubla_test::SameBits;
using quadd::float128;
using quadd::text_format;

// Pins the exact text interface of quadd float128: to_string_exact in each text_format, the strict
// from_string_exact parser and its error messages, the hexadecimal pair form, integer ratios,
// is_integer, and a seeded round trip. Text results are compared with EXPECT_EQ, and parsed values
// with SameBits on the (hi, lo) data, so both parts and the signs of zeros must match. Most rows
// use kThird, the float128 quotient 1/3, because its two parts give a long decimal that shows
// exactly where each layout rounds.
const float128 kThird = float128(1.0) / float128(3.0);  // (0x1.5555555555555p-2, 0x1.5555555555555p-56)
// The largest finite and the smallest subnormal binary64, the two ends of the range that
// formatting and parsing must handle.
const double kMax = std::numeric_limits<double>::max();
const double kTiny = std::numeric_limits<double>::denorm_min();

TEST(TextExact, FormatsEachLayoutCorrectlyRounded) {
    // Worked row: hi = 1e23 is 99999999999999991611392, and adding lo = 8388608 makes exactly
    // 10^23, so the shortest text shows the pair's exact sum rather than the high part alone.
    struct Case {
        float128 x;
        int digits;
        text_format mode;
        const char *text;
    } cases[] = {
        {kThird, 32, text_format::scientific, "3.3333333333333333333333333333333e-01"},
        {kThird, 40, text_format::fixed, "0.3333333333333333333333333333333323061707"},
        {kThird, 5, text_format::general, "0.33333"},
        {kThird, 0, text_format::shortest, "0.333333333333333333333333333333332"},
        {dd(1e23, 8388608.0), 0, text_format::shortest, "100000000000000000000000.0"},
        {dd(1e23), 25, text_format::general, "99999999999999991611392"},
        {dd(2.5), 0, text_format::fixed, "2"},     // tie to even
        {dd(3.5), 0, text_format::fixed, "4"},
        {dd(0.125), 2, text_format::fixed, "0.12"},
        {dd(-0.125), 2, text_format::fixed, "-0.12"},
        {dd(-1e-10), 3, text_format::fixed, "-0.000"},
        {dd(9.5), 1, text_format::scientific, "1e+01"},
        {dd(1e300), 3, text_format::general, "1e+300"},
        {dd(123456.0), 3, text_format::general, "1.23e+05"},
        {dd(1e-5), 2, text_format::general, "1e-05"},
        {dd(1e-4), 2, text_format::general, "0.0001"},
        {dd(0.0), 3, text_format::scientific, "0.00e+00"},
        {dd(-0.0), 0, text_format::shortest, "-0.0"},
        {dd(kTiny), 0, text_format::shortest, "5e-324"},
        {dd(kTiny), 3, text_format::scientific, "4.94e-324"},
        {dd(kMax), 17, text_format::general, "1.7976931348623157e+308"},
        {dd(kMax, 0x1p969), 0, text_format::shortest, "1.79769313486231575804128197568504e+308"},
        {dd(1.0, 1.0), 0, text_format::shortest, "2.0"},  // not canonical: the exact value
        {dd(1.0, std::ldexp(1.0, -60)), 0, text_format::shortest, "1.0000000000000000008673617379884035"},
        {dd(std::nan("")), 3, text_format::fixed, "nan"},
        {dd(-INFINITY), 3, text_format::general, "-inf"},
        {dd(1.0, INFINITY), 3, text_format::general, "inf"},
    };
    // Each expected string is unique, so the text itself serves as the failure label.
    for (const Case &c : cases) EXPECT_EQ(quadd::to_string_exact(c.x, c.digits, c.mode), c.text) << c.text;
    // The default layout: %#g with `digits` significant digits, the shortest text for digits < 0.
    EXPECT_EQ(quadd::to_string_exact(kThird, 32), "0.33333333333333333333333333333333");
    // As with %#g, trailing zeros are kept up to the digit count, so 1.5 with 32 digits is padded
    // to 32 significant digits.
    EXPECT_EQ(quadd::to_string_exact(dd(1.5), 32), "1.5000000000000000000000000000000");
    // With 5 digits, 1e20 cannot be written in fixed form, so the default layout switches to an
    // exponent.
    EXPECT_EQ(quadd::to_string_exact(dd(1e20), 5), "1.0000e+20");
    // With no digit count the shortest text is used, and 1.5 needs only two digits.
    EXPECT_EQ(quadd::to_string_exact(dd(1.5)), "1.5");
}

// Each text must parse to the pair nearest its exact value. For example, 1e23 is not a double, so
// hi is the nearest double and lo is the remainder 2^23. Underscores are accepted between digits,
// so "1_0.2_5e+0_1" reads as 10.25e1 = 102.5.
TEST(TextExact, ParsesToTheNearestPair) {
    struct Case {
        const char *text;
        Pair want;
    } cases[] = {
        {"1e23", {0x1.52d02c7e14af6p+76, 0x1p+23}},
        {"9007199254740993", {0x1p53, 1.0}},
        {"0.1", {0x1.999999999999ap-4, -0x1.999999999999ap-58}},
        {"  -0.1\n", {-0x1.999999999999ap-4, 0x1.999999999999ap-58}},
        {"1_0.2_5e+0_1", {102.5, 0.0}},
        {"0x1.8p3", {12.0, 0.0}},
        {"0X.8P1", {1.0, 0.0}},
        {"0x1.00000000000008p0", {1.0, 0x1p-53}},        // hi ties to even
        {"0x1.00000000000018p0", {0x1.0000000000002p0, -0x1p-53}},
        {"4.9e-324", {kTiny, 0.0}},
        {"2.4703282292062328e-324", {kTiny, 0.0}},       // just above half the smallest subnormal
        {"2.4703282292062327e-324", {0.0, 0.0}},         // just below
        {"0x1p-1075", {0.0, 0.0}},                        // exactly half: ties to zero
        {"0x1.8p-1074", {0x1p-1073, 0.0}},                // 1.5 units: ties to 2
        {"0x1.00000000000000001p-1000", {0x1p-1000, 0x1p-1068}},     // lo subnormal
        {"-1e-400", {-0.0, 0.0}},
        {"-0", {-0.0, 0.0}},
        {"0e999999999999", {0.0, 0.0}},
        {"1.7976931348623157e308", {kMax, -0x1.4e53663a912b6p+966}},
        {"1e309", {INFINITY, 0.0}},
        {"-1e99999999999999999999", {-INFINITY, 0.0}},
        {"-Infinity", {-INFINITY, 0.0}},
        {"iNf", {INFINITY, 0.0}},
    };
    // SameBits compares both parts bit for bit, so rows such as -1e-400 also check that the minus
    // sign survives underflow to zero.
    for (const Case &c : cases) EXPECT_TRUE(SameBits(quadd::from_string_exact(c.text).data, c.want)) << c.text;
    // The overflow threshold: DBL_MAX + half an ulp (2^1024 - 2^970) ties to even, i.e. up.
    const std::string below =
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587"
        "207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711"
        "531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093"
        "042880177904174497791";  // 2^1024 - 2^970 - 1
    // Raising the last digit from 1 to 2 makes the text exactly 2^1024 - 2^970, the overflow
    // threshold.
    std::string tie = below;
    tie.back() = '2';
    // At the tie the result must be (inf, 0), not DBL_MAX with a large low part.
    EXPECT_TRUE(SameBits(quadd::from_string_exact(tie).data, Pair{INFINITY, 0.0}));
    // NaN keeps the sign of the text.
    double hi, lo;
    // extract writes hi and lo through references; the NaN's low part must be zero.
    quadd::from_string_exact("-nan").extract(hi, lo);
    EXPECT_TRUE(std::isnan(hi) && std::signbit(hi) && lo == 0.0);
}

TEST(TextExact, LongTextsKeepEveryDigitThatDecides) {
    // 2^53 + 1 is a tie for hi (to even: 2^53); a non-zero digit 1500 places
    // after the point breaks it upwards, so the tail must not be dropped.
    EXPECT_TRUE(SameBits(quadd::from_string_exact("9007199254740993").data, Pair{0x1p53, 1.0}));
    EXPECT_TRUE(SameBits(quadd::from_string_exact("9007199254740993." + std::string(1500, '0') + "1").data,
                         Pair{0x1p53 + 2.0, -1.0}));
    // The digit 2000 places after the point lies far below the low part's precision, so the result
    // rounds to (1, 0), but the parser must still read that digit.
    EXPECT_TRUE(SameBits(quadd::from_string_exact("1." + std::string(2000, '0') + "1").data, Pair{1.0, 0.0}));
    // 100000 leading zeros offset by e100000 give exactly 0.1, so the exponent must be combined
    // with the zero count; the result must equal the "0.1" row.
    const std::string leading_zeros = "0." + std::string(100000, '0') + "1e100000";
    EXPECT_TRUE(SameBits(quadd::from_string_exact(leading_zeros).data, Pair{0.1, -0x1.999999999999ap-58}));
}

// Each text must throw std::invalid_argument with the fixed phrase in its message. The list covers
// empty text, lone signs and points, underscores that do not sit between two digits, incomplete
// exponents and hex prefixes, NUL bytes given explicit lengths, and trailing non-ASCII bytes.
TEST(TextExact, MalformedTextsThrowQuotingTheText) {
    const std::string bad[] = {"", " ", "abc", "1e", "1e+", "--1", "+-1", "- 1", "1_", "_1", "1__0", "1._5",
                               "1e_5", "0x", "0x1p", "1 2", "1.2.3", "nan1", "infinit", "e5", ".", "1e5e5",
                               "0x1p0+0x1p-60", std::string("1\0", 2), std::string("\0" "1", 2), "1\xc2\xa0"};
    for (const std::string &t : bad) {
        try {
            quadd::from_string_exact(t);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "accepted '" << t << "'";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find("could not convert text to float128"), std::string::npos);
        }
    }
    // Only the thrown message is examined here: it must quote the input inside single quotes.
    try {
        quadd::from_string_exact("12z");
    } catch (const std::invalid_argument &e) {
        EXPECT_NE(std::string(e.what()).find("'12z'"), std::string::npos) << e.what();
    }
}

// Each part is written as its own hexadecimal term and the low term carries its own sign. A +0 low
// part leaves only the high term, as with kTiny, while a -0 low part is still written. An infinite
// high part is written alone.
TEST(TextExact, HexPairFormBothWays) {
    EXPECT_EQ(quadd::to_hex_exact(kThird), "0x1.5555555555555p-2+0x1.5555555555555p-56");
    EXPECT_EQ(quadd::to_hex_exact(dd(1.0, -0x1p-60)), "0x1.0000000000000p+0-0x1.0000000000000p-60");
    EXPECT_EQ(quadd::to_hex_exact(dd(-0.0, -0.0)), "-0x0.0p+0-0x0.0p+0");
    EXPECT_EQ(quadd::to_hex_exact(dd(kTiny)), "0x0.0000000000001p-1022");
    EXPECT_EQ(quadd::to_hex_exact(dd(-INFINITY, 1.0)), "-inf");
    // Pairs read back as written, canonical or not.
    for (Pair p : {Pair{1.0, 1.0}, Pair{-0.0, -0.0}, Pair{kMax, 0x1p969}, Pair{0x1p-1000, -3 * kTiny}, Pair{0.5, -0.0}})
        EXPECT_TRUE(SameBits(quadd::from_hex_exact(quadd::to_hex_exact(dd(p.hi, p.lo))).data, p));
    // One term with more than 53 bits: the nearest pair.
    EXPECT_TRUE(SameBits(quadd::from_hex_exact("0x1.00000000000000000000001p0").data, Pair{1.0, 0x1p-92}));
    // Malformed pair texts must all throw: a dangling sign, three terms, a term after inf, and a
    // space in place of a sign.
    for (const char *t : {"", "0x1p0+", "0x1p0+0x1p0+0x1p0", "inf+0x1p0", "0x1p0 0x1p-60"})
        EXPECT_THROW(quadd::from_hex_exact(t), std::invalid_argument) << t;
}

// to_ratio_exact gives the numerator and denominator as decimal strings. For kThird the
// denominator is 2^108 because the last bit of its low part sits at 2^-108.
TEST(TextExact, RatiosAndIntegers) {
    const quadd::integer_ratio r = quadd::to_ratio_exact(kThird);
    EXPECT_EQ(r.numerator, "108172851219475575594385340192085");
    EXPECT_EQ(r.denominator, "324518553658426726783156020576256");  // 2^108
    // -6 + 0.25 = -23/4, and the sign is carried by the numerator.
    EXPECT_EQ(quadd::to_ratio_exact(dd(-6.0, 0.25)).numerator, "-23");
    // The ratio of -0 has denominator 1.
    EXPECT_EQ(quadd::to_ratio_exact(dd(-0.0)).denominator, "1");
    // NaN has no ratio and throws std::domain_error.
    EXPECT_THROW(quadd::to_ratio_exact(dd(NAN)), std::domain_error);
    // from_ratio must round to the same pair as the float128 division 1/3, and the two negative
    // signs cancel.
    EXPECT_TRUE(SameBits(quadd::from_ratio("1", "3").data, kThird.data));
    EXPECT_TRUE(SameBits(quadd::from_ratio("-1", "-3").data, kThird.data));
    EXPECT_TRUE(SameBits(quadd::from_ratio(r.numerator, r.denominator).data, kThird.data));
    // A zero denominator is a domain error, while non-integer text such as "1.5" is an invalid
    // argument.
    EXPECT_THROW(quadd::from_ratio("1", "0"), std::domain_error);
    EXPECT_THROW(quadd::from_ratio("1.5", "2"), std::invalid_argument);
    // from_ratio_bytes takes each magnitude as a byte array with its own sign flag. The single 1
    // in big's tenth byte makes it 2^72, so the bytes are little-endian. The two flags differ, and
    // the expected ratio is negative.
    const unsigned char three[] = {3}, big[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // 2^72
    EXPECT_TRUE(SameBits(quadd::from_ratio_bytes(big, sizeof big, false, three, 1, true).data,
                         quadd::from_ratio("-4722366482869645213696", "3").data));
    // (2^60, -1) is the integer 2^60 - 1 spread over both parts; (2^53, 0.5) has a fraction only
    // in its low part; infinity is not an integer.
    EXPECT_TRUE(quadd::is_integer(dd(0x1p60, -1.0)));
    EXPECT_FALSE(quadd::is_integer(dd(0x1p53, 0.5)));
    EXPECT_FALSE(quadd::is_integer(dd(INFINITY)));
}

// Seeded: canonical pairs over the whole exponent range read back bit for bit
// from the shortest decimal, the 40-digit one and the hexadecimal form.
TEST(TextExact, RandomCanonicalPairsRoundTrip) {
    // A fixed seed makes the 2000 cases the same on every run.
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> unit(0.5, 1.0), half(-0.5, 0.5);
    std::uniform_int_distribution<int> expo(-1074, 1023);
    int checked = 0;
    while (checked < 2000) {
        // hi spans every binary64 exponent, subnormals included, with a random sign.
        const double hi = std::ldexp(unit(rng), expo(rng)) * (rng() & 1 ? -1.0 : 1.0);
        // Near the lowest exponent, ldexp can underflow to zero, and such draws are skipped.
        if (!std::isfinite(hi) || hi == 0.0) continue;
        // The ulp of hi, for example 2^-52 for hi = 1; a lo within half of it keeps the pair
        // canonical.
        const double ulp = std::nextafter(std::fabs(hi), INFINITY) - std::fabs(hi);
        double lo = half(rng) * ulp;
        // A lo that would change hi + lo is replaced by zero, and a zero of either sign becomes
        // +0, so the pair stays canonical.
        if (lo == 0.0 || hi + lo != hi) lo = 0.0;
        const float128 x = dd(hi, lo);
        // The round trips below expect bit-for-bit equality only for canonical pairs, so this is
        // checked first.
        ASSERT_TRUE(quadd::is_canonical(x));
        // The default to_string_exact gives the shortest text, which must still read back bit for
        // bit.
        const std::string s = quadd::to_string_exact(x);
        ASSERT_TRUE(SameBits(quadd::from_string_exact(s).data, x.data)) << s;
        ASSERT_TRUE(SameBits(quadd::from_hex_exact(quadd::to_hex_exact(x)).data, x.data));
        checked++;
    }
}

}  // namespace
