/*
 * dubla_io.h - decimal text in both directions and the 16-byte form of a
 * dubla value; the six C entry points of the library.
 *
 * Linkage.  The six public functions below have C linkage and default
 * visibility (they stay exported from a shared object built with
 * -fvisibility=hidden, such as the Python module).  This header always
 * declares them; it defines them only in the one translation unit that
 * defines DUBLA_IO_IMPLEMENTATION before including it:
 *
 *     #define DUBLA_IO_IMPLEMENTATION
 *     #include "dubla_io.h"
 *
 * src/dubla_io.c is that translation unit: it is compiled into the shared
 * library libdubla (CMake target dubla::dubla) and into the Python module.  A
 * program either links libdubla or compiles src/dubla_io.c (or its own such
 * translation unit) exactly once; every other translation unit includes the
 * header plainly and gets declarations only, so no symbol is defined twice.
 * The tables and helpers (`_dubla_...`) are static: private to each
 * translation unit, never exported.
 *
 * Build rule: every step is one binary64 operation rounded to nearest in the
 * order written; compile with -ffp-contract=off, never with fast-math.
 * Doc blocks follow the template of dubla.h.  Valid C11 and C++17.
 */
#ifndef DUBLA_IO_H
#define DUBLA_IO_H

#include <stddef.h>
#include <stdint.h>

#include "dubla.h"

#if defined(_WIN32)
#define DUBLA_IO_API
#elif defined(__GNUC__) || defined(__clang__)
#define DUBLA_IO_API __attribute__((visibility("default")))
#else
#define DUBLA_IO_API
#endif

DUBLA_FP_BEGIN_

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Public entry points
 * ------------------------------------------------------------------------- */

/*
 * dubla_to_string_prec: writes the decimal text of x with `digits`
 * significant digits into buf, as snprintf does: at most buf_size - 1
 * characters and a terminating NUL; a null buf or buf_size 0 writes nothing.
 * Layouts: fixed ("123.45", "0.00012") when the high part is zero or its
 * magnitude lies in [1e-4, 1e15); otherwise scientific ("1.2345e+20",
 * "5.e-7" for one digit).  The digits are a truncation of the value (the
 * last one is not rounded) and trailing zeros are kept.
 * Domain: every pair; digits is clamped to [1, 60].  The longest text (60
 * digits) is 67 characters plus the NUL.
 * Accuracy (32 digits, random normalised x, docs/accuracy.md): fixed layout
 * 31.7 correct digits median, 27.1 worst; scientific layout 16.4 median,
 * 15.8 worst, because x is scaled by a binary64 power of ten first (exact
 * only up to 10^22), so only the first 16 to 17 digits are faithful.
 * Special values: "nan" for a NaN high part (sign ignored), "inf", "-inf";
 * a zero high part prints in the fixed layout.
 */
DUBLA_IO_API void dubla_to_string_prec(char *buf, size_t buf_size, dubla x, int digits);

/*
 * dubla_to_string: dubla_to_string_prec with 32 significant digits.
 * Domain: every pair; buf as for dubla_to_string_prec (80 bytes always
 * suffice).
 * Accuracy: 31.7 correct digits median in the fixed layout, about 16 in the
 * scientific one (see dubla_to_string_prec).
 * Special values: "nan", "inf", "-inf".
 */
DUBLA_IO_API void dubla_to_string(char *buf, size_t buf_size, dubla x);

/*
 * dubla_print: the 32-digit text of x (dubla_to_string) and a newline on
 * standard output (puts).
 * Domain: every pair.
 * Accuracy: that of dubla_to_string.
 * Special values: "nan", "inf", "-inf".
 */
DUBLA_IO_API void dubla_print(dubla x);

/*
 * dubla_from_string: the value of the decimal text str.  Lenient, never
 * fails: skips ' ', '\t', '\n', '\r'; reads an optional sign, then "nan" or
 * "inf" in any case, or digits with an optional fraction and exponent;
 * ignores whatever follows.  Linear time in the length of the text.
 * Domain: any NUL-terminated text, or a null pointer.
 * Accuracy: integer digits are read in groups of 18, each rounded to
 * binary64 as it is folded in, fraction digits with a rounded double-double
 * weight, and the exponent applied with one binary64 power of ten, so texts
 * longer than about 16 significant integer digits, or with an exponent
 * beyond 22, do not reach full double-double precision.  Read back, the 32-digit text of a random x in [1e-4, 1e15) is within 0.50 u
 * (u = 2^-104) of x in the median and 1.5e4 u at worst; scientific texts
 * come back to about 16 digits (docs/accuracy.md).
 * Special values: a null pointer or text without a number gives (0.0, 0.0);
 * a negative zero never comes out; NaN is always the positive quiet NaN;
 * exponents beyond the range give infinity or zero; exponent digits past the
 * sixth are ignored.
 */
DUBLA_IO_API dubla dubla_from_string(const char *str);

/*
 * dubla_to_bytes: stores x in out[0..15]: the high part's 8 bytes, then the
 * low part's, each as the double lies in host memory.
 * Domain: every pair; out needs 16 writable bytes, no alignment.
 * Accuracy: exact (no conversion).
 * Special values: NaN payloads, zero signs and unnormalised pairs survive;
 * a null out writes nothing.
 */
DUBLA_IO_API void dubla_to_bytes(uint8_t *out, dubla x);

/*
 * dubla_from_bytes: the pair stored by dubla_to_bytes in in[0..15], bit for
 * bit, without renormalisation.
 * Domain: 16 readable bytes, no alignment.
 * Accuracy: exact.
 * Special values: a null in gives (0.0, 0.0).
 */
DUBLA_IO_API dubla dubla_from_bytes(const uint8_t *in);

/* ---------------------------------------------------------------------------
 * Powers of ten
 * ------------------------------------------------------------------------- */

/* _dubla_pow10_pos_table and _dubla_pow10_neg_table, generated by
   tools/gen_pow10.py. */
#include "dubla_pow10.h"

/* ---------------------------------------------------------------------------
 * Internal helpers
 * ------------------------------------------------------------------------- */

/*
 * _dubla_pow10_int: 10^e_val from the tables, both elements unchanged (so
 * exact for 0 <= e_val <= 22 only, binary64-rounded otherwise, low part
 * +0.0).  Below -308 gives (0.0, 0.0); above 308 gives (+inf, 0.0).
 */
static inline dubla _dubla_pow10_int(int e_val) {
    const double *entry;
    if (e_val < -308) return dubla_from_hi_lo(0.0, 0.0);
    if (e_val > 308) return dubla_from_hi_lo(HUGE_VAL, 0.0);
    entry = e_val < 0 ? _dubla_pow10_neg_table[-e_val] : _dubla_pow10_pos_table[e_val];
    return dubla_from_hi_lo(entry[0], entry[1]);
}

/* _dubla_extract_internal: stores the high part of x in *hi, the low in *lo. */
static inline void _dubla_extract_internal(dubla x, double *hi, double *lo) {
    dubla_extract(x, hi, lo);
}

/*
 * _dubla_strncasecmp3: 0 when the first three characters of s1 and s2 agree
 * with 'A'..'Z' folded to 'a'..'z', else the difference at the first
 * mismatch.  Stops at a NUL, so it never reads past the end of either text.
 */
static inline int _dubla_strncasecmp3(const char *s1, const char *s2) {
    int i;
    for (i = 0; i < 3; i++) {
        int c1 = (unsigned char)s1[i];
        int c2 = (unsigned char)s2[i];
        if (c1 >= 'A' && c1 <= 'Z') c1 += 'a' - 'A';
        if (c2 >= 'A' && c2 <= 'Z') c2 += 'a' - 'A';
        if (c1 != c2) return c1 - c2;
        if (c1 == '\0') return 0;
    }
    return 0;
}

/* 1 when the character is an ASCII decimal digit. */
static inline int _dubla_is_digit(char c) { return c >= '0' && c <= '9'; }

/*
 * _dubla_floor_dd: floor of the value hi + lo, read from the high part: one
 * below floor(hi) when hi is an integer and lo pulls the value under it.
 */
static inline double _dubla_floor_dd(double hi, double lo) {
    double f = floor(hi);
    if (f == hi && lo < 0.0) f = f - 1.0;
    return f;
}

/*
 * _dubla_append_digits: appends `count` digits of frac (a value in [0, 1) up
 * to rounding) to buf[*len...]: each is the integer part of frac * 10,
 * clamped to 0..9, and is subtracted from it.  A NaN digit (from a NaN low
 * part) counts as 0.  The caller provides room for count more characters.
 */
static inline void _dubla_append_digits(char *buf, int *len, dubla frac, int count) {
    const dubla ten = dubla_from_hi_lo(10.0, 0.0);
    double f_hi, f_lo, digit;
    int i;
    for (i = 0; i < count; i++) {
        frac = dubla_mul(frac, ten);
        _dubla_extract_internal(frac, &f_hi, &f_lo);
        digit = _dubla_floor_dd(f_hi, f_lo);
        if (!(digit >= 0.0)) digit = 0.0; /* negative, or NaN */
        if (digit > 9.0) digit = 9.0;
        buf[(*len)++] = (char)('0' + (int)digit);
        frac = dubla_sub(frac, dubla_from_hi_lo(digit, 0.0));
    }
}

/* ---------------------------------------------------------------------------
 * Definitions of the entry points (one translation unit only)
 * ------------------------------------------------------------------------- */
#ifdef DUBLA_IO_IMPLEMENTATION

#include <stdio.h>
#include <string.h>

DUBLA_IO_API void dubla_to_string_prec(char *buf, size_t buf_size, dubla x, int digits) {
    const dubla zero = dubla_from_hi_lo(0.0, 0.0);
    const dubla ten = dubla_from_hi_lo(10.0, 0.0);
    double hi, lo, int_part, hi_abs;
    const char *sign;
    char frac_buf[128];
    int frac_len = 0;

    if (buf == NULL || buf_size == 0) return;
    _dubla_extract_internal(x, &hi, &lo);
    if (isnan(hi)) {
        snprintf(buf, buf_size, "nan");
        return;
    }
    if (fabs(hi) > DUBLA_DBL_MAX_) {
        if (hi < 0.0)
            snprintf(buf, buf_size, "-inf");
        else
            snprintf(buf, buf_size, "inf");
        return;
    }
    /* Negative: hi below zero, or a zero hi with a negative lo.  (-0.0, lo)
       with lo not negative is not negative: its "%.0f" text "-0" carries the
       sign instead. */
    sign = "";
    if (hi < 0.0 || (hi == 0.0 && lo < 0.0)) {
        sign = "-";
        x = dubla_sub(zero, x);
        _dubla_extract_internal(x, &hi, &lo);
        /* A non-normalised pair, whose low part overflows the negation or is
           NaN or infinite itself ((-1e308, -1e308), (-1, inf)), leaves a
           NaN or infinite high part here: print the value that pair stands
           for, so that no NaN or infinity reaches the integer conversion of
           the exponent below.  A normalised pair never gets here. */
        if (isnan(hi)) {
            snprintf(buf, buf_size, "nan");
            return;
        }
        if (fabs(hi) > DUBLA_DBL_MAX_) {
            snprintf(buf, buf_size, hi > 0.0 ? "-inf" : "inf");
            return;
        }
    }
    int_part = _dubla_floor_dd(hi, lo);
    /* Only a non-normalised pair such as (-1, 1e10) keeps a negative high
       part after the negation; its integer part is clamped like a digit, so
       that the text never carries a second sign. */
    if (int_part < 0.0) int_part = 0.0;
    hi_abs = fabs(hi);
    if (digits > 60) digits = 60;
    if (digits < 1) digits = 1;
    memset(frac_buf, 0, sizeof frac_buf);

    if (hi_abs > 0.0 && (hi_abs >= 0x1.c6bf526340000p+49 /* 1e15 */ ||
                         hi_abs < 0x1.a36e2eb1c432dp-14 /* 1e-4 */)) {
        /* Scientific: scale into [1, 10) by 10^-exp_val, then one digit, a
           point, digits - 1 more and the exponent. */
        char s_int_buf[64];
        double s_hi, s_lo, s_int_part;
        dubla scaled_x = x;
        int exp_val = (int)floor(log10(hi_abs));
        int shift_exp = -exp_val;
        /* Pre-scale the extremes so that no product overflows or underflows
           and shift_exp ends within [-308, 308]. */
        if (shift_exp > 250) {
            scaled_x = dubla_mul(scaled_x, dubla_from_hi_lo(0x1.658e3ab795204p+830 /* 1e250 */, 0.0));
            shift_exp = -250 - exp_val;
        } else if (shift_exp < -250) {
            scaled_x = dubla_mul(scaled_x, dubla_from_hi_lo(0x1.6e93f5da2824cp-831 /* 1e-250 */, 0.0));
            shift_exp = 250 - exp_val;
        }
        scaled_x = dubla_mul(scaled_x, _dubla_pow10_int(shift_exp));
        /* log10 may be one off near a power of ten: correct once. */
        _dubla_extract_internal(scaled_x, &s_hi, &s_lo);
        if (fabs(s_hi) >= 10.0) {
            scaled_x = dubla_div(scaled_x, ten);
            exp_val += 1;
        } else if (fabs(s_hi) < 1.0) {
            scaled_x = dubla_mul(scaled_x, ten);
            exp_val -= 1;
        }
        _dubla_extract_internal(scaled_x, &s_hi, &s_lo);
        s_int_part = _dubla_floor_dd(s_hi, s_lo);
        /* The leading digit is clamped to 0..9 like the digits after it; it
           lies outside only for a non-normalised pair, whose scaled value can
           leave [1, 10) or overflow to infinity or NaN. */
        if (!(s_int_part >= 0.0)) s_int_part = 0.0;
        if (s_int_part > 9.0) s_int_part = 9.0;
        snprintf(s_int_buf, sizeof s_int_buf, "%.0f", s_int_part);
        _dubla_append_digits(frac_buf, &frac_len, dubla_sub(scaled_x, dubla_from_hi_lo(s_int_part, 0.0)),
                             digits - 1);
        frac_buf[frac_len] = '\0';
        snprintf(buf, buf_size, "%s%s.%se%+d", sign, s_int_buf, frac_buf, exp_val);
    } else {
        /* Fixed: the integer part (below 1e15, so "%.0f" is exact), then as
           many fraction digits as make `digits` in all. */
        char int_buf[128];
        int int_digits, frac_digits_to_extract;
        snprintf(int_buf, sizeof int_buf, "%.0f", int_part);
        int_digits = int_part == 0.0 ? 1 : (int)strlen(int_buf);
        frac_digits_to_extract = digits - int_digits;
        if (frac_digits_to_extract < 0) frac_digits_to_extract = 0;
        _dubla_append_digits(frac_buf, &frac_len, dubla_sub(x, dubla_from_hi_lo(int_part, 0.0)),
                             frac_digits_to_extract);
        frac_buf[frac_len] = '\0';
        if (frac_len > 0)
            snprintf(buf, buf_size, "%s%s.%s", sign, int_buf, frac_buf);
        else
            snprintf(buf, buf_size, "%s%s", sign, int_buf);
    }
}

DUBLA_IO_API void dubla_to_string(char *buf, size_t buf_size, dubla x) {
    dubla_to_string_prec(buf, buf_size, x, 32);
}

DUBLA_IO_API void dubla_print(dubla x) {
    char buf[128];
    dubla_to_string(buf, sizeof buf, x);
    puts(buf);
}

DUBLA_IO_API dubla dubla_from_string(const char *str) {
    const dubla zero = dubla_from_hi_lo(0.0, 0.0);
    dubla res = zero;
    int is_neg = 0;
    uint64_t accum = 0; /* at most 18 digits: below 10^18 < 2^64 */
    int digits = 0;     /* digits in accum, 0..17 between groups */

    if (str == NULL) return zero;
    while (*str == ' ' || *str == '\t' || *str == '\n' || *str == '\r') str++;
    if (*str == '-') {
        is_neg = 1;
        str++;
    } else if (*str == '+') {
        str++;
    }
    if (_dubla_strncasecmp3(str, "nan") == 0) return dubla_from_hi_lo(_dubla_quiet_nan(), 0.0);
    if (_dubla_strncasecmp3(str, "inf") == 0) return dubla_from_hi_lo(is_neg ? -HUGE_VAL : HUGE_VAL, 0.0);

    /* Integer digits, folded in groups of 18, each group rounded to binary64. */
    while (_dubla_is_digit(*str)) {
        accum = accum * 10u + (uint64_t)(*str - '0');
        digits++;
        str++;
        if (digits == 18) {
            res = dubla_add(dubla_mul(res, dubla_from_hi_lo(0x1.bc16d674ec8p+59 /* 1e18 */, 0.0)),
                            dubla_from_hi_lo((double)accum, 0.0));
            accum = 0;
            digits = 0;
        }
    }
    if (digits > 0) res = dubla_add(dubla_mul(res, _dubla_pow10_int(digits)), dubla_from_hi_lo((double)accum, 0.0));

    /* Fraction digits, each weighted by a double-double 10^-k. */
    if (*str == '.') {
        const dubla ten = dubla_from_hi_lo(10.0, 0.0);
        dubla frac_mult = dubla_from_hi_lo(1.0, 0.0);
        str++;
        while (_dubla_is_digit(*str)) {
            double d;
            frac_mult = dubla_div(frac_mult, ten);
            d = (double)(*str - '0');
            res = dubla_add(res, dubla_mul(frac_mult, dubla_from_hi_lo(d, 0.0)));
            str++;
        }
    }

    /* Exponent: whole steps of 1e300, then one table step.  Digits past
       exp_val 100000 are read without effect, so exp_val <= 999999. */
    if (*str == 'e' || *str == 'E') {
        const dubla step = dubla_from_hi_lo(0x1.7e43c8800759cp+996 /* 1e300 */, 0.0);
        int exp_neg = 0, exp_val = 0, e;
        str++;
        if (*str == '-') {
            exp_neg = 1;
            str++;
        } else if (*str == '+') {
            str++;
        }
        while (_dubla_is_digit(*str)) {
            if (exp_val < 100000) exp_val = exp_val * 10 + (*str - '0');
            str++;
        }
        e = exp_val;
        if (exp_neg) {
            while (e > 300) {
                res = dubla_div(res, step);
                e -= 300;
            }
            res = dubla_div(res, _dubla_pow10_int(e));
        } else {
            while (e > 300) {
                res = dubla_mul(res, step);
                e -= 300;
            }
            res = dubla_mul(res, _dubla_pow10_int(e));
        }
    }
    if (is_neg) res = dubla_sub(zero, res);
    return res;
}

DUBLA_IO_API void dubla_to_bytes(uint8_t *out, dubla x) {
    double hi, lo;
    if (out == NULL) return;
    _dubla_extract_internal(x, &hi, &lo);
    memcpy(out, &hi, 8);
    memcpy(out + 8, &lo, 8);
}

DUBLA_IO_API dubla dubla_from_bytes(const uint8_t *in) {
    double hi, lo;
    if (in == NULL) return dubla_from_hi_lo(0.0, 0.0);
    memcpy(&hi, in, 8);
    memcpy(&lo, in + 8, 8);
    return dubla_from_hi_lo(hi, lo);
}

#endif /* DUBLA_IO_IMPLEMENTATION */

#ifdef __cplusplus
}
#endif

DUBLA_FP_END_

#endif /* DUBLA_IO_H */
