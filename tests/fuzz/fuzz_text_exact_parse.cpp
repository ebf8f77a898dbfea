// fuzz_text_exact_parse.cpp - quadd::from_string_exact and from_hex_exact on
// arbitrary bytes (the text is a string_view of exactly the input, so any
// read past its end is an AddressSanitizer report).
//
// Checks: a text is either refused with std::invalid_argument or read; a
// finite result is canonical (the nearest pair of some number); it formats
// and reads back bit for bit through the shortest decimal and through the
// hexadecimal form; the same text read twice gives the same bits.
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dubla_text_exact.hpp"
#include "fuzz_common.hpp"

namespace {

void check_result(const quadd::float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    if (std::isnan(hi) || std::isinf(hi)) {
        dubla_fuzz::check(lo == 0.0 && !std::signbit(lo), "a special value with a low part other than +0.0");
        return;
    }
    dubla_fuzz::check(quadd::is_canonical(x), "the parser returned a pair that is not canonical");
    const std::string text = quadd::to_string_exact(x);
    dubla_fuzz::check(dubla_fuzz::same_bits(quadd::from_string_exact(text).data, x.data),
                      "the shortest decimal of a parsed value does not read back");
    dubla_fuzz::check(dubla_fuzz::same_bits(quadd::from_hex_exact(quadd::to_hex_exact(x)).data, x.data),
                      "the hex form of a parsed value does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;  // long texts are covered by the tests; keep runs fast
    std::string owned(reinterpret_cast<const char *>(data), size);
    const std::string_view text(owned);
    try {
        const quadd::float128 a = quadd::from_string_exact(text);
        const quadd::float128 b = quadd::from_string_exact(text);
        dubla_fuzz::check(dubla_fuzz::same_bits(a.data, b.data), "parsing the same text twice gave different bits");
        check_result(a);
    } catch (const std::invalid_argument &) {
    }
    try {
        const quadd::float128 h = quadd::from_hex_exact(text);
        double hi, lo;
        h.extract(hi, lo);
        if (std::isfinite(hi) && std::isfinite(lo))
            dubla_fuzz::check(dubla_fuzz::same_bits(quadd::from_hex_exact(quadd::to_hex_exact(h)).data, h.data),
                              "a hex pair does not read back as written");
    } catch (const std::invalid_argument &) {
    }
    return 0;
}
