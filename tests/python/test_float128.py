"""Float128 construction, arithmetic and operator protocol."""
import operator

import pytest

import dubla
from dubla import Float128

BIG = Float128(1e308)


def test_module_docstring():
    assert dubla.__doc__ == "dubla: 128-bit double-double arithmetic module"


def test_numeric_constructors():
    assert Float128() == Float128(0.0)
    assert Float128(True) == Float128(1)
    assert Float128(False) == Float128(0)
    assert Float128(3) == Float128(3.0)
    # An int is rounded to the nearest binary64 first: 2^53 + 1 becomes 2^53.
    assert Float128(2**53 + 1) == Float128(2**53)
    assert Float128(2**53 + 1) - Float128(2**53) == Float128(0)
    assert Float128(2**53 + 3) == Float128(2**53 + 4)


@pytest.mark.parametrize("arg", [None, 1j, 10**400, [1.0], Float128])
def test_constructor_rejects_what_is_not_a_number(arg):
    with pytest.raises(TypeError):
        Float128(arg)


def test_arithmetic_keeps_the_low_part():
    one, tiny = Float128(1), Float128(1e-20)
    assert (one + tiny) - one == tiny  # binary64 would give 0
    assert (one + tiny) != one
    assert Float128(1) + Float128(2) == Float128(3)
    third = Float128(1) / Float128(3)
    assert third == Float128(1) / Float128(3)
    # 1/3 - fl(1/3) is about 1.85e-17: the quotient carries it in its low part.
    assert Float128(1.8e-17) < third - Float128(1 / 3) < Float128(1.9e-17)


BINARY = [operator.add, operator.sub, operator.mul, operator.truediv]
ORDERING = [operator.lt, operator.le, operator.gt, operator.ge]
IN_PLACE = [operator.iadd, operator.isub, operator.imul, operator.itruediv]


@pytest.mark.parametrize("other", [1.0, 1, True, "1", None])
def test_mixed_operands_raise_type_error(other):
    x = Float128(1)
    for op in BINARY + ORDERING:
        with pytest.raises(TypeError):
            op(x, other)
        with pytest.raises(TypeError):
            op(other, x)
    for op in IN_PLACE:
        y = x
        with pytest.raises(TypeError):
            y = op(y, other)
        assert y is x and x == Float128(1)  # left operand untouched


@pytest.mark.parametrize("other", [1.0, 1, None, "x"])
def test_equality_with_foreign_operands_falls_back_to_identity(other):
    x = Float128(1)
    assert (x == other) is False
    assert (x != other) is True
    assert (other == x) is False
    assert x.__eq__(other) is NotImplemented
    assert x.__ne__(other) is NotImplemented
    assert x.__add__(other) is NotImplemented
    assert x.__lt__(other) is NotImplemented


def test_comparisons_return_bool():
    a, b = Float128(1), Float128(2)
    results = [a == b, a != b, a < b, a <= b, a > b, a >= b]
    assert results == [False, True, True, True, False, False]
    assert all(type(r) is bool for r in results)


@pytest.mark.parametrize("op, expected", list(zip(IN_PLACE, [Float128(3), Float128(-1), Float128(2), Float128(0.5)])))
def test_in_place_keeps_identity(op, expected):
    a = Float128(1)
    b = a
    a = op(a, Float128(2))
    assert a is b and b == expected


def test_binary_and_unary_results_are_new_objects():
    a = Float128(1)
    assert (a + Float128(0)) is not a
    assert (-a) is not a and -a == Float128(-1) and a == Float128(1)


def test_unhashable():
    assert Float128.__hash__ is None
    with pytest.raises(TypeError):
        hash(Float128(1))
    with pytest.raises(TypeError):
        {Float128(1)}
    with pytest.raises(TypeError):
        {Float128(1): 0}


def test_division_by_zero_gives_infinity_without_error():
    inf = Float128(1) / Float128(0)
    assert inf > BIG and inf == inf
    assert inf + Float128(1) == inf
    ninf = Float128(-1) / Float128(0)
    assert ninf < -BIG
    assert Float128(1) / Float128(-0.0) == ninf


def test_zero_over_zero_is_nan():
    nan = Float128(0) / Float128(0)
    assert nan != nan
    assert not (nan == nan)
    for other in (nan, Float128(0), Float128(1), Float128(1) / Float128(0)):
        assert not (nan < other or nan <= other or nan > other or nan >= other)
        assert not (other < nan or other <= nan or other > nan or other >= nan)
    inf = Float128(1) / Float128(0)
    assert (inf - inf) != (inf - inf)


def test_negative_zero():
    nz = -Float128(0)
    assert nz == Float128(0)
    assert not (nz < Float128(0))
    # The high part is -0.0: one divided by it is -inf.
    assert Float128(1) / nz < -BIG
    assert Float128(1) / Float128(0) > BIG
