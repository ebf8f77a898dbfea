/* The complex record and its arithmetic compile as strict C11. */
#include <stdio.h>
#include <string.h>

#include "dubla_complex.h"

static int failures = 0;

static void expect_bits(const char *what, dubla got, double hi, double lo) {
    double ghi, glo;
    dubla_extract(got, &ghi, &glo);
    if (memcmp(&ghi, &hi, sizeof hi) != 0 || memcmp(&glo, &lo, sizeof lo) != 0) {
        printf("FAIL %s: got (%a, %a), want (%a, %a)\n", what, ghi, glo, hi, lo);
        failures++;
    }
}

static dubla_complex make(double re, double im) {
    dubla_complex z;
    z.real = dubla_from_double(re);
    z.imag = dubla_from_double(im);
    return z;
}

int main(void) {
    dubla_complex p = dubla_complex_mul(make(1.0, 2.0), make(3.0, 4.0));
    dubla_complex q = dubla_complex_div(p, make(3.0, 4.0));
    dubla_complex s = dubla_complex_sub(dubla_complex_add(q, make(0.5, 0.25)), make(0.5, 0.25));
    expect_bits("(1+2i)(3+4i) real", p.real, -5.0, 0.0);
    expect_bits("(1+2i)(3+4i) imag", p.imag, 10.0, 0.0);
    expect_bits("(-5+10i)/(3+4i) real", q.real, 1.0, 0.0);
    expect_bits("(-5+10i)/(3+4i) imag", q.imag, 2.0, 0.0);
    expect_bits("add then sub real", s.real, 1.0, 0.0);
    expect_bits("add then sub imag", s.imag, 2.0, 0.0);
    expect_bits("|3+4i|^2", dubla_complex_abs_sqr(make(3.0, 4.0)), 25.0, 0.0);
    expect_bits("|3+4i|", dubla_complex_abs(make(3.0, 4.0)), 5.0, 0.0);
    printf("%d failed\n", failures);
    return failures != 0;
}
