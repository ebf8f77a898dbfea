"""out= on the element-wise array functions: the bits of the call without it,
written into the caller's array, which is returned; in-place use; and the
checks on out (type, dtype, shape, writability, C order, overlap)."""
import numpy as np
import pytest

import dubla

ROWS_UNARY = ["sin_arrays", "cos_arrays", "exp_arrays", "log_arrays",
              "sqrt_arrays", "tan_arrays", "atan_arrays", "asin_arrays", "acos_arrays", "sinh_arrays",
              "cosh_arrays", "tanh_arrays", "floor_arrays", "ceil_arrays", "trunc_arrays", "round_arrays",
              "abs_arrays", "neg_arrays", "log1p_arrays", "expm1_arrays", "log2_arrays", "log10_arrays",
              "exp2_arrays", "cbrt_arrays", "asinh_arrays", "acosh_arrays", "atanh_arrays", "rint_arrays",
              "spacing_arrays"]
ROWS_BINARY = ["add_arrays", "sub_arrays", "mul_arrays", "div_arrays",
               "pow_arrays", "fmod_arrays", "atan2_arrays", "hypot_arrays", "copysign_arrays", "nextafter_arrays"]
BOOL_UNARY = ["isnan_arrays", "isinf_arrays"]
BOOL_BINARY = ["eq_arrays", "ne_arrays", "lt_arrays", "le_arrays", "gt_arrays", "ge_arrays"]
# name -> (number of (N, 2) inputs, dtype of the result)
FUNCS = {**{n: (1, np.float64) for n in ROWS_UNARY}, **{n: (2, np.float64) for n in ROWS_BINARY},
         **{n: (1, np.bool_) for n in BOOL_UNARY}, **{n: (2, np.bool_) for n in BOOL_BINARY}}
# One function for each way through the module: the original unary and binary
# loops, the further ones, comparisons, predicates.
PATHS = ["exp_arrays", "add_arrays", "sqrt_arrays", "pow_arrays", "lt_arrays", "isnan_arrays"]


def bits(a):
    a = np.asarray(a)
    return a.view(np.uint64) if a.dtype == np.float64 else a.view(np.uint8)


def rows(seed, n):
    rng = np.random.default_rng(seed)
    hi = rng.uniform(-3.0, 3.0, n) * np.exp2(rng.integers(-8, 8, n).astype(float))
    r = np.stack([hi, hi * rng.uniform(-1.0, 1.0, n) * 2.0**-53], axis=1)
    special = np.array([[0.0, 0.0], [-0.0, 0.0], [np.inf, 0.0], [-np.inf, 0.0], [np.nan, 0.0], [1.0, -2.0**-60]])
    r[:6] = special[:n]
    return r


def inputs(name, n=40):
    arity = FUNCS[name][0]
    return [rows(1, n), rows(2, n)][:arity]


def out_for(name, n, fill=True):
    dtype = FUNCS[name][1]
    shape = (n, 2) if dtype == np.float64 else (n,)
    return np.full(shape, np.nan) if dtype == np.float64 else np.full(shape, fill)


@pytest.mark.parametrize("name", sorted(FUNCS))
def test_out_gets_the_bits_of_the_call_without_it_and_is_returned(name):
    fn = getattr(dubla, name)
    for n in (40, 1, 0):
        args = inputs(name, n)
        want = fn(*args)
        assert fn(*args, out=None).tobytes() == want.tobytes()
        for fill in (True, False):
            out = out_for(name, n, fill)
            got = fn(*args, out=out)
            assert got is out
            assert np.array_equal(bits(out), bits(want)), (n, fill)
    # Inputs in any layout or type: a strided view, a list, another dtype.
    a = inputs(name)
    strided = [np.repeat(x, 2, axis=0)[::2] for x in a]
    want = fn(*a)
    for args in (strided, [x.tolist() for x in a], [np.asarray(x, dtype=">f8") for x in a]):
        out = out_for(name, len(a[0]))
        assert fn(*args, out=out) is out and np.array_equal(bits(out), bits(want))


def test_rows_from_float64_out():
    x = rows(3, 40)[:, 0]
    for n in (40, 0):
        out = np.full((n, 2), np.nan)
        assert dubla.rows_from_float64(x[:n], out=out) is out
        assert np.array_equal(bits(out), bits(dubla.rows_from_float64(x[:n])))
    out = np.full((20, 2), np.nan)
    assert np.array_equal(bits(dubla.rows_from_float64(x[::2].tolist(), out=out)), bits(dubla.rows_from_float64(x[::2])))


@pytest.mark.parametrize("name", ROWS_UNARY + ROWS_BINARY)
def test_in_place(name):
    fn = getattr(dubla, name)
    args = inputs(name)
    want = fn(*args)
    for k in range(len(args)):
        # out is an input itself, or another view of exactly its memory.
        for view in (lambda x: x, lambda x: x[:]):
            copies = [x.copy() for x in args]
            target = view(copies[k])
            assert fn(*copies, out=target) is target
            assert np.array_equal(bits(copies[k]), bits(want))
    if len(args) == 2:
        a = args[0].copy()
        assert np.array_equal(bits(fn(a, a, out=a)), bits(fn(args[0], args[0])))


@pytest.mark.parametrize("name", ["exp_arrays", "add_arrays", "cbrt_arrays", "hypot_arrays"])
def test_in_place_over_many_rows_and_threads(name):
    # Enough rows for the worker threads, each in-place chunk its own.
    fn = getattr(dubla, name)
    args = [rows(4, 100_000), rows(5, 100_000)][:FUNCS[name][0]]
    want = fn(*args)
    a = args[0].copy()
    fn(a, *args[1:], out=a)
    assert np.array_equal(bits(a), bits(want))


def _bool_view(base):
    """A bool array over the first bytes of a float64 array's memory."""
    return base.reshape(-1).view(np.bool_)


def _read_only(shape, dtype):
    r = np.zeros(shape, dtype)
    r.flags.writeable = False
    return r


# (case, out given the expected result shape and dtype) -> exception, message part.
OUT_ERRORS = [
    ("list", lambda s, d: np.zeros(s, d).tolist(), TypeError, "out must be a NumPy array, not list"),
    ("bytearray", lambda s, d: bytearray(128), TypeError, "out must be a NumPy array, not bytearray"),
    ("float32", lambda s, d: np.zeros(s, np.float32), TypeError, "out must have dtype"),
    ("int64", lambda s, d: np.zeros(s, np.int64), TypeError, "out must have dtype"),
    ("swapped", lambda s, d: np.zeros(s, np.dtype(d).newbyteorder()) if d == np.float64 else np.zeros(s, np.uint8),
     TypeError, "out must have dtype"),
    ("other kind", lambda s, d: np.zeros(s, np.bool_ if d == np.float64 else np.float64), TypeError,
     "out must have dtype"),
    ("one row more", lambda s, d: np.zeros((s[0] + 1,) + s[1:], d), ValueError, "out must have shape"),
    ("one row less", lambda s, d: np.zeros((s[0] - 1,) + s[1:], d), ValueError, "out must have shape"),
    ("flat or 2-D", lambda s, d: np.zeros((s[0] * 2,) if len(s) == 2 else (s[0], 1), d), ValueError,
     "out must have shape"),
    ("transposed", lambda s, d: np.zeros(s[::-1] if len(s) == 2 else (1, s[0]), d), ValueError, "out must have shape"),
    ("read-only", _read_only, ValueError, "out must be writable"),
    ("every other row", lambda s, d: np.zeros((2 * s[0],) + s[1:], d)[::2], ValueError, "out must be C-contiguous"),
    ("reversed", lambda s, d: np.zeros(s, d)[::-1], ValueError, "out must be C-contiguous"),
    ("Fortran order", lambda s, d: np.zeros(s, d, order="F") if len(s) == 2 else np.zeros((s[0], 2), d)[:, 0],
     ValueError, "out must be C-contiguous"),
]


@pytest.mark.parametrize("name", PATHS + ["rows_from_float64"])
@pytest.mark.parametrize("case, make, error, message", OUT_ERRORS, ids=[c[0] for c in OUT_ERRORS])
def test_bad_out(name, case, make, error, message):
    fn = getattr(dubla, name)
    if name == "rows_from_float64":
        args, shape, dtype = [rows(6, 5)[:, 0]], (5, 2), np.float64
    else:
        args, dtype = inputs(name, 5), FUNCS[name][1]
        shape = (5, 2) if dtype == np.float64 else (5,)
    out = make(shape, dtype)
    before = np.array(out, copy=True) if isinstance(out, np.ndarray) else None
    with pytest.raises(error, match=message):
        fn(*args, out=out)
    if before is not None:
        assert np.array_equal(bits(out), bits(before)), "out written before the error"


@pytest.mark.parametrize("name", PATHS)
def test_out_is_keyword_only_and_checked_after_the_inputs(name):
    fn = getattr(dubla, name)
    args = inputs(name, 3)
    with pytest.raises(TypeError):
        fn(*args, out_for(name, 3))
    bad = [np.zeros((3, 3))] * len(args)
    message = "Input must have shape (N, 2)" if len(args) == 1 else "Inputs must have shape (N, 2)"
    with pytest.raises(RuntimeError) as err:
        fn(*bad, out=[1, 2, 3])
    assert str(err.value) == message
    if len(args) == 2:
        with pytest.raises(RuntimeError, match="Input shapes must match"):
            fn(args[0], args[1][:2], out=[1, 2, 3])


@pytest.mark.parametrize("name", PATHS)
def test_out_overlapping_an_input_partly_is_refused(name):
    fn = getattr(dubla, name)
    arity, dtype = FUNCS[name]
    n = 8
    base = rows(7, n + 1)
    before = base.copy()
    other = rows(8, n)
    if dtype == np.float64:
        cases = [(base[:-1], base[1:]), (base[1:], base[:-1])]
    else:
        # A bool array over the same bytes as the rows.
        cases = [(base[:-1], _bool_view(base)[:n]), (base[1:], _bool_view(base)[16:16 + n])]
    for a, out in cases:
        for args in ([[a]] if arity == 1 else [[a, other], [other, a]]):
            with pytest.raises(ValueError, match="out overlaps an input"):
                fn(*args, out=out)
    assert np.array_equal(bits(base), bits(before)), "out written before the error"


def test_rows_from_float64_out_overlapping_its_input_is_refused():
    base = rows(9, 8)
    with pytest.raises(ValueError, match="out overlaps an input"):
        dubla.rows_from_float64(base.reshape(-1)[:8], out=base)
    with pytest.raises(ValueError, match="out overlaps an input"):
        dubla.rows_from_float64(base[:, 1], out=base)


@pytest.mark.parametrize("name", ["exp_arrays", "sqrt_arrays", "add_arrays", "pow_arrays"])
def test_inputs_copied_first_may_share_out_memory(name):
    # A view the function packs into a copy of its own (reversed rows, every
    # other row) is read in full before out is written, so it may overlap out.
    fn = getattr(dubla, name)
    arity = FUNCS[name][0]
    base = np.abs(rows(10, 16))
    for view in (lambda b: b[::-1], lambda b: b[::2]):
        b = base.copy()
        a = view(b)
        args = [a, np.abs(rows(11, len(a)))][:arity]
        want = fn(*[x.copy() for x in args])
        target = b[:len(a)]
        assert fn(*args, out=target) is target
        assert np.array_equal(bits(target), bits(want))


def test_no_reference_to_out_or_the_inputs_is_kept():
    import gc
    import sys
    a, b = rows(12, 4), rows(13, 4)
    r, flags, wrong = np.empty((4, 2)), np.empty(4, np.bool_), np.empty((4, 2), np.float32)
    base = rows(14, 5)
    calls = [
        lambda: dubla.add_arrays(a, b, out=r), lambda: dubla.exp_arrays(r, out=r),
        lambda: dubla.sqrt_arrays(a.tolist(), out=r), lambda: dubla.lt_arrays(a, b, out=flags),
        lambda: dubla.rows_from_float64(a[:, 0], out=r),
    ]
    raising = [
        lambda: dubla.add_arrays(a, b, out=wrong), lambda: dubla.exp_arrays(a, out=r[:3]),
        lambda: dubla.exp_arrays(base[1:], out=base[:-1]), lambda: dubla.isnan_arrays(a, out=r),
        lambda: dubla.sqrt_arrays(a, out=r.tolist()),
    ]
    tracked = [a, b, r, flags, wrong, base]

    def run():
        for call in calls:
            call()
        for call in raising:
            with pytest.raises((TypeError, ValueError)):
                call()
    run()
    gc.collect()
    before = [sys.getrefcount(o) for o in tracked]
    for _ in range(100):
        run()
    gc.collect()
    assert [sys.getrefcount(o) for o in tracked] == before
