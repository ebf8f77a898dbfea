/*
 * test_io_link.c - a strict C11 program that reaches the text and byte
 * functions only through libdubla: it includes dubla_io.h for declarations
 * and links the shared library for the definitions.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "dubla_io.h"

/* Defined in io_second_unit.c, which includes the same headers. */
void io_second_unit_pow10_text(char *buf, size_t buf_size, int e);

static int failures = 0;

#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            failures++;                                               \
        }                                                             \
    } while (0)

static uint64_t bits_of(double d) {
    uint64_t u;
    memcpy(&u, &d, sizeof u);
    return u;
}

static int same_bits(dubla a, dubla b) {
    double ahi, alo, bhi, blo;
    dubla_extract(a, &ahi, &alo);
    dubla_extract(b, &bhi, &blo);
    return bits_of(ahi) == bits_of(bhi) && bits_of(alo) == bits_of(blo);
}

int main(void) {
    char buf[128];
    uint8_t bytes[16];
    dubla tenth, back;
    double hi, lo;

    /* Parse, format, and parse the text again. */
    tenth = dubla_from_string("0.1");
    dubla_extract(tenth, &hi, &lo);
    CHECK(bits_of(hi) == UINT64_C(0x3FB999999999999A));
    dubla_to_string(buf, sizeof buf, tenth);
    CHECK(strcmp(buf, "0.1000000000000000000000000000000") == 0);
    dubla_to_string_prec(buf, sizeof buf, dubla_from_string("-2.5"), 3);
    CHECK(strcmp(buf, "-2.50") == 0);
    dubla_to_string_prec(buf, sizeof buf, dubla_from_string("1e20"), 1);
    CHECK(strcmp(buf, "0.e+20") == 0);

    /* Bytes: the little-endian image of 1.0, and a bit-exact round trip. */
    dubla_to_bytes(bytes, dubla_from_hi_lo(1.0, 0.0));
    {
        static const uint8_t one[16] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0};
        CHECK(memcmp(bytes, one, 16) == 0);
    }
    dubla_to_bytes(bytes, tenth);
    back = dubla_from_bytes(bytes);
    CHECK(same_bits(back, tenth));
    CHECK(same_bits(dubla_from_bytes(NULL), dubla_from_hi_lo(0.0, 0.0)));

    io_second_unit_pow10_text(buf, sizeof buf, -3);
    CHECK(strcmp(buf, "0.0010") == 0);

    dubla_print(tenth);
    if (failures) fprintf(stderr, "%d failure(s)\n", failures);
    return failures ? 1 : 0;
}
