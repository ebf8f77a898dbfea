// fuzz_text_exact_format.cpp - quadd::to_string_exact on arbitrary 16-byte
// pairs, any layout and digit count.
//
// Input: bytes 0..15 the pair, 16 the layout, 17..18 `digits` (0..399);
// missing bytes read as zero.  Checks:
//   - every finite pair formats in every layout, and the text reads back
//     through from_string_exact without an error (specials included);
//   - a canonical pair reads back bit for bit from its shortest text, and
//     every finite pair from its hexadecimal form;
//   - a scientific text with n digits has exactly n significant digits; for
//     n <= 30 and a canonical pair with the full 106 bits (2^-960 <= |hi| <
//     1e308), the pair it reads back as lies within 2^-105 of that decimal,
//     so formatting that pair with n digits gives the same text again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dubla_text_exact.hpp"
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uint8_t in[19] = {0};
    std::memcpy(in, data, std::min(size, sizeof in));
    const quadd::float128 x = dubla_fuzz::load_pair(in);
    const quadd::text_format mode = static_cast<quadd::text_format>(in[16] % 4);
    const int digits = (int)((in[17] | (in[18] << 8)) % 400);
    double hi, lo;
    x.extract(hi, lo);

    const std::string text = quadd::to_string_exact(x, digits, mode);
    quadd::float128 back;
    try {
        back = quadd::from_string_exact(text);
    } catch (const std::invalid_argument &) {
        dubla_fuzz::fail("the parser refused a text of the formatter");
    }
    if (!dubla_fuzz::is_finite_pair(x.data)) return 0;
    dubla_fuzz::check(dubla_fuzz::same_bits(quadd::from_hex_exact(quadd::to_hex_exact(x)).data, x.data),
                      "the hex form does not read back");
    if (quadd::is_canonical(x))
        dubla_fuzz::check(dubla_fuzz::same_bits(quadd::from_string_exact(quadd::to_string_exact(x)).data, x.data),
                          "the shortest text of a canonical pair does not read back");
    if (mode == quadd::text_format::scientific && std::isfinite(hi + lo)) {
        const int n = std::max(digits, 1);
        const char *p = text.c_str() + (text[0] == '-');
        int count = 0;
        for (; *p && *p != 'e'; p++) count += (*p >= '0' && *p <= '9');
        dubla_fuzz::check(count == n, "wrong number of significant digits");
        if (n <= 30 && quadd::is_canonical(x) && std::fabs(hi) >= 0x1p-960 && std::fabs(hi) < 1e308)
            dubla_fuzz::check(quadd::to_string_exact(back, n, mode) == text,
                              "a rounded text does not reformat to itself");
    }
    return 0;
}
