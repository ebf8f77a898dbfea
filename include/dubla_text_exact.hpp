// dubla_text_exact.hpp - exact text of a float128 in both directions:
// correctly rounded decimal, an exact hexadecimal pair form, and integer
// ratios.  These sit beside the fast text of dubla_io.h (float128::to_string,
// dubla_from_string), which truncates and reads leniently; nothing here
// changes that text.
//
// All conversions work on the exact value hi + lo with big-integer
// arithmetic, so every result is the correctly rounded one (ties to even).
// The functions have C++ linkage and are defined in src/text_exact.cpp, which
// is compiled into libdubla and into the Python module.
//
// Terms used below:
//   exact value   the real number hi + lo (no rounding), for any pair,
//                 canonical or not.
//   nearest pair  for a real number v: hi is the binary64 nearest v, lo is the
//                 binary64 nearest v - hi (both round to nearest, ties to
//                 even); a low part that is or rounds to zero is +0.0.  When hi
//                 overflows to +-inf, lo is +0.0.  Subnormal range: hi and lo
//                 are rounded like any binary64, so when |v| < 2^-1022 the low
//                 part holds at most a remainder of 2^-1074 granularity (for a
//                 subnormal hi, lo is +0.0), and below about 2^-969 the pair
//                 carries fewer than 106 bits.  |v| < 2^-1075 (and v =
//                 2^-1075 exactly) gives (+-0.0, +0.0) with the sign of v.
//   canonical     see is_canonical below.
#ifndef QUADD_DUBLA_TEXT_EXACT_HPP
#define QUADD_DUBLA_TEXT_EXACT_HPP

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "float128.hpp"

// Exported from libdubla (C++ linkage, so the names stay mangled); a build
// that compiles src/text_exact.cpp into its own module may define
// QUADD_TEXT_HIDDEN to keep them private to it (the Python module does).
#if (defined(__GNUC__) || defined(__clang__)) && !defined(QUADD_TEXT_HIDDEN)
#define QUADD_TEXT_API __attribute__((visibility("default")))
#else
#define QUADD_TEXT_API
#endif

namespace quadd {

// Layout of to_string_exact.
enum class text_format {
    scientific,  // d.ddd...e+XX with `digits` significant digits (>= 1)
    fixed,       // ddd.ddd with `digits` digits after the point (>= 0)
    general,     // the %g rules with `digits` significant digits: fixed when
                 // -4 <= exponent < digits, else scientific; trailing zeros
                 // and a bare point removed
    shortest     // fewest significant digits that read back as the same pair
};

// A correctly rounded decimal: the value is (-1)^negative * 0.d1d2d3... *
// 10^point, i.e. `point` digits stand before the decimal point (point may be
// <= 0 or larger than digits.size()).  digits holds no leading zeros; it is
// empty only for a zero result.  Finite values only.
struct decimal_digits {
    bool negative = false;
    std::string digits;
    int point = 0;
};

// is_canonical(x): both parts finite, |lo| at most half the gap from hi to
// its neighbour on lo's side, and a zero low part is +0.0.  These are the
// pairs the parsers return, and every one of them survives the exact text
// round trips bit for bit.  They include every pair with fl(hi + lo) == hi
// (the results of the arithmetic, except where a zero low part comes out as
// -0.0, e.g. -Float128(0): such a pair reads back with lo = +0.0, the same
// value), and also the pairs whose lo is exactly half that gap while hi is
// odd: the nearest pair of a number just inside the midpoint (the exact
// value of such a pair, a midpoint, reads back as the even neighbour).
QUADD_TEXT_API bool is_canonical(const float128 &x);

// to_string_exact(x, digits, mode): decimal text of the exact value of x,
// rounded to nearest with ties to even (see text_format for `digits`).
// Exponents are written as e+XX / e-XX with at least two digits, as Python's
// float formatting does.  Shortest uses Python's repr layout with 32 in place
// of 16: fixed with at least one digit after the point when -4 <= exponent <
// 32, else scientific; for a non-canonical pair it writes the exact value
// (which is what the parser returns to the nearest pair).
// Special values: "nan", "inf", "-inf" (a NaN or infinite high part; a
// non-finite low part with a finite high part gives the text of hi + lo).
// `digits` outside its range is clamped (scientific/general to >= 1, fixed to
// >= 0); precision is not otherwise limited.  Accuracy: exact rounding.
QUADD_TEXT_API std::string to_string_exact(const float128 &x, int digits, text_format mode);

// to_string_exact(x, digits): `digits` < 0 gives the shortest text; otherwise
// `digits` significant digits in the general layout with trailing zeros kept
// (%#g), the correctly rounded counterpart of float128::to_string for digits
// = 32 (e.g. "0.33333333333333333333333333333333").
QUADD_TEXT_API std::string to_string_exact(const float128 &x, int digits = -1);

// Correctly rounded digits (finite x): `n` >= 1 significant digits, or
// `decimals` >= 0 digits after the point (the digit string may then be empty:
// a value that rounds to zero), or the shortest digits that read back as x
// (the exact digits when x is not canonical).
QUADD_TEXT_API decimal_digits round_significant(const float128 &x, int n);
QUADD_TEXT_API decimal_digits round_decimals(const float128 &x, int decimals);
QUADD_TEXT_API decimal_digits shortest_digits(const float128 &x);

// from_string_exact(text): the nearest pair to the number the text writes.
// Grammar (that of Python's float(), ASCII only): optional white space
// (space, \t, \n, \r, \v, \f) around the number; an optional sign; then
// "inf", "infinity" or "nan" in any case, or a decimal number
// (digits [. digits] [e [sign] digits], either digit run before or after the
// point may be empty but not both), or a hexadecimal one (0x hexdigits
// [. hexdigits] [p [sign] digits]).  A single underscore may stand between
// two digits.  Texts of any length are read; only the first 1400 significant
// digits and whether any later digit is non-zero matter, which decides every
// rounding exactly.
// Results: the nearest pair; |v| >= DBL_MAX + half an ulp gives (+-inf, 0.0);
// tiny values follow the subnormal rule above; "-0" gives (-0.0, +0.0); NaN
// is (quiet NaN with the text's sign, 0.0).
// Errors: std::invalid_argument, whose message quotes the text, for anything
// else, including an empty text and a NUL byte anywhere in the text.
QUADD_TEXT_API float128 from_string_exact(std::string_view text);

// to_hex_exact(x): the pair in hexadecimal, hi then (when lo is not +0.0) the
// sign of lo and its magnitude, each part written as Python's float.hex does:
//   "0x1.5555555555555p-2+0x1.5555555555555p-56"
//   "0x1.0000000000000p+0-0x1.0000000000000p-60"
//   "0x0.0p+0", "-0x0.0p+0-0x0.0p+0" (the pair (-0.0, -0.0))
// Special values: "nan", "inf", "-inf" for a non-finite high part (lo is not
// written).  Exact for every finite pair, canonical or not.
QUADD_TEXT_API std::string to_hex_exact(const float128 &x);

// from_hex_exact(text): reads one hexadecimal number or a pair of them.
// Grammar per term: that of Python's float.fromhex ([sign] [0x] hexdigits
// [. hexdigits] [p [sign] digits], or inf/infinity/nan), optional white space
// around the whole text; two terms are joined by the sign of the second.
// One term: the nearest pair to its exact value (extra bits go into lo).
// Two terms: the pair (a, b) as written, each term rounded to binary64 (so
// to_hex_exact text reads back bit for bit, non-canonical pairs included).
// Errors: std::invalid_argument quoting the text.
QUADD_TEXT_API float128 from_hex_exact(std::string_view text);

// The exact value of a finite x as numerator / denominator in lowest terms,
// the denominator a positive power of two; both as decimal digit strings, the
// numerator with a leading '-' when negative (zero is "0" / "1" whatever its
// sign).  Errors: std::domain_error for NaN or an infinity.
struct integer_ratio {
    std::string numerator, denominator;
};
QUADD_TEXT_API integer_ratio to_ratio_exact(const float128 &x);

// from_ratio(num, den): the nearest pair to num / den, correctly rounded.
// num and den are decimal integers with an optional sign (no white space).
// Errors: std::invalid_argument for malformed text, std::domain_error for a
// zero denominator.
QUADD_TEXT_API float128 from_ratio(std::string_view num, std::string_view den);

// from_ratio_bytes: the same from magnitudes given as little-endian bytes and
// separate signs (how the Python binding hands over ints of any size).
QUADD_TEXT_API float128 from_ratio_bytes(const unsigned char *num, std::size_t num_len, bool num_negative,
                                         const unsigned char *den, std::size_t den_len, bool den_negative);

// is_integer(x): whether the exact value hi + lo is an integer (false for NaN
// and infinities).
QUADD_TEXT_API bool is_integer(const float128 &x);

}  // namespace quadd

#endif  // QUADD_DUBLA_TEXT_EXACT_HPP
