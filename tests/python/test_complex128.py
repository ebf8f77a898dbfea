"""Complex128 construction, arithmetic, operator protocol and text."""
import pytest

from dubla import Complex128, Float128


def parts(z):
    return z.real(), z.imag()


@pytest.mark.parametrize(
    "args, kwargs, real, imag",
    [
        ((), {}, 0.0, 0.0),
        ((1.5,), {}, 1.5, 0.0),
        ((), {"imag": 2.0, "real": 1.0}, 1.0, 2.0),
        ((3, -4), {}, 3.0, -4.0),
        ((2**53 + 1,), {}, 2.0**53, 0.0),  # int rounded to binary64 first
        ((True,), {}, 1.0, 0.0),
        ((Float128(1),), {}, 1.0, 0.0),  # third overload, Float128 default imag
        ((), {"real": Float128(1), "imag": Float128(2)}, 1.0, 2.0),
        ((1 + 2j,), {}, 1.0, 2.0),  # Python complex, through std::complex<double>
    ],
)
def test_constructors(args, kwargs, real, imag):
    z = Complex128(*args, **kwargs)
    assert parts(z) == (Float128(real), Float128(imag))


def test_float128_constructor_keeps_low_parts():
    third = Float128(1) / Float128(3)
    z = Complex128(third, -third)
    assert parts(z) == (third, -third)
    assert z.real() != Float128(1 / 3)


@pytest.mark.parametrize(
    "args",
    [
        (1.0, Float128(2)),  # mixed: no overload takes a float and a Float128
        (Float128(1), 2.0),
        ("1",),
        (1 + 2j, 1.0),
    ],
)
def test_unmatched_constructor_arguments_raise(args):
    with pytest.raises(TypeError):
        Complex128(*args)


def test_default_float128_imag_is_not_shared():
    z = Complex128(Float128(1))
    im = z.imag()
    im += Float128(5)
    assert Complex128(Float128(1)).imag() == Float128(0)


@pytest.mark.parametrize("other", [1, 1.0, 1 + 0j])
def test_numbers_convert_on_the_right(other):
    z = Complex128(1, 2) + other
    assert isinstance(z, Complex128)
    assert parts(z) == (Float128(2), Float128(2))
    with pytest.raises(TypeError):
        other + Complex128(1, 2)  # no reflected operators


def test_non_numbers_do_not_convert():
    for other in (Float128(1), "1", None):
        with pytest.raises(TypeError):
            Complex128(1, 2) * other


def test_arithmetic():
    a, b = Complex128(1, 2), Complex128(3, 4)
    assert parts(a * b) == (Float128(-5), Float128(10))
    assert parts(Complex128(-5, 10) / b) == (Float128(1), Float128(2))
    assert parts(a + b) == (Float128(4), Float128(6))
    assert parts(a - b) == (Float128(-2), Float128(-2))
    assert parts(a * (1 + 1j)) == (Float128(-1), Float128(3))


def test_division_by_zero_gives_nan_without_raising():
    q = Complex128(1, 2) / Complex128()
    re, im = parts(q)
    assert re != re and im != im


def test_in_place_operators_keep_identity():
    a = Complex128(1, 2)
    b = a
    a *= Complex128(3, 4)
    assert a is b and parts(b) == (Float128(-5), Float128(10))
    a += 1
    a -= Complex128(0, 10)
    a /= 2.0
    assert a is b and parts(b) == (Float128(-2), Float128(0))
    assert (a + Complex128()) is not a


def test_identity_equality_and_hash():
    z = Complex128(1, 2)
    assert (z == Complex128(1, 2)) is False
    assert z == z and z != Complex128(1, 2)
    assert {z: "x"}[z] == "x"


def test_real_returns_a_copy():
    z = Complex128(1, 2)
    r = z.real()
    r += Float128(5)
    i = z.imag()
    i *= Float128(3)
    assert parts(z) == (Float128(1), Float128(2))


@pytest.mark.parametrize(
    "z, text",
    [
        (Complex128(1.0, -2.0), "1.0000000000000000000000000000000 - 2.0000000000000000000000000000000i"),
        (Complex128(-0.5, 3.0), "-0.5000000000000000000000000000000 + 3.0000000000000000000000000000000i"),
        (Complex128(1.0, -0.0), "1.0000000000000000000000000000000 + 0.0000000000000000000000000000000i"),
        (Complex128(2.5), "2.5000000000000000000000000000000 + 0.0000000000000000000000000000000i"),
        (Complex128(Float128(1) / Float128(3), -Float128(1) / Float128(3)), "0." + "3" * 31 + " - 0." + "3" * 31 + "i"),
        (Complex128(1, 2) / Complex128(), "nan + nani"),
    ],
)
def test_text(z, text):
    assert z.to_string() == str(z) == repr(z) == text
