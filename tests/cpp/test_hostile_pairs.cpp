// Non-normalised pairs (a low part as large as or larger than the high part,
// NaN or infinite low parts) reach every function through the (N, 2) array
// functions and the 16-byte form.  Such input gives unspecified values but
// never undefined behaviour: the sanitizer build of this test (ASan + UBSan
// with float-cast-overflow, no recovery) fails on any out-of-range
// conversion of a double to an integer.  The formatter also keeps its text
// well-formed for them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "complex128.hpp"
#include "dubla_complex.h"
#include "dubla_io.h"
#include "dubla_math.h"
#include "dubla_utils.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Pair {
    double hi, lo;
};

// Pairs that no arithmetic on normalised values produces.
const Pair kHostile[] = {
    {1.0, 1e300},   {-1.0, 1e10},     {1e308, 1e308},     {-1e308, -1e308}, {9e18, 9e18},
    {1e-300, 1e308}, {0.0, 1.0},      {-0.0, -5.0},       {1.0, kInf},      {-1.0, kNaN},
    {700.0, 1e20},  {-745.0, -1e300}, {4e-323, 1.9e-317}, {1.0, -kInf},     {0.5, 1.7976931348623157e308},
};

volatile double sink;

void use(dubla r) {
    double hi, lo;
    dubla_extract(r, &hi, &lo);
    sink = hi + lo;
}

TEST(HostilePairs, EveryFunctionRunsWithoutUndefinedBehaviour) {
    char buf[128];
    for (const Pair &a : kHostile) {
        const dubla x = dubla_from_hi_lo(a.hi, a.lo);
        for (const Pair &b : kHostile) {
            const dubla y = dubla_from_hi_lo(b.hi, b.lo);
            use(dubla_add(x, y));
            use(dubla_sub(x, y));
            use(dubla_mul(x, y));
            use(dubla_div(x, y));
            use(dubla_pow(x, y));
            use(dubla_fmod(x, y));
            use(dubla_atan2(x, y));
            sink = dubla_cmp(x, y);
            const quadd::complex128 z{quadd::float128{x}, quadd::float128{y}};
            use(dubla_complex_div(z.data, z.data).real);
            use(quadd::tan(z).data.imag);
            use(quadd::tanh(z).data.real);
        }
        for (dubla (*f)(dubla) : {dubla_sqrt, dubla_exp, dubla_log, dubla_sinh, dubla_cosh, dubla_tanh, dubla_floor,
                                  dubla_ceil, dubla_trunc, dubla_round, dubla_sin, dubla_cos, dubla_tan, dubla_atan,
                                  dubla_asin, dubla_acos, dubla_abs})
            use(f(x));
        for (int digits : {1, 2, 17, 32, 60})
            dubla_to_string_prec(buf, sizeof buf, x, digits);
    }
}

// Each row failed before: the first three converted an infinite log10 to int
// (undefined behaviour), the others printed a second sign or a multi-digit
// leading "digit" that the parser does not read back.
struct TextCase {
    double hi, lo;
    const char *expected;
    const char *why;
};

const TextCase kTexts[] = {
    {-1e308, -1e308, "-inf", "negation overflows: the value is -2e308"},
    {-1.0, kInf, "inf", "negation gives (-inf, NaN): the pair stands for +inf"},
    {-1.0, kNaN, "nan", "negation gives a NaN high part"},
    {-1.0, 1e10, "-0.0000000000000000000000000000000", "negated high part stays negative: integer part clamped, no \"--\""},
    {0x8p-1074, 0x3c0000p-1074, "9.9999999999999999999999999999999e-322",
     "scaled high 194274.9: leading digit clamped to 9"},
    {1e20, kInf, "9.9999999999999999999999999999999e+21", "scaled value infinite: leading digit clamped to 9"},
    {1e-300, -1e308, "0.0000000000000000000000000000000e-299", "scaled value negative: leading digit clamped to 0"},
};

TEST(HostilePairs, FormatterTextStaysWellFormed) {
    char buf[128];
    for (const TextCase &c : kTexts) {
        dubla_to_string(buf, sizeof buf, dubla_from_hi_lo(c.hi, c.lo));
        EXPECT_EQ(std::string(buf), c.expected) << c.why;
    }
}

}  // namespace
