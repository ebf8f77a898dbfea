import mpmath
import pytest

from dd_eval import PREC


@pytest.fixture(autouse=True)
def high_precision():
    """Every accuracy test compares against mpmath at 250 bits."""
    with mpmath.workprec(PREC):
        yield
