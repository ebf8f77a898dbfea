/* dubla_more.h compiles as strict C11 and gives the bits the C++ build gives
   (the same steps; tests/cpp/test_more.cpp and the accuracy rows cover the
   functions themselves). */
#include <stdio.h>
#include <string.h>

#include "dubla_more.h"

static int failures = 0;

static void expect_bits(const char *what, dubla got, double hi, double lo) {
    double ghi, glo;
    dubla_extract(got, &ghi, &glo);
    if (memcmp(&ghi, &hi, sizeof hi) != 0 || memcmp(&glo, &lo, sizeof lo) != 0) {
        printf("FAIL %s: got (%a, %a), want (%a, %a)\n", what, ghi, glo, hi, lo);
        failures++;
    }
}

int main(void) {
    const dubla x = dubla_from_hi_lo(0.3, 0x1p-60);
    dubla whole;
    int e = 0;
    expect_bits("log1p", dubla_log1p(x), 0x1.0ca937be1b9dcp-2, -0x1.1c14b52ad49f5p-56);
    expect_bits("expm1", dubla_expm1(x), 0x1.6641632306a56p-2, 0x1.46e033339f268p-56);
    expect_bits("log2", dubla_log2(x), -0x1.bca9c6f53897ap+0, -0x1.f95d11eaa8a98p-54);
    expect_bits("log10", dubla_log10(x), -0x1.0bb6c34d81502p-1, 0x1.88dd9409fbb26p-55);
    expect_bits("exp2", dubla_exp2(x), 0x1.3b2c47bff8329p+0, -0x1.42a9cca466c94p-55);
    expect_bits("cbrt", dubla_cbrt(x), 0x1.56bfea66ef78dp-1, -0x1.a882939cf198cp-58);
    expect_bits("asinh", dubla_asinh(x), 0x1.2ec4ea565fcc1p-2, -0x1.d40951d6504a2p-57);
    expect_bits("acosh", dubla_acosh(dubla_from_double(1.3)), 0x1.834b2cab7f58ep-1, 0x1.a59cfc1691cfp-57);
    expect_bits("atanh", dubla_atanh(x), 0x1.3cf2b50617c95p-2, 0x1.d5ce6c52a6d5p-58);
    expect_bits("hypot", dubla_hypot(x, dubla_from_double(0.4)), 0x1p-1, 0x1.acccccccccccep-57);
    expect_bits("rint", dubla_rint(dubla_from_hi_lo(2.5, -0x1p-60)), 2.0, 0.0);
    expect_bits("ldexp", dubla_ldexp(dubla_from_double(1.5), -1074), 0x1p-1073, 0.0);
    expect_bits("nextafter", dubla_nextafter(dubla_from_double(1.0), dubla_from_double(2.0)), 1.0, 0x1p-106);
    expect_bits("spacing", dubla_spacing(dubla_from_double(-1.0)), -0x1p-106, 0.0);
    expect_bits("copysign", dubla_copysign(x, dubla_from_double(-0.0)), -0.3, -0x1p-60);
    expect_bits("frexp", dubla_frexp(dubla_from_double(8.0), &e), 0.5, 0.0);
    if (e != 4) {
        printf("FAIL frexp exponent %d\n", e);
        failures++;
    }
    expect_bits("modf", dubla_modf(dubla_from_double(-3.75), &whole), -0.75, 0.0);
    expect_bits("modf integer part", whole, -3.0, 0.0);
    printf("%d failed\n", failures);
    return failures != 0;
}
