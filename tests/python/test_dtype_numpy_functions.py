"""NumPy functions on Float128DType arrays: np.finfo, np.arange and np.linspace
in double-double, and the printed form of arrays (exact texts, print options)."""
import math
from decimal import ROUND_HALF_EVEN, Decimal, localcontext

import numpy as np
import pytest

import dubla
from dubla import Float128, Float128DType

F = Float128DType()
Q = Float128.from_string_exact


def bits(a):
    return dubla.as_rows(np.asarray(a, dtype=F)).tobytes()


def dd(hi, lo=0.0):
    return dubla.as_float128_array(np.array([[hi, lo]]))[0]


# ---- np.finfo ----------------------------------------------------------------

def test_finfo_values():
    fi = np.finfo(F)
    assert np.finfo(Float128) is fi and np.finfo(Float128DType) is fi and np.finfo(Q("2")) is fi
    dmax = 1.7976931348623157e308
    for name, want in [("eps", (2.0**-104, 0.0)), ("epsneg", (2.0**-105, 0.0)),
                       ("tiny", (2.0**-1022, 0.0)), ("smallest_normal", (2.0**-1022, 0.0)),
                       ("smallest_subnormal", (5e-324, 0.0)),
                       ("max", (dmax, dmax * 2.0**-54)), ("min", (-dmax, -dmax * 2.0**-54))]:
        assert getattr(fi, name).parts() == want, name
    assert fi.resolution.parts() == Q("1e-31").parts()
    assert (fi.bits, fi.nmant, fi.machep, fi.negep, fi.minexp, fi.maxexp, fi.precision) == (
        128, 104, -104, -105, -1022, 1024, 31)
    assert fi.dtype == F and "precision = 31" in str(fi) and "dtype=Float128DType()" in repr(fi)
    # max is the largest canonical pair: one step more in its low part and
    # hi + lo rounds to infinity.
    hi, lo = fi.max.parts()
    assert hi + lo == hi and hi + math.nextafter(lo, math.inf) == math.inf


# ---- np.arange -----------------------------------------------------------------

@pytest.mark.parametrize("start, stop, step", [
    (0, 3, 1), (0.1, 1.0, 0.1), (2**60, 2**60 + 5, 1), (-1.5, 2.0, 0.375), (5, 0, -2),
])
def test_arange_is_start_plus_i_times_delta(start, stop, step):
    got = np.arange(start, stop, step, dtype=F)
    assert got.shape == np.arange(start, stop, step).shape
    # NumPy writes x0 = start and x1 = start + step (computed on the Python
    # operands), then element i is x0 + i * (x1 - x0), in double-double.
    x0 = np.array([start], dtype=F)[0]
    x1 = np.array([start + step], dtype=F)[0]
    want = [x0, x1] + [x0 + Float128(i) * (x1 - x0) for i in range(2, got.size)]
    assert bits(got) == bits(np.array(want[:got.size], dtype=F))


def test_arange_of_large_integers_is_exact():
    # Beyond 2^53 float64 would round; the pairs hold every integer.
    n = 2**60 + 1
    assert bits(np.arange(n, n + 6, dtype=F)) == bits(np.array([n + i for i in range(6)], dtype=F))


def test_arange_and_linspace_with_float128_endpoints():
    # Float128 has no float() and no arithmetic with ints, which NumPy's
    # scalar paths need: a TypeError, never a float64 result.
    with pytest.raises(TypeError):
        np.arange(Float128(0), Float128(1), Float128(1) / Float128(3))
    with pytest.raises(TypeError):
        np.linspace(Float128(0), Float128(1), 4)


def test_linspace_in_double_double():
    start, stop = Q("0.1"), Q("2") / Q("3")
    got = np.linspace(np.array([start], dtype=F), np.array([stop], dtype=F), 5)[:, 0]
    step = (stop - start) / Float128(4)
    want = [Float128(i) * step + start for i in range(4)] + [stop]
    assert bits(got) == bits(np.array(want, dtype=F))
    # A dtype= with float endpoints computes in float64 and casts at the end.
    assert bits(np.linspace(0, 1, 7, dtype=F)) == bits(np.linspace(0, 1, 7).astype(F))


# ---- printing ------------------------------------------------------------------

NS = {"array": np.array, "Float128DType": Float128DType}


def test_repr_and_str_give_the_exact_texts():
    a = np.array(["7.51"], dtype=F)
    assert repr(a) == "array(['7.51'], dtype=Float128DType())"
    assert str(a) == "[7.51]"
    assert repr(np.array("7.51", dtype=F)) == "array('7.51', dtype=Float128DType())"
    assert repr(np.array([], dtype=F)) == "array([], dtype=Float128DType())"
    # Laid out as float64 is: points aligned, room for nan and -inf.
    assert str(np.array(["1.5", "2.25", "nan", "-inf"], dtype=F)) == "[1.5  2.25  nan -inf]"
    assert str(np.array([1.5, 2.25, np.nan, -np.inf])) == "[1.5  2.25  nan -inf]"
    assert str(np.array(["1.5", "-22.25", "nan"], dtype=F)) == str(np.array([1.5, -22.25, np.nan]))


@pytest.mark.parametrize("a", [
    np.array(["7.51", "0.1", "-2.5", "1e-300", "1e300", "nan", "inf", "-inf", "0", "-0.0"], dtype=F),
    np.array(["1"], dtype=F) / np.array(["3"], dtype=F),
    dubla.as_float128_array(np.array([[1.0, 1e-25], [0.1, 5.551115123125783e-18], [1e16, 1.0],
                                      [2.0**-1000, 2.0**-1074], [-1.0, 2.0**-80]])).reshape(1, 5),
    np.arange(12, dtype=F).reshape(3, 4) / np.array(7, dtype=F),
])
def test_eval_of_repr_gives_the_same_bits(a):
    b = eval(repr(a), NS)
    assert b.dtype == F and b.shape == a.shape and bits(b) == bits(a)
    for x, text in zip(a.ravel(), str(a).replace("[", " ").replace("]", " ").split()):
        assert bits(Q(text)) == bits(x)


def test_precision_rounds_correctly_and_the_default_restores_exact_text():
    texts = ["7.51", "2.00005", "0.12345", "-1.99995", "3.14159265358979323846264338327950"]
    a = np.array(texts, dtype=F)
    a[1] = a[1] + dd(2.0**-100)  # just above the tie: rounds up
    a[2] = a[2] - dd(2.0**-100)  # just below: rounds down, float64 would round up
    exact = str(a)
    with np.printoptions(precision=4):
        got = str(a)[1:-1].split()
    want = []
    for x in a:
        hi, lo = x.parts()
        with localcontext() as ctx:
            ctx.prec = 2000  # the sum exact
            t = str((Decimal(hi) + Decimal(lo)).quantize(Decimal("0.0001"), ROUND_HALF_EVEN))
        want.append(t.rstrip("0"))
    assert got == want == ["7.51", "2.0001", "0.1234", "-2.", "3.1416"]
    assert str(a) == exact
    # The layout of float64's for values both dtypes hold.
    for f64 in [np.array([1.5, 2.25, -0.125]), np.array([[1.0, 10.0], [100.0, 0.5]])]:
        for opts in [{"precision": 3}, {"precision": 3, "floatmode": "fixed"}, {"precision": 2, "sign": "+"},
                     {"precision": 3, "floatmode": "maxprec_equal"}]:
            with np.printoptions(**opts):
                assert str(f64.astype(F)) == str(f64), opts


def test_formatter_option_and_other_dtypes():
    a = np.array(["1.5", "2"], dtype=F)
    with np.printoptions(formatter={"float": lambda x: "<%s>" % x.to_string_exact()}):
        assert str(a) == "[<1.5> <2.0>]"
    assert repr(np.array([1.5, 2.25])) == "array([1.5 , 2.25])"
    assert repr(np.array(["x", "yz"])) == "array(['x', 'yz'], dtype='<U2')"
