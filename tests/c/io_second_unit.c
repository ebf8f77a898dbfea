/*
 * io_second_unit.c - a second translation unit of test_io_link that includes
 * the headers again: the program links only if they define no symbol twice.
 */
#include "dubla.h"
#include "dubla_consts.h"
#include "dubla_io.h"
#include "dubla_math.h"
#include "dubla_utils.h"

/* The text of 10^e from this unit's own copy of the tables. */
void io_second_unit_pow10_text(char *buf, size_t buf_size, int e) {
    dubla_to_string_prec(buf, buf_size, _dubla_pow10_int(e), 5);
}
