"""Float128 construction, arithmetic and operator protocol."""
import pytest

import dubla
from dubla import Float128


def test_module_docstring():
    assert dubla.__doc__ == "dubla: 128-bit double-double arithmetic module"


def test_in_place_keeps_identity():
    a = Float128(1)
    b = a
    a += Float128(2)
    assert a is b and b == Float128(3)
    assert (a + Float128(1)) is not a


def test_mixed_operands_are_not_implemented():
    with pytest.raises(TypeError):
        Float128(1) + 1.0
    assert (Float128(1) == 1.0) is False
    assert (Float128(1) != 1.0) is True


def test_unhashable():
    with pytest.raises(TypeError):
        hash(Float128(1))
