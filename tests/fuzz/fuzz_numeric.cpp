// fuzz_numeric.cpp - every lower-layer numeric function on arbitrary pairs.
//
// Input: bytes 0..15 the pair x, 16..31 the pair y, 32..63 a second complex
// value (missing bytes read as zero).  Any bits go in: NaNs with payloads,
// infinities, subnormals and non-normalised pairs such as (1, 1e300), which
// reach the functions through the array functions of the Python module.  The
// sanitizers check that no step has undefined behaviour (a double converted
// to an integer out of range, above all).  For a normalised finite x the
// results of sin, cos and atan, and of exp below its overflow threshold, are
// finite and within their ranges.
#include <cmath>

#include "complex128.hpp"
#include "dubla_complex.h"
#include "dubla_math.h"
#include "dubla_utils.h"
#include "fuzz_common.hpp"

namespace {

using dubla_fuzz::sink;
using dubla_fuzz::use;

void use(const quadd::complex128 &z) {
    use(z.data.real);
    use(z.data.imag);
}

double high(dubla r) {
    double hi, lo;
    dubla_extract(r, &hi, &lo);
    return hi;
}

void check_range(dubla r, double bound, const char *what) {
    dubla_fuzz::check(dubla_fuzz::is_finite_pair(r), what);
    dubla_fuzz::check(std::fabs(high(r)) <= bound, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uint8_t in[64] = {0};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    const dubla x = dubla_fuzz::load_pair(in);
    const dubla y = dubla_fuzz::load_pair(in + 16);

    dubla s, c;
    dubla_sincos(x, &s, &c);
    const dubla unary[] = {
        dubla_neg(x),   dubla_abs(x),   dubla_sqrt(x),  dubla_exp(x),   dubla_log(x),  dubla_sinh(x),
        dubla_cosh(x),  dubla_tanh(x),  dubla_floor(x), dubla_ceil(x),  dubla_trunc(x), dubla_round(x),
        dubla_sin(x),   dubla_cos(x),   dubla_tan(x),   dubla_atan(x),  dubla_asin(x), dubla_acos(x), s, c,
    };
    for (dubla r : unary) use(r);
    sink = dubla_isnan(x) + dubla_isinf(x);

    const dubla binary[] = {dubla_add(x, y), dubla_sub(x, y),  dubla_mul(x, y),   dubla_div(x, y),
                            dubla_pow(x, y), dubla_fmod(x, y), dubla_atan2(x, y), dubla_pow(y, x)};
    for (dubla r : binary) use(r);
    sink = dubla_cmp(x, y) + dubla_eq(x, y) + dubla_lt(x, y) + dubla_gt(x, y) + dubla_le(x, y) + dubla_ge(x, y);

    const quadd::complex128 z{quadd::float128{x}, quadd::float128{y}};
    const quadd::complex128 w{quadd::float128{dubla_fuzz::load_pair(in + 32)},
                              quadd::float128{dubla_fuzz::load_pair(in + 48)}};
    use(z + w);
    use(z - w);
    use(z * w);
    use(z / w);
    use(quadd::abs_sqr(z).data);
    use(quadd::abs(z).data);
    use(quadd::sin(z));
    use(quadd::cos(z));
    use(quadd::tan(z));
    use(quadd::sinh(z));
    use(quadd::cosh(z));
    use(quadd::tanh(z));

    if (dubla_fuzz::is_normalised(x)) {
        const double hi = high(x);
        const double half_pi_bound = 1.5707963267948968;  // pi/2 and a little
        check_range(dubla_sin(x), 1.0, "sin of a finite argument not finite in [-1, 1]");
        check_range(dubla_cos(x), 1.0, "cos of a finite argument not finite in [-1, 1]");
        check_range(dubla_atan(x), half_pi_bound, "atan of a finite argument not finite in [-pi/2, pi/2]");
        if (hi <= 709.78) {
            const dubla e = dubla_exp(x);
            dubla_fuzz::check(dubla_fuzz::is_finite_pair(e), "exp below the overflow threshold not finite");
            dubla_fuzz::check(high(e) >= 0.0, "exp negative");
        }
    }
    return 0;
}
