// The value type, ordering, classification and the exact kernel, bit for bit:
// every expected result below is fixed by the algorithm (exact products and
// sums, the nearest double-double of a quotient, or a special-value rule).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

#include "dubla.h"
#include "dubla_utils.h"
#include "float128.hpp"
#include "bit_test_support.hpp"

namespace {

using namespace dubla_test;

constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest finite binary64, DBL_MAX. Its ulp is 2^971.
constexpr double kMax = 1.7976931348623157e308;

// Used where the kernel gives NaN in both parts: inf - inf, a NaN operand and 0 * inf.
bool BothNan(dubla x) {
    Pair p = parts(x);
    return std::isnan(p.hi) && std::isnan(p.lo);
}

// ---------------------------------------------------------------------------
// Construction, decomposition, negation, absolute value
// ---------------------------------------------------------------------------

TEST(Construction, PartsAreStoredAsGiven) {
    // dubla_from_double always gives a +0.0 low part, even for -0.0.
    EXPECT_TRUE(SameBits(dubla_from_double(2.5), {2.5, 0.0}));
    EXPECT_TRUE(SameBits(dubla_from_double(-0.0), {-0.0, 0.0}));  // low part is +0.0
    EXPECT_TRUE(SameBits(dubla_from_hi_lo(1.0, 1e-300), {1.0, 1e-300}));
    // Not normalised: (1, 1) stays (1, 1) although hi + lo = 2.
    EXPECT_TRUE(SameBits(dubla_from_hi_lo(1.0, 1.0), {1.0, 1.0}));
    // The construction does no arithmetic, so even a signalling NaN keeps its exact bits and the
    // sign of the -0.0 low part survives.
    const double payload = from_bits(UINT64_C(0x7FF0000000000123));  // signalling NaN kept as is
    Pair p = parts(dubla_from_hi_lo(payload, -0.0));
    EXPECT_EQ(bits(p.hi), UINT64_C(0x7FF0000000000123));
    EXPECT_EQ(bits(p.lo), bits(-0.0));
}

TEST(Construction, NegFlipsBothSignBits) {
    struct Case {
        Pair in, want;
        const char *why;
    } cases[] = {
        {{1.0, 1e-17}, {-1.0, -1e-17}, "both parts change sign"},
        {{0.0, 0.0}, {-0.0, -0.0}, "zeros get a sign bit too"},
        {{-kInf, 0.0}, {kInf, -0.0}, "infinity"},
        {{kQuietNan, 0.0}, {from_bits(UINT64_C(0xFFF8000000000000)), -0.0}, "NaN sign bit flips, payload kept"},
    };
    for (const auto &c : cases) EXPECT_TRUE(SameBits(dubla_neg(dd(c.in.hi, c.in.lo)), c.want)) << c.why;
}

// The sign comes from the high part, or from the low part when the high part is a zero. A negative
// value has both parts flipped. A zero high part becomes +0 with |lo|. A NaN high part returns the
// input bits unchanged.
TEST(Construction, AbsTable) {
    const double nan_payload = from_bits(UINT64_C(0xFFF8000000000042));
    struct Case {
        Pair in, want;
        const char *why;
    } cases[] = {
        {{-1.0, 1e-17}, {1.0, -1e-17}, "negative hi: both parts flip"},
        {{2.0, -1e-17}, {2.0, -1e-17}, "positive hi: unchanged"},
        {{-0.0, -0.0}, {0.0, 0.0}, "zero hi: (+0, |lo|)"},
        {{0.0, -1e-300}, {0.0, 1e-300}, "zero hi with a negative low part is a negative value"},
        {{-0.0, 1e-300}, {0.0, 1e-300}, "negative zero hi with positive low part"},
        {{-kInf, 0.0}, {kInf, -0.0}, "-inf"},
        // A NaN high part is returned unchanged rather than turned into (+0, |lo|).
        {{nan_payload, -3.0}, {nan_payload, -3.0}, "NaN stays NaN"},
    };
    for (const auto &c : cases) EXPECT_TRUE(SameBits(dubla_abs(dd(c.in.hi, c.in.lo)), c.want)) << c.why;
}

// ---------------------------------------------------------------------------
// Ordering and classification
// ---------------------------------------------------------------------------

TEST(Ordering, LexicographicOnHiThenLo) {
    // dubla_cmp orders by the high part, then by the low part, whether or not the pair is
    // normalised. A NaN low part in either operand gives -1, so such a pair is "less" both ways.
    struct Case {
        Pair a, b;
        int cmp;
        const char *why;
    } cases[] = {
        {{1.0, 1e-20}, {1.0, 0.0}, 1, "low part decides when hi ties"},
        {{1.0, 0.0}, {1.0, -0.0}, 0, "signed zero low parts are equal"},
        {{-0.0, 0.0}, {0.0, 0.0}, 0, "signed zero high parts are equal"},
        {{1.0, -1e-20}, {1.0, 0.0}, -1, "negative low part"},
        {{2.0, -1.0}, {1.0, 1.0}, 1, "high part first even when not normalised"},
        {{-kInf, 0.0}, {-kMax, 0.0}, -1, "infinity orders"},
        {{1.0, kQuietNan}, {2.0, 0.0}, -1, "NaN low part compares as -1"},
        {{2.0, 0.0}, {1.0, kQuietNan}, -1, "NaN low part in b too"},
    };
    for (const auto &c : cases) {
        dubla a = dd(c.a.hi, c.a.lo), b = dd(c.b.hi, c.b.lo);
        // Each predicate must agree with cmp whenever neither high part is NaN.
        EXPECT_EQ(dubla_cmp(a, b), c.cmp) << c.why;
        EXPECT_EQ(dubla_eq(a, b), c.cmp == 0) << c.why;
        EXPECT_EQ(dubla_gt(a, b), c.cmp > 0) << c.why;
        EXPECT_EQ(dubla_lt(a, b), c.cmp < 0) << c.why;
        EXPECT_EQ(dubla_ge(a, b), c.cmp >= 0) << c.why;
        EXPECT_EQ(dubla_le(a, b), c.cmp <= 0) << c.why;
    }
}

TEST(Ordering, NanHighPartMakesEveryPredicateFalse) {
    // Predicates with a NaN high part are all false, in both operand orders and against itself.
    // This does not follow from cmp, which the Ordering test pins only for NaN low parts.
    const dubla n = dd(kQuietNan, 0.0);
    const dubla others[] = {n, dd(1.0), dd(-kInf), dd(0.0)};
    for (dubla y : others) {
        for (int swap = 0; swap < 2; ++swap) {
            dubla a = swap ? y : n, b = swap ? n : y;
            EXPECT_EQ(dubla_eq(a, b), 0);
            EXPECT_EQ(dubla_lt(a, b), 0);
            EXPECT_EQ(dubla_le(a, b), 0);
            EXPECT_EQ(dubla_gt(a, b), 0);
            EXPECT_EQ(dubla_ge(a, b), 0);
        }
    }
}

// Only the high part decides isnan and isinf, so a NaN or infinite low part under a finite high
// part is not reported.
TEST(Classification, LooksAtHighPartOnly) {
    struct Case {
        Pair x;
        int isnan, isinf;
        const char *why;
    } cases[] = {
        {{kQuietNan, 0.0}, 1, 0, "NaN"},
        {{1.0, kQuietNan}, 0, 0, "NaN low part is not looked at"},
        {{-kInf, 0.0}, 0, 1, "-inf"},
        {{kInf, kQuietNan}, 0, 1, "+inf"},
        {{1e308, 1e291}, 0, 0, "large finite"},
        {{kMax, 0.0}, 0, 0, "largest finite"},
        {{1.0, kInf}, 0, 0, "infinite low part is not looked at"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dubla_isnan(dd(c.x.hi, c.x.lo)), c.isnan) << c.why;
        EXPECT_EQ(dubla_isinf(dd(c.x.hi, c.x.lo)), c.isinf) << c.why;
    }
}

// ---------------------------------------------------------------------------
// Kernel: exact product error
// ---------------------------------------------------------------------------

TEST(ExactMulErr, ErrorOfTheRoundedProduct) {
    // dubla_exact_mul_err gives the exact error a*b - p, where p is the rounded product passed in.
    // Above the guard threshold of 6.7e299, a factor is scaled down and the other up before
    // splitting, so that the split does not overflow.
    struct Case {
        double a, b, err;
        const char *why;
    } cases[] = {
        {0.1, 0.1, -0x1.eb851eb851eb8p-61, "ordinary product"},
        {1e305, 0.3, -0x1.d2a1be4048f90p+956, "guard scales a down, b up"},
        {0.3, 1e305, -0x1.d2a1be4048f90p+956, "guard scales b down, a up"},
        {6.7e299, 0.3, -0x1.99b1a4cfe32c0p+940, "at the guard threshold: no scaling needed"},
        {kMax, 0.75, 0x1p+969, "largest finite factor: splitting would overflow without the guard"},
        {kMax, 1.0, 0.0, "product at the top of the range: the partial products must not overflow"},
        {0x1.b615a56c79d24p+509, 0x1.2b31814f91917p+514, -0x1.c34d06da2ee20p+968,
         "both factors below the guard, product within 2^-26 of 2^1024"},
    };
    for (const auto &c : cases) EXPECT_EQ(bits(dubla_exact_mul_err(c.a, c.b, c.a * c.b)), bits(c.err)) << c.why;
    // One ulp above the guard threshold: scaled, same exact error.
    const double above = std::nextafter(6.7e299, kInf);
    EXPECT_EQ(bits(dubla_exact_mul_err(above, 0.3, above * 0.3)), bits(-0x1.99c9b0062cbe8p+939));
}

// ---------------------------------------------------------------------------
// Kernel: add, sub, mul, div
// ---------------------------------------------------------------------------

enum class Op { add, sub, mul, div };

dubla apply(Op op, dubla a, dubla b) {
    switch (op) {
        case Op::add: return dubla_add(a, b);
        case Op::sub: return dubla_sub(a, b);
        case Op::mul: return dubla_mul(a, b);
        case Op::div: return dubla_div(a, b);
    }
    // Reached only for an Op value outside the four enumerators.
    return a;
}

struct BinaryCase {
    Op op;
    Pair a, b, want;
    const char *why;
};

// Each row is checked bit for bit. Overflow gives (+-inf, +0.0). Division by a zero pair, where
// both parts are zero, gives a signed infinity. 0/0, inf/inf and NaN/inf give the positive quiet
// NaN. A finite value over an infinity gives a zero whose sign is the XOR of the operands' signs.
const BinaryCase kBinaryCases[] = {
    // Addition and subtraction.
    {Op::add, {1.0, 0.0}, {1e-20, 0.0}, {1.0, 1e-20}, "two-sum keeps the small addend"},
    {Op::add, {1e16, 0.0}, {1.0, 0.0}, {1e16, 1.0}, "rounding error of the leading sum"},
    {Op::add, {kMax, 0.0}, {kMax, 0.0}, {kInf, 0.0}, "overflow gives (inf, +0)"},
    {Op::add, {kInf, 0.0}, {1.0, 0.0}, {kInf, 0.0}, "inf + finite"},
    {Op::add, {-kInf, 5.0}, {-1.0, 0.0}, {-kInf, 0.0}, "low part dropped on the overflow path"},
    {Op::sub, {1.5, 1e-17}, {1.5, 1e-17}, {0.0, 0.0}, "x - x is +0"},
    {Op::sub, {-kMax, 0.0}, {kMax, 0.0}, {-kInf, 0.0}, "overflow gives (-inf, +0)"},
    {Op::sub, {1.0, 0.0}, {1e-20, 0.0}, {1.0, -1e-20}, "two-difference keeps the small subtrahend"},
    // Multiplication.
    {Op::mul, {1.0 + 0x1p-30, 0.0}, {1.0 + 0x1p-30, 0.0}, {1.0 + 0x1p-29, 0x1p-60}, "exact square"},
    {Op::mul, {1e305, 0.0}, {0.3, 0.0}, {0x1.5df94eb036bacp+1011, -0x1.d2a1be4048f90p+956}, "guard on a"},
    {Op::mul, {0.3, 0.0}, {1e305, 0.0}, {0x1.5df94eb036bacp+1011, -0x1.d2a1be4048f90p+956}, "guard on b"},
    {Op::mul, {1e304, 0.0}, {1.0, 0.0}, {1e304, 0.0}, "guard with the other factor >= 1"},
    {Op::mul, {kMax, 0.0}, {0.75, 0.0}, {0x1.7ffffffffffffp+1023, 0x1p+969}, "largest finite factor"},
    {Op::mul, {1.0, 1e-20}, {3.0, 0.0}, {3.0, 1e-20 * 3.0}, "cross product of the low part"},
    {Op::mul, {kMax, 0.0}, {1.0, 0.0}, {kMax, 0.0}, "largest finite times one"},
    {Op::mul, {kMax, 0.0}, {-1.0, 0.0}, {-kMax, 0.0}, "largest finite times minus one"},
    {Op::mul, {kMax, 0.0}, {2.0, 0.0}, {kInf, 0.0}, "overflow gives (inf, +0)"},
    {Op::mul, {-kMax, 0.0}, {2.0, 0.0}, {-kInf, 0.0}, "overflow gives (-inf, +0)"},
    // Division: general path.
    {Op::div, {1e304, 0.0}, {1e304, 0.0}, {1.0, 0.0}, "splitting guard inside the quotient"},
    {Op::div, {1.0, 0.0}, {3.0, 0.0}, {0x1.5555555555555p-2, 0x1.5555555555555p-56}, "nearest dd of 1/3"},
    {Op::div, {1.0, 0.0}, {10.0, 0.0}, {0x1.999999999999ap-4, -0x1.999999999999ap-58}, "nearest dd of 1/10"},
    {Op::div, {2.0, 0.0}, {3.0, 0.0}, {0x1.5555555555555p-1, 0x1.5555555555555p-55}, "nearest dd of 2/3"},
    {Op::div, {kMax, 0.0}, {kMax, 0.0}, {1.0, 0.0}, "x / x at the top of the range"},
    {Op::div, {kMax, 0.0}, {1.0, 0.0}, {kMax, 0.0}, "x / 1 at the top of the range"},
    {Op::div, {0x1.fffffffffff2ap+1023, 0x1.b0e263400d2dbp+967}, {0x1.fffffffffff2ap+1023, 0x1.b0e263400d2dbp+967},
     {1.0, 0.0}, "x / x with a low part (e^709.782712893384)"},
    // Division: special paths.
    {Op::div, {kInf, 0.0}, {2.0, 0.0}, {kInf, 0.0}, "infinite leading quotient"},
    {Op::div, {1.0, 0.0}, {1e-310, 0.0}, {kInf, 0.0}, "quotient overflows"},
    {Op::div, {-1.0, 0.0}, {1e-310, 0.0}, {-kInf, 0.0}, "quotient overflows, negative"},
    {Op::div, {1.0, 0.0}, {0.0, 0.0}, {kInf, 0.0}, "division by +0"},
    {Op::div, {1.0, 0.0}, {-0.0, 0.0}, {-kInf, 0.0}, "division by -0"},
    {Op::div, {1.0, 0.0}, {0.0, -0.0}, {kInf, 0.0}, "a zero divisor is tested on both parts"},
    {Op::div, {0.0, 0.0}, {0.0, 0.0}, {kQuietNan, 0.0}, "0/0 is the quiet NaN"},
    {Op::div, {-0.0, -0.0}, {0.0, 0.0}, {kQuietNan, 0.0}, "-0/0 is the positive quiet NaN too"},
    {Op::div, {2.0, 0.0}, {kInf, 0.0}, {0.0, 0.0}, "finite / inf"},
    {Op::div, {-1.0, 0.0}, {kInf, 0.0}, {-0.0, 0.0}, "signs differ: -0"},
    {Op::div, {1.0, 0.0}, {-kInf, 0.0}, {-0.0, 0.0}, "signs differ: -0"},
    {Op::div, {-1.0, 0.0}, {-kInf, 0.0}, {0.0, 0.0}, "signs equal: +0"},
    {Op::div, {-0.0, 0.0}, {kInf, 0.0}, {-0.0, 0.0}, "sign bit of a zero counts"},
    {Op::div, {kInf, 0.0}, {kInf, 0.0}, {kQuietNan, 0.0}, "inf / inf"},
    {Op::div, {-kInf, 0.0}, {kInf, 0.0}, {kQuietNan, 0.0}, "-inf / inf is the positive quiet NaN"},
    {Op::div, {from_bits(UINT64_C(0xFFF8000000000001)), 0.0}, {kInf, 0.0}, {kQuietNan, 0.0}, "NaN / inf"},
};

TEST(Kernel, BinaryTable) {
    for (const auto &c : kBinaryCases) {
        dubla got = apply(c.op, dd(c.a.hi, c.a.lo), dd(c.b.hi, c.b.lo));
        // SameBits compares both parts bit for bit, so sign-of-zero and NaN-sign differences count
        // as failures.
        EXPECT_TRUE(SameBits(got, c.want)) << c.why;
    }
}

// At the top of the range the leading sum, product or quotient can be finite
// while the final renormalisation hi = s + t rounds past DBL_MAX: that is an
// overflow too and gives (+-inf, +0.0), not (inf, -inf).  One step less in
// the low part keeps a finite high part, whose bits stay those of the steps.
TEST(Kernel, RenormalisationOverflow) {
    // 2^969 is a quarter of DBL_MAX's ulp of 2^971. Adding another 2^969 makes the low part half
    // an ulp. DBL_MAX has an odd significand, so the tie rounds hi up to infinity. Adding 2^968
    // instead gives a low part of 0x1.8p969, three eighths of an ulp, so hi stays DBL_MAX.
    const dubla top = dd(kMax, 0x1p969);  // DBL_MAX plus a quarter of its ulp
    struct Case {
        const char *op;
        dubla got;
        Pair want;
    } cases[] = {
        {"add", dubla_add(top, dd(0x1p969)), {kInf, 0.0}},
        {"add", dubla_add(top, dd(0x1p968)), {kMax, 0x1.8p969}},
        {"sub", dubla_sub(dubla_neg(top), dd(0x1p969)), {-kInf, 0.0}},
        {"sub", dubla_sub(dubla_neg(top), dd(0x1p968)), {-kMax, -0x1.8p969}},
        {"mul", dubla_mul(top, dd(1.0, 0x1p-54)), {kInf, 0.0}},
        {"mul", dubla_mul(top, dd(-1.0, -0x1p-54)), {-kInf, 0.0}},
        {"mul", dubla_mul(top, dd(1.0, 0x1p-56)), {kMax, 0x1.8p969}},
        {"div", dubla_div(top, dd(1.0, -0x1p-54)), {kInf, 0.0}},
        {"div", dubla_div(top, dd(1.0, -0x1p-56)), {kMax, 0x1.8p969}},
        {"sqrt", dubla_sqrt(top), {0x1p512, -0x1.8000000000008p457}},
    };
    for (const auto &c : cases) EXPECT_TRUE(SameBits(c.got, c.want)) << c.op;
}

// For each a near the threshold and each b, the high part must be the rounded product and the low
// part dubla_exact_mul_err's exact error. Neither path may make the low part NaN through an
// overflowing split.
TEST(Kernel, GuardThresholdNeighbours) {
    // At, just below and just above 6.7e299 the product is exact (hi the
    // rounded product, lo its exact error): the guard is strict, but below it
    // the splitting product cannot overflow either.
    for (double a : {std::nextafter(6.7e299, 0.0), 6.7e299, std::nextafter(6.7e299, kInf)}) {
        for (double b : {0.3, 1.0, 255.0}) {
            Pair p = parts(dubla_mul(dd(a), dd(b)));
            EXPECT_EQ(bits(p.hi), bits(a * b));
            EXPECT_EQ(bits(p.lo), bits(dubla_exact_mul_err(a, b, a * b)));
            EXPECT_FALSE(std::isnan(p.lo)) << std::hexfloat << a << " * " << b;
        }
    }
}

TEST(Kernel, NanParts) {
    // inf - inf and NaN operands travel through the general steps.
    EXPECT_TRUE(BothNan(dubla_add(dd(kInf), dd(-kInf))));
    EXPECT_TRUE(BothNan(dubla_sub(dd(kInf), dd(kInf))));
    EXPECT_TRUE(BothNan(dubla_mul(dd(kQuietNan), dd(2.0))));
    EXPECT_TRUE(BothNan(dubla_div(dd(kQuietNan), dd(2.0))));
    EXPECT_TRUE(BothNan(dubla_mul(dd(0.0), dd(kInf))));
}

// Random normalised pairs with high parts in [2^-60, 2^61) and all four sign combinations.
// Subtraction must match adding the negation bit for bit.
TEST(Kernel, SubIsAddOfNegation) {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> mant(1.0, 2.0), unit(-1.0, 1.0);
    std::uniform_int_distribution<int> ex(-60, 60);
    for (int n = 0; n < 2000; ++n) {
        double ahi = std::ldexp(mant(rng), ex(rng)) * (n & 1 ? -1 : 1);
        double bhi = std::ldexp(mant(rng), ex(rng)) * (n & 2 ? -1 : 1);
        // The low part is within 2^-53 of hi, and dubla_add renormalises the pair.
        dubla a = dubla_add(dd(ahi), dd(ahi * unit(rng) * 0x1p-53));
        dubla b = dubla_add(dd(bhi), dd(bhi * unit(rng) * 0x1p-53));
        EXPECT_TRUE(SameBits(dubla_sub(a, b), parts(dubla_add(a, dubla_neg(b)))));
    }
}

// ---------------------------------------------------------------------------
// Kernel: square root
// ---------------------------------------------------------------------------

TEST(Kernel, SqrtTable) {
    // Negative values give the positive quiet NaN, including a zero high part over a negative low
    // part. A zero high part, +inf and NaN return the input bits unchanged, low part included.
    // Exact squares give exact roots.
    const double nan_payload = from_bits(UINT64_C(0x7FF8000000000123));
    struct Case {
        Pair in, want;
        const char *why;
    } cases[] = {
        {{4.0, 0.0}, {2.0, 0.0}, "exact root"},
        {{0x1p+1022, 0.0}, {0x1p+511, 0.0}, "exact root near the top"},
        {{0x1p-1000, 0.0}, {0x1p-500, 0.0}, "exact root of a power of two"},
        {{1.0 + 0x1p-29, 0x1p-60}, {1.0 + 0x1p-30, 0.0}, "root of an exact square"},
        {{-1.0, 0.0}, {kQuietNan, 0.0}, "negative"},
        {{0.0, -1e-300}, {kQuietNan, 0.0}, "zero hi, negative lo is negative"},
        {{-kInf, 0.0}, {kQuietNan, 0.0}, "-inf"},
        {{-0.0, 0.0}, {-0.0, 0.0}, "-0 unchanged"},
        {{0.0, 1e-300}, {0.0, 1e-300}, "zero hi returns x unchanged"},
        {{kInf, 0.0}, {kInf, 0.0}, "+inf unchanged"},
        {{kInf, 3.0}, {kInf, 3.0}, "+inf unchanged, low part too"},
        {{nan_payload, 5.0}, {nan_payload, 5.0}, "NaN unchanged, payload and low part too"},
    };
    for (const auto &c : cases) EXPECT_TRUE(SameBits(dubla_sqrt(dd(c.in.hi, c.in.lo)), c.want)) << c.why;
}

TEST(Kernel, SqrtAtTheTopOfTheRange) {
    // Within a few ulps of the largest binary64 the first estimate is 2^512,
    // whose square overflows; the root must still be finite and correct
    // (accuracy against mpmath in tests/accuracy).
    for (double x : {kMax, std::nextafter(kMax, 0.0), 0x1.ffffffffffffcp+1023, 0x1.fffffffffff2ap+1023}) {
        // The high part must equal the correctly rounded binary64 root. The low part must be
        // finite and no larger than 2^-53 of the high part.
        Pair r = parts(dubla_sqrt(dd(x)));
        EXPECT_EQ(bits(r.hi), bits(std::sqrt(x))) << std::hexfloat << x;
        EXPECT_TRUE(std::isfinite(r.lo)) << std::hexfloat << x;
        EXPECT_LE(std::fabs(r.lo), 0x1p-53 * r.hi);
    }
}

// ---------------------------------------------------------------------------
// quadd::float128
// ---------------------------------------------------------------------------

using quadd::float128;

static_assert(sizeof(float128) == 16, "one dubla, nothing else");
static_assert(alignof(float128) == 16, "SSE2 alignment");
static_assert(std::is_trivially_copyable<float128>::value, "copied by value");
static_assert(std::is_standard_layout<float128>::value, "no base class, no virtual functions");
static_assert(std::is_convertible<double, float128>::value, "constructor from double is implicit");

TEST(Float128, Constructors) {
    // A default float128 holds (+0, +0).
    EXPECT_TRUE(SameBits(float128().data, {0.0, 0.0}));
    EXPECT_TRUE(SameBits(float128(2.5).data, {2.5, 0.0}));
    const float128 from_vector = dd(1.0, 1.0);  // implicit, and taken unchanged
    EXPECT_TRUE(SameBits(from_vector.data, {1.0, 1.0}));
    float128 implicit = 3.0;
    // The parts are preset to 1.0, so an extract that wrote nothing would fail the checks.
    double hi = 1.0, lo = 1.0;
    implicit.extract(hi, lo);
    EXPECT_EQ(bits(hi), bits(3.0));
    EXPECT_EQ(bits(lo), bits(0.0));
}

// Every float128 operator must give the same bits as the C kernel function. A compound assignment
// must return the object it changed.
TEST(Float128, OperatorsForwardAndCompoundAssignMatches) {
    const Pair values[] = {{1.0, 1e-20}, {-3.0, 1e-17}, {1e304, 0.0}, {0.1, -0x1p-60}, {0.0, 0.0}, {kInf, 0.0}};
    for (const auto &x : values) {
        for (const auto &y : values) {
            const float128 a(dd(x.hi, x.lo)), b(dd(y.hi, y.lo));
            const dubla da = a.data, db = b.data;
            // Values include an infinity and a zero, so the special paths of the kernel are
            // checked through the operators as well.
            EXPECT_TRUE(SameBits((a + b).data, parts(dubla_add(da, db))));
            EXPECT_TRUE(SameBits((a - b).data, parts(dubla_sub(da, db))));
            EXPECT_TRUE(SameBits((a * b).data, parts(dubla_mul(da, db))));
            EXPECT_TRUE(SameBits((a / b).data, parts(dubla_div(da, db))));
            float128 c = a;
            EXPECT_EQ(&(c += b), &c);
            EXPECT_TRUE(SameBits(c.data, parts((a + b).data)));
            c = a;
            EXPECT_EQ(&(c -= b), &c);
            EXPECT_TRUE(SameBits(c.data, parts((a - b).data)));
            c = a;
            EXPECT_EQ(&(c *= b), &c);
            EXPECT_TRUE(SameBits(c.data, parts((a * b).data)));
            c = a;
            EXPECT_EQ(&(c /= b), &c);
            EXPECT_TRUE(SameBits(c.data, parts((a / b).data)));
            // Operators ==, < and >= must agree with dubla_eq, dubla_lt and dubla_ge.
            EXPECT_EQ(a == b, dubla_eq(da, db) == 1);
            EXPECT_EQ(a < b, dubla_lt(da, db) == 1);
            EXPECT_EQ(a >= b, dubla_ge(da, db) == 1);
        }
        EXPECT_TRUE(SameBits((-float128(dd(x.hi, x.lo))).data, parts(dubla_neg(dd(x.hi, x.lo)))));
    }
    // Compound assignment with itself as the operand.
    float128 s(dd(1.0, 1e-20));
    // The left operand is also the right one. The result must equal the product of two separate
    // copies.
    s *= s;
    EXPECT_TRUE(SameBits(s.data, parts(dubla_mul(dd(1.0, 1e-20), dd(1.0, 1e-20)))));
}

TEST(Float128, ComparisonsWithNan) {
    const float128 nan_hi(dd(kQuietNan, 0.0)), one(1.0), nan_lo(dd(1.0, kQuietNan)), two(2.0);
    EXPECT_FALSE(nan_hi == nan_hi);
    EXPECT_TRUE(nan_hi != nan_hi);
    EXPECT_FALSE(nan_hi < one || nan_hi <= one || nan_hi > one || nan_hi >= one);
    EXPECT_FALSE(one < nan_hi || one <= nan_hi || one > nan_hi || one >= nan_hi);
    // A NaN low part under a finite high part: cmp says -1 both ways.
    EXPECT_FALSE(quadd::isnan(nan_lo));
    // A NaN low part makes cmp return -1 both ways, so < holds both ways. For nan_lo against
    // itself, == is false and != is true, <= is true and >= is false.
    EXPECT_TRUE(nan_lo < two);
    EXPECT_TRUE(two < nan_lo);
    EXPECT_FALSE(nan_lo == nan_lo);
    EXPECT_TRUE(nan_lo != nan_lo);
    EXPECT_TRUE(nan_lo <= nan_lo);
    EXPECT_FALSE(nan_lo >= nan_lo);
    // -0.0 and +0.0 in the high part compare equal, as in the Ordering table.
    EXPECT_TRUE(float128(dd(-0.0, 0.0)) == float128(0.0));
}

TEST(Float128, FreeFunctionsOfTheKernel) {
    // The quadd free functions must give the kernel's bits: sqrt of 4 is exact, and abs flips both
    // parts of a negative pair.
    EXPECT_TRUE(SameBits(quadd::sqrt(float128(4.0)).data, {2.0, 0.0}));
    EXPECT_TRUE(SameBits(quadd::abs(float128(dd(-1.0, 1e-17))).data, {1.0, -1e-17}));
    EXPECT_TRUE(quadd::isnan(float128(dd(kQuietNan, 0.0))));
    EXPECT_TRUE(quadd::isinf(float128(-kInf)));
    EXPECT_FALSE(quadd::isinf(float128(dd(1e308, 1e291))));
}

}  // namespace
