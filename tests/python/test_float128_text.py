"""Float128 text in both directions: the string constructor, to_string, str, repr."""
import pytest

from dubla import Float128


def neg_zero():
    return -Float128(0)


def one_third():
    return Float128(1) / Float128(3)


TEXT_CASES = [
    # (make the value, its 32-digit text, why)
    (lambda: Float128("0.1"), "0.1000000000000000000000000000000", "nearest double-double to 1/10"),
    (lambda: Float128(1.5), "1.5000000000000000000000000000000", "from a float"),
    (lambda: Float128(" 1.5 "), "1.5000000000000000000000000000000", "white space around"),
    (one_third, "0." + "3" * 31, "digits truncated"),
    (lambda: Float128("abc"), "0.0000000000000000000000000000000", "no number reads as zero"),
    (lambda: Float128(""), "0.0000000000000000000000000000000", "empty text"),
    (neg_zero, "-0.0000000000000000000000000000000", "negated zero keeps its sign"),
    (lambda: Float128("nan"), "nan", "NaN"),
    (lambda: Float128("1e400"), "inf", "overflowing exponent"),
    (lambda: Float128("-inf"), "-inf", "negative infinity"),
    (lambda: Float128("1e20"), "0.9999999999999999451532714542095e+20", "scientific layout"),
    (lambda: Float128("-1e-5"), "-1.0000000000000000000000000000000e-5", "negative, scientific"),
]


@pytest.mark.parametrize("make, text, why", TEXT_CASES, ids=[c[2] for c in TEXT_CASES])
def test_text_methods(make, text, why):
    x = make()
    assert x.to_string() == text
    assert str(x) == text
    assert repr(x) == "Float128('" + text + "')"


def test_parsed_tenth_is_the_quotient():
    # Both are the double-double nearest to 1/10.
    assert Float128("0.1") == Float128(1) / Float128(10)
    assert Float128("0.1") != Float128(0.1)


@pytest.mark.parametrize("arg", [b"2.5", bytearray(b"2.5"), "2.5", "+2.5e0xyz", "2.5\N{EURO SIGN}"])
def test_string_types(arg):
    assert Float128(arg) == Float128(2.5)


@pytest.mark.parametrize("arg, value", [("1\x002", 1.0), (b"3\x00.5", 3.0), ("\x007", 0.0)])
def test_embedded_nul_ends_the_text(arg, value):
    assert Float128(arg) == Float128(value)


def test_other_types_are_rejected():
    with pytest.raises(TypeError):
        Float128([1.5])
    with pytest.raises(TypeError):
        Float128(memoryview(b"1.5"))


def test_nan_text_is_positive_nan():
    x = Float128("-NaN")
    assert x != x
    assert str(x) == "nan"


def test_megabyte_texts():
    digits = "9" * (1 << 20)
    assert str(Float128(digits)) == "inf"
    assert str(Float128("1e" + digits)) == "inf"
    assert str(Float128("1e-" + digits)) == "0.0000000000000000000000000000000"
