"""Float128 as NumPy's array scalar of Float128DType, and no silent float64:
what np.testing, np.array2string, np.mean and Dask ask of a scalar, and the
narrowing casts that only an explicit request may take."""
import numpy as np
import pytest

import dubla
from dubla import Float128

F = dubla.Float128DType()


def parts(x):
    a = np.asarray(x)
    return dubla.as_rows(a.reshape(1))[0].tobytes()


def test_scalar_protocol():
    x = Float128(1) / Float128(3)
    assert (x.dtype, x.shape, x.ndim, x.size) == (F, (), 0, 1)
    assert x.item() is x and x.item(0) is x and x.item(-1) is x and x.item(()) is x
    with pytest.raises(IndexError):
        x.item(1)
    a = np.asarray(x)
    assert a.shape == () and a.dtype == F and parts(a) == parts(np.array([x], dtype=F)[0])
    assert np.asarray(x, dtype=np.float64) == np.float64(1 / 3)
    copy = Float128(x)
    assert copy is not x and parts(copy) == parts(x)
    # the value's own behaviour is unchanged
    with pytest.raises(TypeError):
        x + 1.0
    with pytest.raises(TypeError):
        hash(x)
    assert (x == 1.0) is False


def test_numpy_testing_and_printing_of_scalars():
    a = np.array(["0.1", 2, 3.5], dtype=F)
    b = np.array(["0.1", 2, 3], dtype=F)
    np.testing.assert_array_equal(a, a.copy())
    with pytest.raises(AssertionError, match="Mismatched elements: 1 / 3"):
        np.testing.assert_array_equal(a, b)
    with pytest.raises(AssertionError, match="Not equal to tolerance"):
        np.testing.assert_allclose(a, b)
    np.testing.assert_allclose(a, a + np.array([1e-30], dtype=F), rtol=1e-29)
    assert np.array2string(a[0]) == a[0].to_string_exact()  # as array2string(np.float64(x)) == str(x)


def test_mean_of_a_scalar_sum_keeps_the_dtype():
    a = np.array(["0.1", "0.2", "0.4"], dtype=F)
    m = np.mean(a)
    assert type(m) is Float128 and parts(m) == parts(np.sum(a) / np.array(3, dtype=F))
    assert np.zeros(1, F).sum().dtype == F


def test_no_silent_float64():
    a = np.array([[2, 1], [1, 3]], dtype=F)
    for wide, narrow in [(F, np.float64), (F, np.float32), (F, np.longdouble)]:
        assert not np.can_cast(wide, narrow, "same_kind")
        assert np.can_cast(wide, narrow, "unsafe")
    assert np.can_cast(np.float64, F, "safe")
    with pytest.raises(TypeError):
        np.linalg.solve(a, np.ones(2, dtype=F))
    with pytest.raises(TypeError):
        np.linalg.inv(a)
    with pytest.raises(TypeError):
        np.add(a, a, out=np.empty((2, 2)))
    # asked for explicitly, the narrowing still works
    assert a.astype(np.float64).tolist() == [[2.0, 1.0], [1.0, 3.0]]
    np.testing.assert_array_equal(np.add(a, a, out=np.empty((2, 2)), casting="unsafe"), [[4, 2], [2, 6]])
