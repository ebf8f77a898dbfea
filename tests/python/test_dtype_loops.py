"""Float128DType loops at the edges of NumPy's calling conventions: outputs
that overlap an input (accumulate), reductions whose where= mask selects
nothing, and text casts narrower than the element's shortest text."""
import numpy as np
import pytest

import dubla
from dubla import Float128

F = dubla.Float128DType()


def arr(rows):
    return dubla.as_float128_array(np.array(rows, dtype=np.float64))


def bits(a):
    return np.ascontiguousarray(dubla.as_rows(np.asarray(a, dtype=F))).view(np.uint64)


def assert_bits(got, want):
    np.testing.assert_array_equal(bits(got), bits(want))


# ---- outputs that overlap an input --------------------------------------------

def binary_ufuncs():
    """Every two-input ufunc with a Float128DType loop giving Float128DType."""
    names = set()
    for u in vars(np).values():
        if not isinstance(u, np.ufunc) or u.nin != 2 or u.nout != 1 or u.signature:
            continue
        try:
            if u.resolve_dtypes((F, F, None))[2] == F:
                names.add(u.__name__)
        except TypeError:
            pass
    return sorted(names)


# Odd lengths, so that loops working on two elements at a time have a tail.
# A large first element followed by smaller ones shows a loop that reads an
# output element before it was written; infinities and a NaN show a loop that
# leaves FP flags behind, which NumPy reports after accumulate over rows
# (warnings are errors here).
ACC_ROWS = {
    "finite": [(5.0, 2.0**-52), (1.0, 0.0), (1.0, -2.0**-60), (0.75, 0.0), (7.0, 0.0), (-2.0, 2.0**-55),
               (3.0, 0.0), (0.5, 2.0**-56), (-1.25, 0.0)],
    "special": [(2.0, 0.0), (np.inf, 0.0), (1.0, 0.0), (-np.inf, 0.0), (np.nan, 0.0)],
}


def one_at_a_time(u, xs):
    """accumulate through the ufunc applied to one pair at a time."""
    out = [xs[0]]
    for x in xs[1:]:
        out.append(u(np.array([out[-1]], dtype=F), np.array([x], dtype=F))[0])
    res = np.empty(len(out), dtype=F)
    res[:] = out
    return res


@pytest.mark.parametrize("rows", ACC_ROWS)
@pytest.mark.parametrize("name", binary_ufuncs())
def test_accumulate_matches_one_pair_at_a_time(name, rows):
    u = getattr(np, name)
    a = arr(ACC_ROWS[rows])
    want = one_at_a_time(u, list(a))
    assert_bits(u.accumulate(a), want)
    wide = np.empty(2 * len(a), dtype=F)
    wide[::2] = a
    assert_bits(u.accumulate(wide[::2]), want)  # strided
    assert_bits(u.accumulate(a[::-1]), one_at_a_time(u, list(a[::-1])))
    inplace = a.copy()
    u.accumulate(inplace, out=inplace)
    assert_bits(inplace, want)
    m = np.stack([a, a[::-1]])
    assert_bits(u.accumulate(m, axis=1), np.stack([want, one_at_a_time(u, list(a[::-1]))]))
    # at: one element at a time, in place
    at = a[:2].copy()
    u.at(at, [0, 0, 1], a[2:5])
    assert_bits(at, [one_at_a_time(u, [a[0], a[2], a[3]])[-1], one_at_a_time(u, [a[1], a[4]])[-1]])


# ---- reductions that select nothing -------------------------------------------

NONE = np.zeros((2, 3), dtype=bool)
SOME = np.array([[False, True, True], [False, False, True]])


@pytest.mark.parametrize("reduce_", [np.sum, np.prod, np.add.reduce, np.multiply.reduce])
@pytest.mark.parametrize("kwargs", [dict(where=NONE), dict(where=NONE, axis=0), dict(where=NONE, axis=1),
                                    dict(where=NONE[0], axis=None), dict(where=SOME, axis=1),
                                    dict(where=SOME, axis=0), dict(where=NONE, initial=-0.0),
                                    dict(where=NONE, initial=2.0, axis=1)])
def test_masked_reductions_give_what_float64_gives(reduce_, kwargs):
    # Values exact in float64, so float64's results are the exact ones: an
    # empty sum is +0 and an empty product 1.
    m64 = np.array([[1.5, 2.0, 4.0], [0.5, 3.0, -8.0]])
    if kwargs["where"].ndim == 1:
        m64 = m64[0]
    got = reduce_(m64.astype(F), **kwargs)
    assert_bits(got, np.asarray(reduce_(m64, **kwargs)).astype(F))


# ---- text casts narrower than the shortest text --------------------------------

TWO_THIRDS = (Float128(2) / Float128(3)).parts()

TEXTS = [
    # value (hi, lo), width, text (None: ValueError)
    ((1e300, 0.0), 6, "1e+300"),         # the double, 1.00000000000000005e+300, rounded
    ((1e300, 0.0), 5, "1e300"),          # only without the exponent's sign
    ((1e300, 0.0), 4, None),
    ((-1.5e-7, 0.0), 7, "-1.5e-7"),      # the double is -1.4999...e-07
    ((-1.5e-7, 0.0), 6, "-1e-07"),
    ((-1.5e-7, 0.0), 5, "-1e-7"),
    ((-1.5e-7, 0.0), 4, None),
    ((-1.5e-7, 0.0), 8, "-1e-07"),       # widths from 8 keep their layout
    (TWO_THIRDS, 7, "0.66667"),
    (TWO_THIRDS, 3, "0.7"),
    (TWO_THIRDS, 2, None),
    ((9.96, 0.0), 3, "10"),              # rounding carries into a new digit
    ((99.7, 0.0), 2, None),
    ((123456789.0, 0.0), 7, "1.235e8"),
    ((123456789.0, 0.0), 9, "1.2e+08"),
    ((0.000123, 0.0), 7, "1.23e-4"),     # more digits than the fixed 0.00012
    ((0.000123, 0.0), 5, "1e-04"),
    ((1.0, 2.0**-1000), 1, "1"),
    ((-5.0, 0.0), 2, "-5"),
    ((-5.0, 0.0), 1, None),
    ((0.0, 0.0), 1, "0"),
    ((-0.0, 0.0), 2, "-0"),
    ((-0.0, 0.0), 1, None),              # "0" would lose the sign
    ((5e-324, 0.0), 5, None),
    ((np.nan, 0.0), 3, "nan"),
    ((np.nan, 0.0), 2, None),
    ((np.inf, 0.0), 3, "inf"),
    ((np.inf, 0.0), 2, None),
    ((-np.inf, 0.0), 4, "-inf"),
    ((-np.inf, 0.0), 3, None),
]


@pytest.mark.parametrize("row, width, text", TEXTS)
def test_narrow_text_casts_round_or_refuse(row, width, text):
    a = arr([row])
    if text is None:
        with pytest.raises(ValueError) as e:
            a.astype(f"U{width}")
        assert f"Float128 {a.astype(str)[0]} to U{width}:" in str(e.value)
    else:
        assert a.astype(f"U{width}")[0] == text
