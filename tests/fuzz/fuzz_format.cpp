// fuzz_format.cpp - dubla_to_string_prec on arbitrary 16-byte values, any
// digits and any buffer size.
//
// Input: bytes 0..15 the pair, 16..19 `digits` (any int), 20..21 `buf_size`
// (0..127); missing bytes read as zero.  The text goes into a heap block with
// guard bytes on both sides.  Checks:
//   - nothing is written outside buf[0 .. buf_size-1], nor past the stored
//     NUL, and a null buf or buf_size 0 writes nothing at all;
//   - a cut text is the prefix of the full text, always terminated;
//   - the full text is "nan", "inf", "-inf", the fixed layout -?D+(.D+)? or
//     the scientific layout -?D.D*e[+-]D+, with max(digits, integer digits)
//     mantissa digits (digits clamped to 1..60), at most 67 characters;
//   - for a normalised pair the text starts with '-' exactly when the high
//     part carries a sign bit (NaN aside).
#include <algorithm>
#include <cmath>

#include "dubla_io.h"
#include "fuzz_common.hpp"

namespace {

constexpr size_t kGuard = 32;
constexpr unsigned char kFill = 0xA5;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Mantissa digit count of a well-formed text, or -1 when it is malformed.
int mantissa_digits(const char *t) {
    if (std::strcmp(t, "nan") == 0 || std::strcmp(t, "inf") == 0 || std::strcmp(t, "-inf") == 0) return 0;
    const char *p = t;
    if (*p == '-') p++;
    int n_int = 0, n_frac = 0;
    while (is_digit(*p)) p++, n_int++;
    if (n_int == 0) return -1;
    if (*p == '\0') return n_int;
    if (*p++ != '.') return -1;
    while (is_digit(*p)) p++, n_frac++;
    if (*p == '\0') return n_frac > 0 ? n_int + n_frac : -1;
    if (*p++ != 'e' || n_int != 1) return -1;
    if (*p != '+' && *p != '-') return -1;
    p++;
    if (!is_digit(*p)) return -1;
    while (is_digit(*p)) p++;
    return *p == '\0' ? n_int + n_frac : -1;
}

// Integer digits before the point (or of the whole text without one).
int integer_digits(const char *t) {
    const char *p = t + (*t == '-');
    int n = 0;
    while (is_digit(p[n])) n++;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uint8_t in[22] = {0};
    std::memcpy(in, data, std::min(size, sizeof in));
    const dubla x = dubla_fuzz::load_pair(in);
    int32_t digits;
    std::memcpy(&digits, in + 16, 4);
    const size_t buf_size = (size_t)(in[20] | (in[21] << 8)) % 128;

    // The full text, in a buffer far larger than the longest text.
    char full[256];
    std::memset(full, kFill, sizeof full);
    dubla_to_string_prec(full, sizeof full, x, digits);
    const char *nul = static_cast<const char *>(std::memchr(full, '\0', sizeof full));
    dubla_fuzz::check(nul != nullptr, "full text not terminated");
    const size_t full_len = (size_t)(nul - full);
    dubla_fuzz::check(full_len <= 67, "text longer than 67 characters");
    for (size_t i = full_len + 1; i < sizeof full; i++)
        dubla_fuzz::check((unsigned char)full[i] == kFill, "byte written past the terminator");

    const int n = mantissa_digits(full);
    dubla_fuzz::check(n >= 0, "text outside the grammar");
    if (n > 0) {
        const int want = std::min(std::max((int)digits, 1), 60);
        const bool scientific = std::strchr(full, 'e') != nullptr;
        const int expect = scientific ? want : std::max(want, integer_digits(full));
        dubla_fuzz::check(n == expect, "wrong number of digits");
    }
    if (dubla_fuzz::is_normalised(x)) {
        double hi, lo;
        dubla_extract(x, &hi, &lo);
        dubla_fuzz::check((full[0] == '-') == (std::signbit(hi) != 0), "sign of the text differs from the value's");
    }

    // The same call into exactly buf_size bytes between two guards.
    unsigned char *block = static_cast<unsigned char *>(std::malloc(kGuard + buf_size + kGuard));
    if (block == nullptr) dubla_fuzz::fail("out of memory");
    std::memset(block, kFill, kGuard + buf_size + kGuard);
    char *buf = reinterpret_cast<char *>(block + kGuard);
    dubla_to_string_prec(buf, buf_size, x, digits);
    const size_t kept = buf_size == 0 ? 0 : std::min(full_len, buf_size - 1);
    for (size_t i = 0; i < kGuard; i++) {
        dubla_fuzz::check(block[i] == kFill, "write before the buffer");
        dubla_fuzz::check(block[kGuard + buf_size + i] == kFill, "write after the buffer");
    }
    if (buf_size == 0) {
        std::free(block);
        dubla_to_string_prec(nullptr, (size_t)in[20], x, digits);  // a null buf is a no-op
        return 0;
    }
    dubla_fuzz::check(std::memcmp(buf, full, kept) == 0, "cut text is not a prefix of the full text");
    dubla_fuzz::check(buf[kept] == '\0', "cut text not terminated where it ends");
    for (size_t i = kept + 1; i < buf_size; i++)
        dubla_fuzz::check((unsigned char)buf[i] == kFill, "byte written past the terminator of a cut text");
    std::free(block);
    return 0;
}
