/* The lower layer compiles as strict C11 and gives the kernel's results. */
#include <stdio.h>
#include <string.h>

#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_math.h"
#include "dubla_utils.h"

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
    dubla one = dubla_from_double(1.0);
    /* (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60 exactly. */
    dubla a = dubla_from_double(1.0 + 0x1p-30);
    expect_bits("square", dubla_mul(a, a), 1.0 + 0x1p-29, 0x1p-60);
    expect_bits("1 + 1e-20", dubla_add(one, dubla_from_double(1e-20)), 1.0, 1e-20);
    expect_bits("1/3", dubla_div(one, dubla_from_double(3.0)), 0x1.5555555555555p-2, 0x1.5555555555555p-56);
    expect_bits("sqrt 4", dubla_sqrt(dubla_from_double(4.0)), 2.0, 0.0);
    expect_bits("exp 0", dubla_exp(dubla_from_double(0.0)), 1.0, 0.0);
    expect_bits("pi raw", _dubla_from_raw(_dubla_pi_raw), 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53);
    if (!dubla_lt(one, dubla_from_double(2.0)) || dubla_isnan(one)) {
        printf("FAIL ordering\n");
        failures++;
    }
    printf("%d passed, %d failed\n", 7 - failures, failures);
    return failures != 0;
}
