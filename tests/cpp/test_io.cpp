// Decimal text both ways and the 16-byte form, through the exported entry
// points of libdubla.  Texts are exact strings; values are compared bit for
// bit (both parts, signs of zero included).
#include <gtest/gtest.h>

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dubla_io.h"
#include "float128.hpp"
#include "bit_test_support.hpp"

namespace {

using dubla_test::bits;
using dubla_test::from_bits;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Formats both parts as 16-digit hexadecimal bit patterns, so comparing two results compares them
// bit for bit. Plain == on doubles would treat -0.0 and +0.0 as equal and every NaN as unequal.
// The text is 36 characters: "(", 16 digits, ", ", 16 digits and ")", so 64 bytes hold it.
std::string hex_pair(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    char s[64];
    std::snprintf(s, sizeof s, "(%016" PRIx64 ", %016" PRIx64 ")", bits(hi), bits(lo));
    return s;
}

// Builds the pair unchanged with dubla_from_hi_lo and formats it into a 128-byte buffer, enough
// for the 67-character longest text. The default of 32 digits is what dubla_to_string uses;
// ToStringAndFloat128AgreeAt32Digits checks that.
std::string text(double hi, double lo, int digits = 32) {
    char buf[128];
    dubla_to_string_prec(buf, sizeof buf, dubla_from_hi_lo(hi, lo), digits);
    return buf;
}

// ---------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------

struct FormatCase {
    double hi, lo;
    int digits;
    const char *expected;
    const char *why;
};

// digits counts significant digits, including a leading 0 before the point, and is clamped to
// 1..60. For 123.0 at 32 digits that gives "123." and 29 fraction digits. Values from the binary64
// 1e-4 up to, but not including, the binary64 1e15 print in fixed layout, and so does zero. Other
// finite values print in scientific layout, and the last digit is truncated, not rounded.
const FormatCase kFormatCases[] = {
    {1.0, 0.0, 32, "1.0000000000000000000000000000000", "fixed, trailing zeros kept"},
    {-2.5, 0.0, 32, "-2.5000000000000000000000000000000", "sign then magnitude"},
    {123.0, 0.0, 32, "123.00000000000000000000000000000", "integer digits count"},
    {0.0, 0.0, 32, "0.0000000000000000000000000000000", "zero is fixed"},
    {-0.0, 0.0, 32, "-0.0000000000000000000000000000000", "-0.0 prints its sign through \"%.0f\""},
    {-0.0, -0.0, 32, "-0.0000000000000000000000000000000", "negated zero"},
    {0.0, -0x1.56e1fc2f8f359p-997, 32, "-1.0000000000000000224536233293423e-300",
     "zero hi, negative lo: negative, scientific"},
    {1.0, -0x1.79ca10c924223p-67, 32, "0.9999999999999999999899999999999",
     "hi an integer, lo below zero: floor of the whole value"},
    {0x1.999999999999ap-4, 0.0, 32, "0.1000000000000000055511151231257", "binary64 0.1 exactly"},
    // Threshold 1e-4: the value itself is fixed, the double below is scientific.
    {0x1.a36e2eb1c432dp-14, 0.0, 32, "0.0001000000000000000047921736023", "1e-4 is fixed"},
    {0x1.a36e2eb1c432cp-14, 0.0, 32, "9.9999999999999991239646446317124e-5", "below 1e-4: scientific"},
    {0x1.a36e2eb1c432ep-14, 0.0, 32, "0.0001000000000000000183447007584", "above 1e-4: fixed"},
    // Threshold 1e15: the value itself is scientific, the doubles below are fixed.
    {0x1.c6bf52634p+49, 0.0, 32, "1.0000000000000000777053998766610e+15", "1e15 is scientific"},
    {0x1.c6bf52633ffffp+49, 0.0, 32, "999999999999999.87500000000000000", "below 1e15: fixed"},
    {999999999999999.0, 0.0, 32, "999999999999999.00000000000000000", "largest integer below 1e15"},
    {1e20, 0.0, 32, "0.9999999999999999451532714542095e+20",
     "scaled value just below 1: leading digit 0, no second normalisation"},
    {0x1.4f8b588e368f1p-17, 0.0, 32, "1.0000000000000000818030539140313e-5", "1e-5"},
    {0x1p-1074, 0.0, 32, "4.9406564584124648130425550614602e-324",
     "smallest subnormal: pre-scaled by 1e250"},
    {DBL_MAX, 0.0, 32, "1.7976931348623158514294706065938e+308", "largest finite: pre-scaled by 1e-250"},
    {-DBL_MAX, 0.0, 32, "-1.7976931348623158514294706065938e+308", "most negative finite"},
    {from_bits(UINT64_C(0x7FF8000000000000)), 0.0, 32, "nan", "NaN"},
    {from_bits(UINT64_C(0xFFF8000000000001)), 1.0, 32, "nan", "NaN sign and payload not looked at"},
    {kInf, 0.0, 32, "inf", "+inf"},
    {-kInf, 0.0, 32, "-inf", "-inf"},
    // digits: clamping and the layouts with few digits.
    {12.5, 0.0, 1, "12", "more integer digits than asked: no point"},
    {0.5, 0.0, 1, "0", "the 0 before the point is a digit"},
    {1.0, 0.0, 1, "1", "one digit"},
    {1e20, 0.0, 1, "0.e+20", "scientific always writes the point"},
    {-9.99, 0.0, 2, "-9.9", "truncated, not rounded"},
    {1.0, 0.0, 0, "1", "digits 0 acts as 1"},
    {1.0, 0.0, -5, "1", "negative digits act as 1"},
    {0x1.5555555555555p-2, 0.0, 100, "0.33333333333333331482961625624739099293947219848632812500000",
     "digits 100 acts as 60: binary64 1/3 exactly, 59 fraction digits"},
    {0x1.5555555555555p-2, 0.0, 60, "0.33333333333333331482961625624739099293947219848632812500000",
     "digits 60"},
    {-DBL_MAX, 0.0, 60, "-1.79769313486231585142947060659388945098469350975385849089741e+308",
     "longest text: 67 characters"},
    // Unnormalised pairs (reachable through the byte form and the arrays).
    {1.0, std::nan(""), 32, "1.0000000000000000000000000000000", "NaN low part: digits read as 0"},
    {1.0, kInf, 32, "1.9999999999999999999999999999999", "infinite low part: digits clamp to 9"},
};

TEST(Format, TableOfTexts) {
    for (const FormatCase &c : kFormatCases) {
        // On failure the input is shown as hex bits as well as the reason, since many inputs are
        // written as hex floats.
        EXPECT_EQ(text(c.hi, c.lo, c.digits), c.expected)
            << c.why << ": " << hex_pair(dubla_from_hi_lo(c.hi, c.lo)) << " digits " << c.digits;
    }
    // Checks the length claimed for the -DBL_MAX row at 60 digits. Every other buffer in this file
    // is at least 128 bytes, so they all hold the longest text.
    EXPECT_EQ(std::strlen("-1.79769313486231585142947060659388945098469350975385849089741e+308"), 67u);
}

// 0. followed by 31 sixes is 32 digits, with the leading 0 counted. If the last digit were
// rounded, the text would end in 7.
TEST(Format, TwoThirdsPrintsTruncatedDigits) {
    // The quotient lies just below 2/3, and the last digit is not rounded.
    dubla q = dubla_div(dubla_from_double(2.0), dubla_from_double(3.0));
    char buf[64];
    dubla_to_string(buf, sizeof buf, q);
    EXPECT_EQ(std::string(buf), "0." + std::string(31, '6'));
}

TEST(Format, ToStringAndFloat128AgreeAt32Digits) {
    dubla x = dubla_div(dubla_from_double(1.0), dubla_from_double(7.0));
    char a[128], b[128];
    // dubla_to_string, precision 32 and float128::to_string must give the same text for an inexact
    // value such as 1/7, not only for exact ones.
    dubla_to_string(a, sizeof a, x);
    dubla_to_string_prec(b, sizeof b, x, 32);
    EXPECT_STREQ(a, b);
    EXPECT_EQ(quadd::float128(x).to_string(), a);
    EXPECT_EQ(quadd::float128(-kInf).to_string(), "-inf");
}

TEST(Format, PrintWritesTextAndNewline) {
    testing::internal::CaptureStdout();
    dubla_print(dubla_from_hi_lo(-2.5, 0.0));
    // The capture reads the file behind stdout, so text that dubla_print left in the C stdio
    // buffer has to be flushed before the capture ends.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-2.5000000000000000000000000000000\n");
}

// Every buf_size from 0 to past the text: the stored text is the prefix that
// fits, always terminated, and not one byte after buf[buf_size - 1] changes.
TEST(Format, BufferSizeTruncatesAndNeverWritesPast) {
    // Every byte around the buffer is set to this guard. A byte that changes outside buf[0, size)
    // shows a write out of bounds.
    const unsigned char kGuard = 0xA5;
    const struct {
        double hi;
        // Negative, scientific, longest, NaN and infinite texts, and a short 3-digit one, each cut
        // at every length.
        int digits;
    } values[] = {{-2.5, 3}, {-2.5, 32}, {1e20, 32}, {-DBL_MAX, 60}, {std::nan(""), 32}, {-kInf, 32}};
    for (const auto &v : values) {
        // The reference text is made at full size. dubla_from_hi_lo(v.hi, 0.0) holds the same bits
        // as dubla_from_double(v.hi), because the low part of the latter is +0.0.
        const std::string full = text(v.hi, 0.0, v.digits);
        // Sizes run two past the exact fit (full.size() + 1). This covers both cutting and the
        // case with spare room.
        for (size_t size = 0; size <= full.size() + 2; ++size) {
            unsigned char mem[128];
            std::memset(mem, kGuard, sizeof mem);
            // The buffer starts 16 bytes into mem, so a write just before it lands on guard bytes
            // too.
            char *buf = reinterpret_cast<char *>(mem + 16);
            dubla_to_string_prec(buf, size, dubla_from_double(v.hi), v.digits);
            for (size_t i = 0; i < sizeof mem; ++i) {
                // Only bytes inside the buffer may change; every other byte must still be the
                // guard.
                if (i >= 16 && i < 16 + size) continue;
                ASSERT_EQ(mem[i], kGuard) << full << " size " << size << " byte " << i;
            }
            // With size 0 nothing may be written, not even the terminating zero.
            if (size == 0) {
                for (size_t i = 16; i < 24; ++i) ASSERT_EQ(mem[i], kGuard);
                continue;
            }
            // One byte goes to the terminator. For "-2.50" with size 4, kept = min(3, 5) = 3,
            // which gives "-2.".
            const size_t kept = std::min(size - 1, full.size());
            ASSERT_EQ(std::string(buf), full.substr(0, kept)) << "size " << size;
        }
    }
    char buf[8];
    dubla_to_string_prec(buf, 4, dubla_from_double(-2.5), 3);
    EXPECT_STREQ(buf, "-2.") << "text -2.50 cut to 3 characters";
    // A null buffer with a nonzero size is handled without writing.
    dubla_to_string_prec(nullptr, 64, dubla_from_double(1.0), 32);  // must not crash
    dubla_to_string(nullptr, 0, dubla_from_double(1.0));
}

// ---------------------------------------------------------------------------
// Powers of ten
// ---------------------------------------------------------------------------

TEST(Pow10, EveryEntryIsTheNearestBinary64WithZeroLow) {
    // Both tables cover exponents 0 to 308, so each has 309 rows. Each row pairs a double with a
    // +0.0 low part.
    for (int i = 0; i <= 308; ++i) {
        char lit[16];
        std::snprintf(lit, sizeof lit, "1e%d", i);
        // The reference is the C library's strtod reading of the literal "1e<i>" or "1e-<i>".
        EXPECT_EQ(bits(_dubla_pow10_pos_table[i][0]), bits(std::strtod(lit, nullptr))) << lit;
        EXPECT_EQ(bits(_dubla_pow10_pos_table[i][1]), 0u) << lit;
        std::snprintf(lit, sizeof lit, "1e-%d", i);
        EXPECT_EQ(bits(_dubla_pow10_neg_table[i][0]), bits(std::strtod(lit, nullptr))) << lit;
        EXPECT_EQ(bits(_dubla_pow10_neg_table[i][1]), 0u) << lit;
    }
}

// _dubla_pow10_int looks up the tables for -308..308. Any exponent below that range gives (0, 0)
// and any above it gives (+inf, 0), however far out it is.
TEST(Pow10, IndexRangeAndNotableEntries) {
    const struct {
        int e;
        double hi, lo;
        const char *why;
    } cases[] = {
        {0, 1.0, 0.0, "1"},
        {22, 1e22, 0.0, "1e22: last exact power"},
        {-1, 0x1.999999999999ap-4, 0.0, "0.1 is inexact"},
        {-308, 0x0.730d67819e8d2p-1022, 0.0, "1e-308 is subnormal"},
        {308, 0x1.1ccf385ebc8ap+1023, 0.0, "1e308"},
        {-309, 0.0, 0.0, "below the table: zero"},
        {309, kInf, 0.0, "above the table: +inf"},
        {-100000, 0.0, 0.0, "far below"},
        {100000, kInf, 0.0, "far above"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hex_pair(_dubla_pow10_int(c.e)), hex_pair(dubla_from_hi_lo(c.hi, c.lo)))
            << c.e << ": " << c.why;
    }
    // 10^23 - 1e23 is 8388608, yet the entry's low part is +0.0.
    EXPECT_EQ(hex_pair(_dubla_pow10_int(23)), hex_pair(dubla_from_hi_lo(1e23, 0.0)));
}

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

struct ParseCase {
    const char *text;
    double hi, lo;
    const char *why;
};

// Every NaN the parser returns has these bits, whatever sign or payload the text implies.
const double kNan = from_bits(UINT64_C(0x7FF8000000000000));  // the parser's NaN, sign clear

// The rows pin the grammar. Leading space, tab, newline and return are skipped, but \v and \f are
// not. Then come one optional sign, digits with an optional point, and an optional exponent. Text
// that holds no number gives (+0, +0), and so does -0. Digits are read in groups of 18. A group is
// rounded to binary64 and then combined with the running value in double-double arithmetic.
const ParseCase kParseCases[] = {
    {"1", 1.0, 0.0, "one digit"},
    {"   \t-7", -7.0, 0.0, "spaces and tab skipped"},
    {"\n\r+7", 7.0, 0.0, "newline, return and plus sign"},
    {"1E2", 100.0, 0.0, "capital E"},
    {"1e+2", 100.0, 0.0, "signed exponent"},
    {"0.1", 0x1.999999999999ap-4, -0x1.999999999999ap-58, "nearest double-double to 1/10"},
    {"1e-5", 0x1.4f8b588e368f1p-17, -0x1.ee78183f91e64p-71, "nearest double-double to 10^-5"},
    {"1e22", 1e22, 0.0, "exact power"},
    {"1e23", 1e23, 0.0, "table entry: low part 0, not 8388608"},
    {"9007199254740993", 0x1p53, 0.0, "16-digit group rounded to binary64"},
    {"123456789012345678", 123456789012345678.0, 0.0, "one 18-digit group, rounded"},
    {"1234567890123456789", 0x1.12210f47de981p+60, 0x1.48p+5, "group of 18 then of 1"},
    {"12345678901234567890123456789012", 0x1.37a61478c8b29p+103, -0x1.b681a735a2f6p+49,
     "first 18 digits rounded, times 1e14, plus the last 14"},
    {"123456789012345678123456789012345678", 0x1.7c6e3bfd70fdfp+116, -0x1.07627b07a3c33p+58, "two groups of 18"},
    {"nan", kNan, 0.0, "nan"},
    {"-NaN", kNan, 0.0, "sign dropped"},
    {"nanxyz", kNan, 0.0, "trailing text ignored"},
    {"inf", kInf, 0.0, "inf"},
    {"INF", kInf, 0.0, "any case"},
    {"Infinity", kInf, 0.0, "the rest of the word is ignored"},
    {"-inf", -kInf, 0.0, "negative infinity"},
    {"in", 0.0, 0.0, "two letters of inf are no number"},
    {"na", 0.0, 0.0, "two letters of nan are no number"},
    {"", 0.0, 0.0, "empty"},
    {"abc", 0.0, 0.0, "no number"},
    {"-", 0.0, 0.0, "sign alone"},
    {".", 0.0, 0.0, "point alone"},
    {"e5", 0.0, 0.0, "no digits before the exponent"},
    {"+-5", 0.0, 0.0, "two signs"},
    {"- 5", 0.0, 0.0, "space after the sign"},
    {"\v5", 0.0, 0.0, "vertical tab is not white space"},
    {"\f5", 0.0, 0.0, "form feed is not white space"},
    {"-0", 0.0, 0.0, "no negative zero"},
    {"-0.0", 0.0, 0.0, "no negative zero"},
    {"7xyz", 7.0, 0.0, "trailing letters ignored"},
    {"7 8", 7.0, 0.0, "stops at the space"},
    {".5", 0.5, 0.0, "no integer digits"},
    {"5.", 5.0, 0.0, "no fraction digits"},
    {"1e", 1.0, 0.0, "empty exponent"},
    {"1e-", 1.0, 0.0, "empty negative exponent"},
    {"1e+", 1.0, 0.0, "empty positive exponent"},
    {"0e400", 0.0, 0.0, "zero stays zero"},
    {"1e400", kInf, 0.0, "overflow"},
    {"1e99999999", kInf, 0.0, "exponent digits past the sixth ignored"},
    {"-1e400", -kInf, 0.0, "negative overflow"},
    {"1e-400", 0.0, 0.0, "underflow"},
    {"0.e+20", 0.0, 0.0, "the one-digit text of 1e20 reads as zero"},
    {"1e308", 1e308, 0x1.aa1cp+968, "large but finite: 1 * 1e300 * 1e8"},
};

TEST(Parse, TableOfTexts) {
    for (const ParseCase &c : kParseCases) {
        // The reason for each failing row names the text that was read.
        EXPECT_EQ(hex_pair(dubla_from_string(c.text)), hex_pair(dubla_from_hi_lo(c.hi, c.lo)))
            << "\"" << c.text << "\": " << c.why;
    }
    // A null text reads as (+0, +0), the same as text holding no number.
    EXPECT_EQ(hex_pair(dubla_from_string(nullptr)), hex_pair(dubla_from_hi_lo(0.0, 0.0)));
}

// _dubla_strncasecmp3 compares up to three characters, folding case only for A-Z. '[' and '{'
// differ only in bit 0x20, just as 'A' and 'a' do, so folding every character that way would
// wrongly make them equal.
TEST(Parse, CaseFoldingHelper) {
    EXPECT_EQ(_dubla_strncasecmp3("NaN", "nan"), 0);
    EXPECT_EQ(_dubla_strncasecmp3("iNfinity", "inf"), 0);
    EXPECT_NE(_dubla_strncasecmp3("n", "nan"), 0) << "stops at the end of the text";
    EXPECT_NE(_dubla_strncasecmp3("nab", "nan"), 0);
    EXPECT_NE(_dubla_strncasecmp3("[an", "{an"), 0) << "only A-Z are folded";
}

// A megabyte of digits, of fraction digits or of exponent digits: one pass,
// no overflow of any counter, and the value the grammar gives.
TEST(Parse, MegabyteTexts) {
    // n = 2^20 = 1048576 characters per text.
    const size_t n = size_t(1) << 20;
    const struct {
        std::string text;
        double hi, lo;
        const char *why;
    } cases[] = {
        {std::string(n, '9'), kInf, 0.0, "integer digits overflow to +inf"},
        {"-" + std::string(n, '1'), -kInf, 0.0, "negative"},
        {std::string(n, '0') + "1.5", 1.5, 0.0, "leading zeros fold to zero"},
        {"0." + std::string(n, '0') + "1", 0.0, 0.0, "fraction weight underflows to zero"},
        {"1." + std::string(n, '9'), 2.0, 0x1.cf1751e1f8dfdp-106, "1.999...: 2 and the rounding of the digit sum"},
        {"1e" + std::string(n, '9'), kInf, 0.0, "exponent digits"},
        {"1e-" + std::string(n, '9'), 0.0, 0.0, "negative exponent digits"},
        {"0e" + std::string(n, '9'), 0.0, 0.0, "zero mantissa"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hex_pair(dubla_from_string(c.text.c_str())), hex_pair(dubla_from_hi_lo(c.hi, c.lo)))
            << c.why;
    }
}

// What the formatter writes, the parser reads back: within truncation for the
// fixed layout, within the binary64 scaling for the scientific one.
TEST(Parse, FormattedTextReadsBack) {
    // The seed is fixed, so every run draws the same 3000 values.
    std::mt19937_64 rng(20240531);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> expo(-300, 300);
    double worst_fixed = 0.0, worst_sci = 0.0;
    for (int i = 0; i < 3000; ++i) {
        // Two draws in three use expo % 16, an exponent in -15..15, so many values fall in the
        // fixed layout. The third uses -300..300, which mostly gives scientific text. The sign
        // alternates with the parity of i.
        const double hi = mant(rng) * std::pow(10.0, i % 3 == 0 ? expo(rng) : expo(rng) % 16) * (i % 2 ? -1.0 : 1.0);
        // The low part is below 0.045 * 2^-60 of hi in magnitude, so after dubla_add the pair
        // carries bits beyond the high part's 53.
        const double lo = hi * 0x1p-60 * (mant(rng) - 5.5) / 10.0;
        dubla x = dubla_add(dubla_from_double(hi), dubla_from_double(lo));  // normalised
        char buf[128];
        dubla_to_string(buf, sizeof buf, x);
        double dhi, dlo, xhi, xlo;
        dubla_extract(dubla_sub(dubla_from_string(buf), x), &dhi, &dlo);
        dubla_extract(x, &xhi, &xlo);
        // The read-back error is measured relative to the high part of x, from the high part of
        // the difference.
        const double rel = std::fabs(dhi / xhi);
        // The layout is taken from the text: scientific text always holds an 'e'.
        const bool fixed = std::strchr(buf, 'e') == nullptr;
        (fixed ? worst_fixed : worst_sci) = std::max(fixed ? worst_fixed : worst_sci, rel);
        // Fixed text keeps about 31 correct digits, so the bound is 1e-26. Scientific text is
        // scaled by powers of ten in binary64 on one side or the other, so its bound is only
        // 4e-16.
        ASSERT_LT(rel, fixed ? 1e-26 : 4e-16) << buf << " " << hex_pair(x);
    }
    // Printed for information; the test passes or fails on the ASSERT above.
    std::printf("worst relative read-back error: fixed %.3g, scientific %.3g\n", worst_fixed, worst_sci);
}

// ---------------------------------------------------------------------------
// Byte form
// ---------------------------------------------------------------------------

TEST(Bytes, LayoutOfOne) {
    uint8_t out[16];
    dubla_to_bytes(out, dubla_from_hi_lo(1.0, 0.0));
    // 1.0 is 0x3FF0000000000000. In little-endian order its bytes are six zeros, then 0xF0, 0x3F,
    // followed by the eight zero bytes of the +0.0 low part. The expected bytes assume a
    // little-endian host.
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out, expected, 16), 0) << "host byte order, high part first";
}

TEST(Bytes, RoundTripIsBitExact) {
    const struct {
        uint64_t hi, lo;
        const char *why;
    } cases[] = {
        {0x3FF0000000000000, 0x3FF0000000000000, "unnormalised (1.0, 1.0) kept"},
        {0x8000000000000000, 0x8000000000000000, "(-0.0, -0.0)"},
        {0x0000000000000000, 0x8000000000000000, "(+0.0, -0.0)"},
        {0x7FF0000000000001, 0xFFF8000000000123, "signalling NaN payload and negative quiet NaN"},
        {0xFFFFFFFFFFFFFFFF, 0x7FF4000000000000, "all-ones NaN"},
        {0x7FF0000000000000, 0x8000000000000000, "+inf"},
        {0x0000000000000001, 0x800FFFFFFFFFFFFF, "subnormals"},
        {0x3FB999999999999A, 0xBC7999999999999A, "0.1"},
    };
    // 17 bytes, so the 16-byte form can be written starting at the odd address mem + 1.
    uint8_t mem[17];
    for (const auto &c : cases) {
        const dubla x = dubla_from_hi_lo(from_bits(c.hi), from_bits(c.lo));
        dubla_to_bytes(mem + 1, x);  // unaligned on purpose
        uint64_t hi, lo;
        // Reading back with memcpy avoids unaligned loads and checks that the bytes are exactly
        // the two bit patterns, high part in the first 8 bytes.
        std::memcpy(&hi, mem + 1, 8);
        std::memcpy(&lo, mem + 9, 8);
        EXPECT_EQ(hi, c.hi) << c.why;
        EXPECT_EQ(lo, c.lo) << c.why;
        EXPECT_EQ(hex_pair(dubla_from_bytes(mem + 1)), hex_pair(x)) << c.why;
    }
}

TEST(Bytes, NullPointers) {
    dubla_to_bytes(nullptr, dubla_from_double(1.0));  // no-op, must not crash
    // A null source reads as (+0, +0), like a null text in dubla_from_string.
    EXPECT_EQ(hex_pair(dubla_from_bytes(nullptr)), hex_pair(dubla_from_hi_lo(0.0, 0.0)));
}

}  // namespace
