import mpmath
import pytest


@pytest.fixture(autouse=True)
def high_precision():
    """Every accuracy test compares against mpmath at 200 bits."""
    with mpmath.workprec(200):
        yield
