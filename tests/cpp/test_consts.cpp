// Constants and coefficient tables: exact bit patterns, row counts, and the
// quadd constants built from them.  (tools/gen_consts.py --check, run by ctest
// as consts_generated, compares every row with the generator.)
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_math.h"
#include "float128.hpp"
#include "bit_test_support.hpp"

namespace {

using dubla_test::bits;

struct RawCase {
    const char *name;
    const double *raw;
    uint64_t hi, lo;
};

// hi = binary64 nearest to the value, lo = binary64 nearest to value - hi.
const RawCase kRaw[] = {
    {"pi", _dubla_pi_raw, UINT64_C(0x400921fb54442d18), UINT64_C(0x3ca1a62633145c07)},
    {"e", _dubla_e_raw, UINT64_C(0x4005bf0a8b145769), UINT64_C(0x3ca4d57ee2b1013a)},
    {"sqrt2", _dubla_sqrt2_raw, UINT64_C(0x3ff6a09e667f3bcd), UINT64_C(0xbc9bdd3413b26456)},
    {"ln2", _dubla_ln2_raw, UINT64_C(0x3fe62e42fefa39ef), UINT64_C(0x3c7abc9e3b39803f)},
    {"ln10", _dubla_ln10_raw, UINT64_C(0x40026bb1bbb55516), UINT64_C(0xbcaf48ad494ea3e9)},
    {"pi/2", _dubla_pi_over_2_raw, UINT64_C(0x3ff921fb54442d18), UINT64_C(0x3c91a62633145c07)},
    {"2/pi", _dubla_two_over_pi_raw, UINT64_C(0x3fe45f306dc9c883), UINT64_C(0xbc86b01ec5417056)},
    {"ln2/16", _dubla_ln2_16_raw, UINT64_C(0x3fa62e42fefa39ef), UINT64_C(0x3c3abc9e3b39803f)},
};

::testing::AssertionResult RowBits(dubla x, uint64_t hi, uint64_t lo) {
    double h, l;
    dubla_extract(x, &h, &l);
    if (bits(h) == hi && bits(l) == lo) return ::testing::AssertionSuccess();
    char buf[160];
    std::snprintf(buf, sizeof buf, "got %016" PRIx64 " %016" PRIx64 ", want %016" PRIx64 " %016" PRIx64, bits(h),
                  bits(l), hi, lo);
    return ::testing::AssertionFailure() << buf;
}

TEST(Consts, RawConstantBits) {
    for (const auto &c : kRaw) EXPECT_TRUE(RowBits(_dubla_from_raw(c.raw), c.hi, c.lo)) << c.name;
}

TEST(Consts, ExactScalings) {
    // pi/2 and (ln 2)/16 differ from pi and ln 2 only in the exponent.
    EXPECT_EQ(_dubla_pi_over_2_raw[0], _dubla_pi_raw[0] / 2);
    EXPECT_EQ(_dubla_pi_over_2_raw[1], _dubla_pi_raw[1] / 2);
    EXPECT_EQ(_dubla_ln2_16_raw[0], _dubla_ln2_raw[0] / 16);
    EXPECT_EQ(_dubla_ln2_16_raw[1], _dubla_ln2_raw[1] / 16);
}

TEST(Consts, FromRawCopiesBitsOnly) {
    const double odd[2] = {1.0, 1.0};  // not normalised: stays so
    EXPECT_TRUE(RowBits(_dubla_from_raw(odd), UINT64_C(0x3ff0000000000000), UINT64_C(0x3ff0000000000000)));
    double nan_pair[2];
    const uint64_t nan_bits = UINT64_C(0x7ff0000000000001), neg_zero = UINT64_C(0x8000000000000000);
    std::memcpy(&nan_pair[0], &nan_bits, 8);
    std::memcpy(&nan_pair[1], &neg_zero, 8);
    EXPECT_TRUE(RowBits(_dubla_from_raw(nan_pair), nan_bits, neg_zero));
}

TEST(Consts, TableRowCounts) {
    EXPECT_EQ(sizeof _dubla_exp_table / sizeof _dubla_exp_table[0], 16u);
    EXPECT_EQ(sizeof _dubla_exp_coefs_n16 / sizeof _dubla_exp_coefs_n16[0], 11u);
    EXPECT_EQ(sizeof _dubla_sin_coefs_n4 / sizeof _dubla_sin_coefs_n4[0], 12u);
    EXPECT_EQ(sizeof _dubla_cos_coefs_n4 / sizeof _dubla_cos_coefs_n4[0], 12u);
}

TEST(Consts, TellingTableRows) {
    struct Row {
        const char *why;
        const double *row;
        uint64_t hi, lo;
    } rows[] = {
        {"2^(0/16) is exactly (1, +0)", _dubla_exp_table[0], UINT64_C(0x3ff0000000000000), 0},
        {"2^(1/16)", _dubla_exp_table[1], UINT64_C(0x3ff0b5586cf9890f), UINT64_C(0x3c98a62e4adc610b)},
        {"2^(8/16) is sqrt 2", _dubla_exp_table[8], UINT64_C(0x3ff6a09e667f3bcd), UINT64_C(0xbc9bdd3413b26456)},
        {"2^(15/16)", _dubla_exp_table[15], UINT64_C(0x3ffea4afa2a490da), UINT64_C(0xbc9e9c23179c2893)},
        {"exp row 0: 1/2 with a tiny non-zero low part", _dubla_exp_coefs_n16[0], UINT64_C(0x3fe0000000000000),
         UINT64_C(0xb653025fde8531bb)},
        {"exp row 7: fitted, not the binary64 nearest to 1/9!", _dubla_exp_coefs_n16[7],
         UINT64_C(0x3ec71de3a5534681), UINT64_C(0xbb5580dd82d70771)},
        {"exp row 10 (top coefficient)", _dubla_exp_coefs_n16[10], UINT64_C(0x3e21eee144f36d74),
         UINT64_C(0x3ace8dfd5acbea8d)},
        {"sin row 0: -1/3!", _dubla_sin_coefs_n4[0], UINT64_C(0xbfc5555555555555), UINT64_C(0xbc65555555555555)},
        {"sin row 8: high part already fitted", _dubla_sin_coefs_n4[8], UINT64_C(0xbc62f49b4680cf91),
         UINT64_C(0xb8f8ba1cd5ebc90d)},
        {"sin row 11", _dubla_sin_coefs_n4[11], UINT64_C(0x3ab3f3cf7b700b13), UINT64_C(0x375e2ebcdbb8447f)},
        {"cos row 0: -1/2 with a non-zero low part", _dubla_cos_coefs_n4[0], UINT64_C(0xbfe0000000000000),
         UINT64_C(0x3933145e4b37aeb8)},
        {"cos row 1: 1/4!", _dubla_cos_coefs_n4[1], UINT64_C(0x3fa5555555555555), UINT64_C(0x3c45555555555555)},
        {"cos row 11", _dubla_cos_coefs_n4[11], UINT64_C(0x3aff2cf4d8758424), UINT64_C(0xb79681588a0c67cb)},
    };
    for (const auto &r : rows) EXPECT_TRUE(RowBits(_dubla_from_raw(r.row), r.hi, r.lo)) << r.why;
    EXPECT_NE(bits(_dubla_exp_coefs_n16[7][0]), bits(1.0 / 362880.0));
}

TEST(Consts, QuaddConstantsAreTheRawImages) {
    const quadd::float128 *values[] = {&quadd::pi, &quadd::e, &quadd::sqrt2, &quadd::ln2};
    const double *raws[] = {_dubla_pi_raw, _dubla_e_raw, _dubla_sqrt2_raw, _dubla_ln2_raw};
    for (int i = 0; i < 4; ++i) {
        unsigned char got[16], want[16];
        std::memcpy(got, &values[i]->data, 16);
        std::memcpy(want, raws[i], 16);
        EXPECT_EQ(std::memcmp(got, want, 16), 0) << "constant " << i;
    }
}

TEST(Consts, ScalarThresholdBits) {
    // Decimal literals of the kernel and the functions, read back as the
    // bit patterns they are meant to be.
    struct Case {
        const char *name;
        double value;
        uint64_t want;
    } cases[] = {
        {"largest finite", DUBLA_DBL_MAX_, UINT64_C(0x7fefffffffffffff)},
        {"splitter 2^27 + 1", DUBLA_SPLITTER_, UINT64_C(0x41a0000002000000)},
        {"splitting guard", DUBLA_SPLIT_GUARD_, UINT64_C(0x7e3001e0e03dbf70)},
        {"2^-28", DUBLA_TWO_M28_, UINT64_C(0x3e30000000000000)},
        {"2^28", DUBLA_TWO_P28_, UINT64_C(0x41b0000000000000)},
        {"exp overflow", DUBLA_EXP_OVERFLOW_, UINT64_C(0x40862e42fefa39ef)},
        {"exp underflow", DUBLA_EXP_UNDERFLOW_, UINT64_C(0xc0874910d52d3051)},
        {"16 / ln 2", DUBLA_SIXTEEN_OVER_LN2_, UINT64_C(0x40371547652b82fe)},
        {"log second correction", DUBLA_LOG_SECOND_STEP_, UINT64_C(0x3f50624dd2f1a9fc)},
        {"pow integer limit", DUBLA_POW_INT_LIMIT_, UINT64_C(0x43df399b1438a100)},
        {"hyperbolic series", DUBLA_HYP_SERIES_, UINT64_C(0x3f1a36e2eb1c432d)},
    };
    for (const auto &c : cases) EXPECT_EQ(bits(c.value), c.want) << c.name;
}

}  // namespace
