// fuzz_parse.cpp - dubla_from_string on arbitrary bytes.
//
// The input is copied into a heap block of exactly its size plus the
// terminator, so AddressSanitizer reports any read past the NUL.  Checks: the
// parse finishes (libFuzzer's -timeout), gives the same bits twice, and never
// returns a negative zero.
#include <cmath>

#include "dubla_io.h"
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    char *text = static_cast<char *>(std::malloc(size + 1));
    if (text == nullptr) return 0;
    std::memcpy(text, data, size);
    text[size] = '\0';
    const dubla a = dubla_from_string(text);
    const dubla b = dubla_from_string(text);
    std::free(text);
    dubla_fuzz::check(dubla_fuzz::same_bits(a, b), "parsing the same text twice gave different bits");
    double hi, lo;
    dubla_extract(a, &hi, &lo);
    dubla_fuzz::check(!(hi == 0.0 && std::signbit(hi)), "the parser returned a negative zero");
    return 0;
}
