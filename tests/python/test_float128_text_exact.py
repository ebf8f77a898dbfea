"""Exact text of Float128: correctly rounded decimal (format, to_string_exact),
the strict parser from_string_exact, the hexadecimal pair form, integer
ratios and is_integer.

References are Python's own exact arithmetic: fractions.Fraction for the
nearest pair of a number, decimal.Decimal for the rounded digits, and float's
format() for pairs whose low part is zero.  Pairs are built and taken apart
with from_parts()/parts() and compared bit for bit through their hexadecimal
form (itself checked against float.hex)."""
import math
import random
import re
from decimal import ROUND_CEILING, ROUND_FLOOR, Decimal, localcontext
from fractions import Fraction

import pytest

from dubla import Complex128, Float128

SEED = 20261214
DBL_MAX = 1.7976931348623157e308
TINY = 5e-324  # smallest subnormal


# ---- helpers ---------------------------------------------------------------

def pair_text(hi, lo):
    """The hex() text of the pair (hi, lo)."""
    if lo == 0 and math.copysign(1, lo) > 0:
        return hi.hex()
    t = lo.hex()
    return hi.hex() + (t if t.startswith("-") else "+" + t)


def make(hi, lo=0.0):
    return Float128.from_parts(hi, lo)


def parts(x):
    return x.parts()


def exact(x):
    hi, lo = parts(x)
    return Fraction(hi) + Fraction(lo)


def nearest_pair(v, negative=False):
    """hex() text of the nearest pair to the rational v (the parsers' rule)."""
    if v == 0:
        return "-0x0.0p+0" if negative else "0x0.0p+0"
    try:
        hi = float(v)
    except OverflowError:
        return "inf" if v > 0 else "-inf"
    if math.isinf(hi):
        return hi.hex()
    lo = float(v - Fraction(hi)) if v != Fraction(hi) else 0.0
    return pair_text(hi, lo + 0.0)  # a zero low part is +0.0


def random_canonical(rng, n):
    """n canonical pairs spread over the whole exponent range, some with a
    subnormal high or low part, some with lo exactly half an ulp (of an even
    or an odd hi)."""
    out = []
    while len(out) < n:
        kind = rng.random()
        hi = math.ldexp(rng.random() + 0.5, rng.randint(-1074, 1023)) * rng.choice((1, -1))
        if not math.isfinite(hi) or hi == 0:
            continue
        u = math.ulp(hi)
        tie = kind < 0.08 and u > TINY and math.frexp(hi)[0] not in (0.5, -0.5)
        if kind < 0.05:
            lo = 0.0
        elif tie:
            lo = math.copysign(u / 2, rng.choice((1, -1)))  # an odd hi makes hi + lo a midpoint
        else:
            lo = (rng.random() - 0.5) * u
        if hi + lo != hi and not tie:
            continue
        out.append(make(hi, lo + 0.0))
    return out


def decimal_of(x):
    hi, lo = parts(x)
    return Decimal(hi) + Decimal(lo)


def float_exponent(text):
    """Decimal writes e+5, float and Float128 write e+05."""
    return re.sub(r"([eE][+-])(\d)$", r"\g<1>0\2", text)


# ---- round trips -----------------------------------------------------------

def test_random_canonical_pairs_round_trip_bit_for_bit():
    rng = random.Random(SEED)
    for x in random_canonical(rng, 3000):
        text = x.to_string_exact()
        assert Float128.from_string_exact(text).hex() == x.hex(), text
        assert Float128.fromhex(x.hex()).hex() == x.hex()
        # Shortest: neither neighbour with one digit fewer reads back.
        digits = len(text.lstrip("-").split("e")[0].replace(".", "").strip("0")) or 1
        if digits > 1:
            with localcontext() as ctx:
                ctx.prec = 2000
                d = decimal_of(x)
                unit = Decimal(1).scaleb(d.adjusted() - (digits - 2))
                for rounding in (ROUND_FLOOR, ROUND_CEILING):
                    shorter = str((d / unit).to_integral_value(rounding) * unit)
                    assert Float128.from_string_exact(shorter).hex() != x.hex(), (text, shorter)


@pytest.mark.parametrize("hi, lo", [
    (1.0, 0.0), (-1.0, -(2.0 ** -53)), (0.1, -5.551115123125783e-18), (DBL_MAX, 0.0),
    (DBL_MAX, 2.0 ** 969), (DBL_MAX, -(2.0 ** 969)), (TINY, 0.0), (2.0 ** -1022, 0.0),
    (2.0 ** -1000, TINY), (2.0 ** -1000, -3 * TINY), (1e308, TINY), (1.0, 2.0 ** -1000),
    (1e23, 8388608.0), (9007199254740992.0, 1.0), (-0.0, 0.0), (0.0, 0.0),
    # lo exactly half an ulp of an odd hi: the nearest pair of numbers just inside the midpoint.
    (1 + 2.0 ** -52, 2.0 ** -53), (-(1 + 2.0 ** -52), -(2.0 ** -53)), (DBL_MAX, 2.0 ** 970), (2.0 ** -1000 + 2.0 ** -1052, TINY),
    (float.fromhex("0x1.52d02c7e04a4fp+76"), 2.0 ** 23),  # the midpoint is an integer: digits beyond it are needed
])
def test_edge_pairs_round_trip(hi, lo):
    x = make(hi, lo)
    assert Float128.from_string_exact(x.to_string_exact()).hex() == x.hex()
    assert Float128.fromhex(x.hex()).hex() == x.hex()
    for digits in (32, 40):
        text = x.to_string_exact(digits)
        with localcontext() as ctx:
            ctx.prec = digits
            assert Decimal(text) == +decimal_of(x)


def test_non_canonical_pairs_print_their_exact_value():
    # fl(hi + lo) != hi: the text is the exact value, which reads back as another pair.
    for text, value in [("0x1p0+0x1p0", Fraction(2)), ("0x1p0+0x1p-1", Fraction(3, 2)),
                        ("0x1p-1074+0x1p-1074", Fraction(2, 2 ** 1074)), ("0x1p0-0x1p-53", 1 - Fraction(1, 2 ** 53))]:
        x = Float128.fromhex(text)
        assert Fraction(Decimal(x.to_string_exact())) == value
        assert Fraction(*x.as_integer_ratio()) == value
        assert Float128.fromhex(x.hex()).hex() == x.hex()  # the pair form keeps the parts as written
    neg_zero = -Float128(0)  # (-0.0, -0.0)
    assert neg_zero.to_string_exact() == "-0.0"
    assert Float128.from_string_exact("-0").hex() == "-0x0.0p+0"
    assert Float128.fromhex(neg_zero.hex()).hex() == neg_zero.hex() == "-0x0.0p+0-0x0.0p+0"


# ---- formatting --------------------------------------------------------------

def test_format_digits_match_decimal_on_the_exact_value():
    rng = random.Random(SEED + 1)
    with localcontext() as ctx:
        ctx.prec = 2000
        for x in random_canonical(rng, 1500):
            d = decimal_of(x)
            for p in (0, 1, 16, 31, 32, 33, 45):
                assert format(x, ".%de" % p) == float_exponent(format(d, ".%de" % p))
                assert format(x, ".%dE" % p) == float_exponent(format(d, ".%dE" % p))
            if abs(d) < Decimal("1e60"):
                for p in (0, 5, 32, 80):
                    assert format(x, ".%df" % p) == format(d, ".%df" % p)
                    assert format(x, ".%d%%" % p) == format(d, ".%d%%" % p)


def test_format_with_more_digits_than_the_exact_value_has():
    # (~2^1001, 2^-1074) has 1383 significant digits and 1074 decimals: beyond them only zeros follow.
    with localcontext() as ctx:
        ctx.prec = 5000
        for x in (Float128.fromhex("0x1.fffp1000+0x1p-1074"), Float128.fromhex("-0x1p-1074"), Float128(1) / Float128(3)):
            d = decimal_of(x)
            for p in (1300, 1382, 1383, 1600):
                assert format(x, ".%de" % p) == float_exponent(format(d, ".%de" % p))
            for p in (1073, 1074, 1200):
                assert format(x, ".%df" % p) == format(d, ".%df" % p)


FLOAT_SPECS = ["e", ".3e", "E", "f", ".2f", "F", "g", ".3g", "G", ".10g", "+.3f", " .3e", "010.3f", "=+12.2e",
               "<12g", "^12.3g", "*>15.4e", ",.2f", "_.2f", "015,.2f", "011,.1f", "#.0f", "#.0e", "#g", "#.3g",
               "z.2f", "z.1e", ".3", ".1", ".17", "-^+20.5", ".0g", "€<14.2e"]


def test_format_mini_language_matches_float_for_binary64_values():
    rng = random.Random(SEED + 2)
    values = [0.0, -0.0, 1.0, -1.5, 0.1, 123.456, 1e16, 1e-5, 1e-4, 9.9999e-5, 0.5, 2.5, 1e22, 1e23, 999999.5,
              -1e-7, DBL_MAX, TINY, math.inf, -math.inf, math.nan, -math.nan]
    values += [rng.uniform(-1e6, 1e6) for _ in range(100)]
    values += [math.ldexp(rng.random(), rng.randint(-1074, 1023)) for _ in range(100)]
    for v in values:
        for spec in FLOAT_SPECS:
            assert format(Float128(v), spec) == format(v, spec), (v, spec)


@pytest.mark.parametrize("value, spec, text", [
    # str() is the 32-digit truncated text; the format mini-language rounds.
    (Float128(2) / Float128(3), "", "0.6666666666666666666666666666666"),
    # The nearest pair to 2/3 lies 2e-33 below it, so 32 digits end in 6 and 31 in 7.
    (Float128(2) / Float128(3), ".32g", "0.66666666666666666666666666666666"),
    (Float128(2) / Float128(3), ".31g", "0.6666666666666666666666666666667"),
    (Float128.from_ratio(2 * 10 ** 20, 3), ".31e", "6.6666666666666666666666666666667e+19"),
    (Float128(1) / Float128(3), ">12", "0.3333333333333333333333333333333"),
    (Float128(1) / Float128(3), "^40", "   0.3333333333333333333333333333333    "),
    (Float128(1) / Float128(3), "+", "+0.3333333333333333333333333333333"),
    (Float128(12345.5), ",", "12,345.500000000000000000000000000"),
    (Float128("0.000001"), ".3%", "0.000%"),
])
def test_format_examples(value, spec, text):
    assert format(value, spec) == text


def test_empty_spec_and_str_keep_the_32_digit_text():
    for x in (Float128(1) / Float128(3), Float128("1e23"), Float128(-2.5), Float128(math.nan)):
        assert format(x, "") == str(x) == x.to_string()
        assert f"{x}" == str(x)


@pytest.mark.parametrize("spec, message", [
    ("x", "Unknown format code 'x'"), ("d", "Unknown format code 'd'"), (".f", "missing precision"),
    (",_f", "Cannot specify both"), ("10.3fz", "Invalid format specifier"),
])
def test_bad_format_specs(spec, message):
    with pytest.raises(ValueError, match=message):
        format(Float128(1.5), spec)


def test_to_string_exact_digits():
    x = Float128(2) / Float128(3) * Float128(1e20)
    assert x.to_string_exact(32) == "66666666666666666666.666666666667"
    assert Float128(1.5).to_string_exact(32) == "1.5000000000000000000000000000000"
    assert Float128(1e-7).to_string_exact(3) == "1.00e-07"
    assert Float128(1.5).to_string_exact() == "1.5"
    assert Float128.from_string_exact("1e40").to_string_exact() == "1e+40"
    assert Float128.from_string_exact("-1234.5e-30").to_string_exact() == "-1.2345e-27"
    assert Float128(math.inf).to_string_exact() == "inf" and Float128(math.nan).to_string_exact(5) == "nan"
    with pytest.raises(ValueError):
        x.to_string_exact(0)


def test_complex_format_matches_complex():
    rng = random.Random(SEED + 3)
    for _ in range(100):
        a, b = rng.uniform(-1e3, 1e3), rng.choice((rng.uniform(-1e3, 1e3), 0.0, -0.0))
        for spec in (".3f", "e", ".2e", "g", ".5g", ">30.3f", "^30g", "+.2f", "#.0f", "E", ",.2f", "*^40.3e"):
            assert format(Complex128(a, b), spec) == format(complex(a, b), spec)
    z = Complex128(1, 2)
    assert format(z, "") == str(z)
    with pytest.raises(ValueError):
        format(z, "010.2f")


# ---- parsing -----------------------------------------------------------------

def test_random_decimal_and_hex_texts_parse_to_the_nearest_pair():
    rng = random.Random(SEED + 4)
    for _ in range(3000):
        digits = "".join(rng.choice("0123456789") for _ in range(rng.choice((1, 17, 33, 40, 120))))
        point = rng.randint(0, len(digits))
        exp = rng.randint(-360, 330)
        sign = rng.choice(("", "-", "+"))
        text = "%s%s.%se%d" % (sign, digits[:point], digits[point:], exp)
        v = Fraction(Decimal(text))
        assert Float128.from_string_exact(text).hex() == nearest_pair(v, sign == "-"), text
        hexdigits = "".join(rng.choice("0123456789abcdef") for _ in range(rng.choice((1, 14, 28, 40))))
        htext = "%s0x%s.%sp%d" % (sign, hexdigits[:1], hexdigits[1:], rng.randint(-1100, 1030))
        hv = Fraction(int(hexdigits, 16)) * Fraction(2) ** (int(htext.rsplit("p", 1)[1]) - 4 * (len(hexdigits) - 1))
        assert Float128.from_string_exact(htext).hex() == nearest_pair(-hv if sign == "-" else hv, sign == "-")


HALF_TINY = Fraction(1, 2 ** 1075)
BIG_TIE = Fraction(2 ** 1024 - 2 ** 970)  # DBL_MAX + half an ulp


@pytest.mark.parametrize("text, value", [
    ("1e23", Fraction(10 ** 23)),                                   # lo = 8388608
    ("9007199254740993", Fraction(9007199254740993)),               # 2^53 + 1: lo = 1
    ("6.02214076e23", Fraction(602214076 * 10 ** 15)),
    ("0.1", Fraction(1, 10)),
    ("1.7976931348623157e308", Fraction(17976931348623157 * 10 ** 292)),
    (str(2 ** 1024 - 2 ** 970 - 1), BIG_TIE - 1),                   # just below the overflow tie: DBL_MAX
    (str(2 ** 1024 - 2 ** 970), BIG_TIE),                           # the tie rounds to even: inf
    ("1e309", None), ("-1e99999999999999999999", None),
    ("4.9e-324", Fraction(49, 10 ** 325)),                          # the smallest subnormal
    ("2.4703282292062328e-324", Fraction(24703282292062328, 10 ** 340)),  # above half of it: rounds up
    ("2.4703282292062327e-324", Fraction(24703282292062327, 10 ** 340)),  # below: zero
    ("0x1p-1075", HALF_TINY),                                       # exactly half: ties to zero
    ("0x1.8p-1074", 3 * HALF_TINY),                                 # tie between 1 and 2 units: 2
    ("0x1p-1000", Fraction(1, 2 ** 1000)),
    ("0x1.00000000000000001p-1000", Fraction(2 ** 68 + 1, 2 ** 1068)),  # lo subnormal
    ("0x1.00000000000008p0", 1 + Fraction(1, 2 ** 53)),              # hi tie to even, lo = 2^-53
    ("0x1.00000000000018p0", 1 + Fraction(3, 2 ** 53)),              # hi tie rounds up, lo negative
    ("1e-400", Fraction(1, 10 ** 400)), ("-1e-400", Fraction(1, 10 ** 400)), ("0e999999", Fraction(0)),
    ("0." + "3" * 500, Fraction(int("3" * 500), 10 ** 500)),
    ("1" + "0" * 400 + "e-400", Fraction(1)),
    ("0." + "0" * 300 + "1" * 300 + "e300", Fraction(int("1" * 300), 10 ** 300)),
    ("1." + "0" * 2000 + "1", 1 + Fraction(1, 10 ** 2001)),          # beyond the kept digits: sticky
    ("9007199254740992." + "0" * 1500 + "1", 9007199254740992 + Fraction(1, 10 ** 1501)),
    (" \t1_000.000_5e-0_3\n", Fraction(10000005, 10 ** 7)),
    (".5", Fraction(1, 2)), ("5.", Fraction(5)), ("+0X1.8P3", Fraction(12)), ("0x.8p1", Fraction(1)),
    ("-0", Fraction(0)),
])
def test_parse_edge_values(text, value):
    got = Float128.from_string_exact(text)
    if value is None:
        assert got.hex() == ("-inf" if text.startswith("-") else "inf")
    else:
        neg = text.strip().startswith("-")
        assert got.hex() == nearest_pair(-value if neg else value, neg), text


def test_parse_words():
    for text, want in [("inf", "inf"), ("-Infinity", "-inf"), ("+INF", "inf"), (" nan ", "nan"), ("-NaN", "nan")]:
        assert Float128.from_string_exact(text).hex() == want


@pytest.mark.parametrize("text", [
    "", " ", "abc", "1e", "1e+", "--1", "+-1", "- 1", "1_", "_1", "1__0", "1._5", "1_.5", "1e_5", "0x", "0x1p",
    "0xg", "1 2", "1.2.3", "nan1", "infinit", "infinityy", "1\x00", "\x001", "1\x002", "0x1.8p3.5", "e5", ".", "-.",
    "1e5e5", "\u0661", "1\u00a0", "0x1p0+0x1p-60", "1,5", "1f", "0b101", "Infinity1",
])
def test_malformed_texts_raise_value_error_quoting_the_text(text):
    with pytest.raises(ValueError, match="could not convert string to Float128: ") as info:
        Float128.from_string_exact(text)
    assert repr(text) in str(info.value)


def test_parse_accepts_bytes_and_rejects_other_types():
    assert Float128.from_string_exact(b"2.5").hex() == (2.5).hex()
    assert Float128.from_string_exact(bytearray(b" 0x1p-2 ")).hex() == (0.25).hex()
    with pytest.raises(ValueError):
        Float128.from_string_exact(b"\xff")
    with pytest.raises(TypeError):
        Float128.from_string_exact(2.5)


def test_lenient_parser_is_unchanged():
    # The lenient constructor still reads 1e23 through binary64 and ignores junk.
    assert Float128("1e23").hex() == (1e23).hex()
    assert Float128("abc").hex() == "0x0.0p+0"
    assert Float128.from_string_exact("1e23").hex() == "0x1.52d02c7e14af6p+76+0x1.0000000000000p+23"


# ---- hexadecimal ---------------------------------------------------------------

def test_hex_of_binary64_values_is_float_hex():
    rng = random.Random(SEED + 5)
    values = [0.0, -0.0, 1.0, TINY, -TINY, 2.0 ** -1022, DBL_MAX, math.inf, -math.inf, math.nan]
    values += [math.ldexp(rng.random(), rng.randint(-1074, 1024)) for _ in range(200)]
    for v in values:
        assert Float128(v).hex() == v.hex()
        assert Float128.fromhex(v.hex()).hex() == Float128(v).hex()


def test_fromhex_forms_and_errors():
    third = Float128(1) / Float128(3)
    assert third.hex() == "0x1.5555555555555p-2+0x1.5555555555555p-56"
    # One term with more than 53 bits: the nearest pair; float.fromhex's optional prefix.
    assert Float128.fromhex("0x1.55555555555555555555555555p-2").hex() == nearest_pair(
        Fraction(int("155555555555555555555555555", 16), 2 ** 106))
    assert Float128.fromhex("1.8p1").hex() == (3.0).hex()
    assert Float128.fromhex(" -inf ").hex() == "-inf"
    for bad in ("", "0x1p0+", "0x1p0+0x1p0+0x1p0", "0x1p0 0x1p-60", "zz", "inf+0x1p0", "0x1p0\x00"):
        with pytest.raises(ValueError, match="invalid hexadecimal Float128 string"):
            Float128.fromhex(bad)


# ---- ratios and integers -------------------------------------------------------------

def test_as_integer_ratio_is_exact_and_from_ratio_rounds_correctly():
    rng = random.Random(SEED + 6)
    for x in random_canonical(rng, 1000):
        n, d = x.as_integer_ratio()
        assert Fraction(n, d) == exact(x) and d > 0 and math.gcd(n, d) == 1 and d & (d - 1) == 0
        # The nearest pair of the exact value: x itself unless x's value is a midpoint (odd hi, lo half an ulp).
        assert Float128.from_ratio(n, d).hex() == nearest_pair(Fraction(n, d), n < 0)
        a, b = rng.randint(-10 ** 40, 10 ** 40), rng.randint(1, 10 ** rng.randint(1, 80))
        assert Float128.from_ratio(a, b).hex() == nearest_pair(Fraction(a, b), a < 0)


def test_from_ratio_of_int_fraction_and_decimal():
    assert Float128.from_ratio(*Fraction(1, 3).as_integer_ratio()).hex() == (Float128(1) / Float128(3)).hex()
    assert Float128.from_ratio(*Decimal("0.1").as_integer_ratio()).hex() == Float128.from_string_exact("0.1").hex()
    assert Float128.from_ratio(10 ** 23, 1).hex() == Float128.from_string_exact("1e23").hex()
    assert Float128.from_ratio(1, -3).hex() == (-(Float128(1) / Float128(3))).hex()
    assert Float128.from_ratio(3 ** 5000, 3 ** 4999).hex() == (3.0).hex()
    assert Float128.from_ratio(10 ** 400, 1).hex() == "inf" and Float128.from_ratio(1, 10 ** 400).hex() == "0x0.0p+0"
    assert Float128.from_ratio(True, 2).hex() == (0.5).hex()
    with pytest.raises(ZeroDivisionError):
        Float128.from_ratio(1, 0)
    with pytest.raises(TypeError):
        Float128.from_ratio(1.5, 2)


def test_as_integer_ratio_special_values():
    assert Float128(0).as_integer_ratio() == (0, 1) and (-Float128(0)).as_integer_ratio() == (0, 1)
    assert make(DBL_MAX, 2.0 ** 969).as_integer_ratio() == (2 ** 1024 - 2 ** 971 + 2 ** 969, 1)
    assert Float128(TINY).as_integer_ratio() == (1, 2 ** 1074)
    with pytest.raises(ValueError):
        Float128(math.nan).as_integer_ratio()
    with pytest.raises(OverflowError):
        Float128(-math.inf).as_integer_ratio()


@pytest.mark.parametrize("hi, lo, result", [
    (3.0, 0.0, True), (2.5, 0.0, False), (1e300, 0.0, True), (2.0 ** 60, -1.0, True), (2.0 ** 60, 0.5, False),
    (2.0 ** 53, 0.5, False), (0.0, 0.0, True), (TINY, 0.0, False), (math.inf, 0.0, False), (math.nan, 0.0, False),
])
def test_is_integer(hi, lo, result):
    assert make(hi, lo).is_integer() is result if math.isfinite(hi) else Float128(hi).is_integer() is result
