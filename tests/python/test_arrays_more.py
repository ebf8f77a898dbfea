"""The further array functions: every row bit-identical to the scalar function
or operator, shape checks, empty and non-packed input, the reductions'
accuracy against mpmath and their determinism, and the row conversions."""
import struct

import mpmath
import numpy as np
import pytest

import dubla
from dubla import Float128

UNARY = {
    "sqrt_arrays": dubla.sqrt, "tan_arrays": dubla.tan, "atan_arrays": dubla.atan,
    "asin_arrays": dubla.asin, "acos_arrays": dubla.acos, "sinh_arrays": dubla.sinh,
    "cosh_arrays": dubla.cosh, "tanh_arrays": dubla.tanh, "floor_arrays": dubla.floor,
    "ceil_arrays": dubla.ceil, "trunc_arrays": dubla.trunc, "round_arrays": dubla.round,
    "abs_arrays": dubla.abs, "neg_arrays": lambda x: -x,
    "log1p_arrays": dubla.log1p, "expm1_arrays": dubla.expm1, "log2_arrays": dubla.log2,
    "log10_arrays": dubla.log10, "exp2_arrays": dubla.exp2, "cbrt_arrays": dubla.cbrt,
    "asinh_arrays": dubla.asinh, "acosh_arrays": dubla.acosh, "atanh_arrays": dubla.atanh,
    "rint_arrays": dubla.rint, "spacing_arrays": dubla.spacing,
}
BINARY = {"pow_arrays": dubla.pow, "fmod_arrays": dubla.fmod, "atan2_arrays": dubla.atan2,
          "hypot_arrays": dubla.hypot, "copysign_arrays": dubla.copysign, "nextafter_arrays": dubla.nextafter}
COMPARE = {
    "eq_arrays": lambda x, y: x == y, "ne_arrays": lambda x, y: x != y,
    "lt_arrays": lambda x, y: x < y, "le_arrays": lambda x, y: x <= y,
    "gt_arrays": lambda x, y: x > y, "ge_arrays": lambda x, y: x >= y,
}
PREDICATE = {"isnan_arrays": dubla.isnan, "isinf_arrays": dubla.isinf}


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.uint64)


def f64(h):
    return struct.unpack("<d", struct.pack("<Q", h))[0]


NAN, INF = float("nan"), float("inf")
# Rows every element-wise function meets, besides random ones: zeros, specials
# in either part, rows that are not normalised, the edges of the range.
SPECIAL = np.array([
    [0.0, 0.0], [-0.0, 0.0], [0.0, -0.0], [1.0, 0.0], [-1.0, 0.0], [0.5, 0.0], [-0.5, 0.0],
    [1.0, -2.0**-60], [0.5, 2.0**-55], [2.5, 0.0], [-2.5, 0.0], [3.0, 1e-17], [1e300, 1e280],
    [INF, 0.0], [-INF, 0.0], [NAN, 0.0], [f64(0xFFF8000000000001), 0.0], [1.0, NAN], [1.0, INF],
    [0.0, 1.0], [1.0, 1.0], [-0.0, -1.0], [5e-324, 0.0], [2.2250738585072014e-308, -5e-324],
    [1.7976931348623157e308, 9.9e291], [710.0, 0.0], [-750.0, 0.0], [1e22, -1.0], [0.1, 0.0],
])


def random_rows(seed, n, lo_exp=-20, hi_exp=20):
    rng = np.random.default_rng(seed)
    hi = rng.uniform(-2.0, 2.0, n) * np.exp2(rng.integers(lo_exp, hi_exp, n).astype(float))
    lo = hi * rng.uniform(-1.0, 1.0, n) * 2.0**-53
    return np.stack([hi, lo], axis=1)


def mixed_rows(seed):
    rng = np.random.default_rng(seed)
    unit = np.stack([rng.uniform(-1.0, 1.0, 40), rng.uniform(-1.0, 1.0, 40) * 2.0**-54], axis=1)
    return np.vstack([SPECIAL, random_rows(seed, 120), unit])


def same_rows(got, want):
    """Bit for bit, except that a NaN part only has to be a NaN: a NaN that
    flows through arithmetic keeps the sign and payload of whichever operand
    the compiled code happened to put first, which no source order fixes."""
    both_nan = np.isnan(got) & np.isnan(want)
    return got.shape == want.shape and bool(np.all((bits(got) == bits(want)) | both_nan))


def scalar_rows(fn, *arrays):
    """The rows the scalar function gives, row by row, through Float128."""
    columns = [dubla.rows_to_float128(a) for a in arrays]
    return dubla.rows_from_float128([fn(*args) for args in zip(*columns)])


# ---------------------------------------------------------------------------
# Element-wise: every row is the scalar function's result, bit for bit.
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("name", sorted(UNARY))
def test_unary_rows_are_the_scalar_results(name):
    a = mixed_rows(1)
    got = getattr(dubla, name)(a)
    assert same_rows(got, scalar_rows(UNARY[name], a))


@pytest.mark.parametrize("name", sorted(BINARY))
def test_binary_rows_are_the_scalar_results(name):
    a = mixed_rows(2)
    n = len(a)
    rng = np.random.default_rng(3)
    # Every special row against every other, then random pairs; integer
    # exponents for negative bases of pow.
    i, j = np.meshgrid(np.arange(len(SPECIAL)), np.arange(len(SPECIAL)))
    x = np.vstack([SPECIAL[i.ravel()], a])
    y = np.vstack([SPECIAL[j.ravel()], a[rng.permutation(n)]])
    y[-20:] = np.stack([rng.integers(-9, 9, 20).astype(float), np.zeros(20)], axis=1)
    got = getattr(dubla, name)(x, y)
    assert same_rows(got, scalar_rows(BINARY[name], x, y))


def test_comparisons_and_predicates_are_the_float128_operators():
    # Every pair of special rows (NaN in either part, signed zeros, equal
    # values with different parts), plus near-equal random pairs.
    a = mixed_rows(4)
    i, j = np.meshgrid(np.arange(len(SPECIAL)), np.arange(len(SPECIAL)))
    x = np.vstack([SPECIAL[i.ravel()], a, a])
    y = np.vstack([SPECIAL[j.ravel()], a, a + [0.0, 2.0**-70]])
    fx, fy = dubla.rows_to_float128(x), dubla.rows_to_float128(y)
    for name, op in COMPARE.items():
        got = getattr(dubla, name)(x, y)
        assert got.dtype == np.bool_ and got.shape == (len(x),)
        assert got.tolist() == [op(p, q) for p, q in zip(fx, fy)], name
    for name, fn in PREDICATE.items():
        got = getattr(dubla, name)(x)
        assert got.dtype == np.bool_ and got.tolist() == [fn(p) for p in fx], name


# ---------------------------------------------------------------------------
# Shapes, empty input, the inputs and the result.
# ---------------------------------------------------------------------------

ROWS_1 = sorted(UNARY) + sorted(PREDICATE) + ["sum_arrays", "rows_to_float64", "rows_to_float128", "rows_to_strings"]
ROWS_2 = sorted(BINARY) + sorted(COMPARE) + ["dot_arrays"]
VECTOR_1 = ["sum_float64", "rows_from_float64"]
VECTOR_2 = ["dot_float64"]
ONE_DIM = "Input must be one-dimensional"
SHAPE_CASES = (
    [(name, [s], "Input must have shape (N, 2)") for name in ROWS_1 for s in [(2,), (3, 3), (2, 2, 2), ()]]
    + [(name, s, m) for name in ROWS_2 for s, m in [
        ([(3, 2), (4, 3)], "Inputs must have shape (N, 2)"), ([(2,), (2, 2)], "Inputs must have shape (N, 2)"),
        ([(3, 2), (4, 2)], "Input shapes must match"), ([(3, 2), (1, 2)], "Input shapes must match")]]
    + [(name, [s], ONE_DIM) for name in VECTOR_1 for s in [(3, 2), (), (1, 1)]]
    + [(name, s, m) for name in VECTOR_2 for s, m in [
        ([(3, 1), (3,)], ONE_DIM), ([(3,), (3, 1)], ONE_DIM), ([(2, 2), (2,)], ONE_DIM),
        ([(3,), (4,)], "Input shapes must match"), ([(3,), (1,)], "Input shapes must match")]]
)


@pytest.mark.parametrize("name,shapes,message", SHAPE_CASES)
def test_shape_errors(name, shapes, message):
    with pytest.raises(RuntimeError) as err:
        getattr(dubla, name)(*[np.zeros(s) for s in shapes])
    assert str(err.value) == message


@pytest.mark.parametrize("name", ROWS_1 + ROWS_2 + VECTOR_1 + VECTOR_2)
def test_empty_input(name):
    dims = (0,) if name in VECTOR_1 + VECTOR_2 else (0, 2)
    args = [np.zeros(dims)] * (2 if name in ROWS_2 + VECTOR_2 else 1)
    got = getattr(dubla, name)(*args)
    if isinstance(got, Float128):
        assert dubla.rows_from_float128([got]).tolist() == [[0.0, 0.0]]
        assert np.signbit(dubla.rows_from_float128([got])).tolist() == [[False, False]]
    elif isinstance(got, list):
        assert got == []
    else:
        assert got.shape[0] == 0


@pytest.mark.parametrize("name", ROWS_1 + ROWS_2 + VECTOR_1 + VECTOR_2)
def test_inputs_untouched_lists_accepted_and_result_new(name):
    n = 5
    rows = [np.arange(2.0 * n).reshape(n, 2) + 1.5, np.arange(2.0 * n).reshape(n, 2)[::-1] + 0.25]
    args = [x[:, 0].copy() for x in rows] if name in VECTOR_1 + VECTOR_2 else rows
    args = args[:2 if name in ROWS_2 + VECTOR_2 else 1]
    before = [x.copy() for x in args]
    for x in args:
        x.setflags(write=False)
    got = getattr(dubla, name)(*args)
    as_lists = getattr(dubla, name)(*[x.tolist() for x in args])
    assert all(np.array_equal(bits(x), bits(y)) for x, y in zip(args, before))
    if isinstance(got, np.ndarray):
        assert got.flags["C_CONTIGUOUS"] and got.flags["WRITEABLE"] and got.base is None
        assert not any(np.shares_memory(got, x) for x in args)
        assert np.array_equal(got.view(np.uint8), as_lists.view(np.uint8))
    else:
        assert str(got) == str(as_lists)


def _layouts():
    base = random_rows(5, 3000)  # spans several reduction blocks
    wide = np.hstack([base, base[::-1] * 3.0])
    unaligned = np.frombuffer(b"\0" + base.tobytes(), dtype=np.float64, offset=1).reshape(-1, 2)
    return {
        "step": base[::3], "reversed": base[::-1], "fortran": np.asfortranarray(base),
        "columns of wider": wide[:, 1:3], "swapped columns": base[:, ::-1],
        "broadcast": np.broadcast_to(base[5], (1500, 2)), "unaligned": unaligned,
    }


@pytest.mark.parametrize("layout,view", sorted(_layouts().items()))
def test_non_packed_input_gives_its_logical_rows(layout, view):
    packed = np.ascontiguousarray(view)
    other = np.ascontiguousarray(view[::-1]) + 1.0
    for name in ROWS_1:
        want, got = getattr(dubla, name)(packed), getattr(dubla, name)(view)
        assert str(bits(got) if isinstance(got, np.ndarray) else got) == \
            str(bits(want) if isinstance(want, np.ndarray) else want), name
    for name in ROWS_2:
        for args, packed_args in [((view, other), (packed, other)), ((other, view), (other, packed))]:
            assert str(getattr(dubla, name)(*args)) == str(getattr(dubla, name)(*packed_args)), name
    # The high parts and the low parts as strided float64 vectors.
    for column in (view[:, 0], view[:, 1]):
        flat = np.ascontiguousarray(column)
        assert np.array_equal(bits(dubla.rows_from_float64(column)), bits(dubla.rows_from_float64(flat)))
        assert str(dubla.sum_float64(column)) == str(dubla.sum_float64(flat))
        assert dubla.rows_from_float128([dubla.dot_float64(column, view[:, 1])]).tobytes() == \
            dubla.rows_from_float128([dubla.dot_float64(flat, np.ascontiguousarray(view[:, 1]))]).tobytes()


# ---------------------------------------------------------------------------
# Reductions: accuracy against mpmath, special values, determinism.
# ---------------------------------------------------------------------------

def exact(values):
    """The exact sum of binary64 numbers (mpmath at a precision that covers the
    whole exponent range, so nothing is rounded)."""
    with mpmath.workprec(2300):
        return mpmath.fsum(mpmath.mpf(float(v)) for v in values)


def error_of(f, exact_value):
    hi, lo = dubla.rows_from_float128([f])[0]
    with mpmath.workprec(2300):
        return abs(mpmath.mpf(float(hi)) + mpmath.mpf(float(lo)) - exact_value)


def ill_conditioned(seed, n, cond_exp):
    """n binary64 numbers whose sum is about 10^-cond_exp of the sum of their
    magnitudes: large terms that cancel, shuffled among small ones."""
    rng = np.random.default_rng(seed)
    big = rng.uniform(1.0, 2.0, n // 4) * np.exp2(rng.integers(0, 60, n // 4).astype(float))
    small = rng.uniform(-1.0, 1.0, n - 2 * (n // 4)) * 10.0**-cond_exp * big.sum() / n
    x = np.concatenate([big, -big * (1 + rng.uniform(-1, 1, n // 4) * 2.0**-52), small])
    return x[rng.permutation(n)]


def products_and_exact(x, y):
    with mpmath.workprec(2300):
        return mpmath.fsum(mpmath.mpf(float(a)) * mpmath.mpf(float(b)) for a, b in zip(x, y))


def bound(name, n):
    """The error bound the docstrings state for a reduction of n elements, as a
    multiple of 2^-106 * sum|terms|: m rows per lane, L levels of blocks."""
    levels = int(np.ceil(np.log2(max(1, -(-n // 1024)))))
    lane = min(-(-n // 8), 128)
    return {"sum_arrays": 3 * (lane + 2 + levels), "dot_arrays": 8 + 3 * (lane + 2 + levels),
            "sum_float64": 10 + 3 * levels, "dot_float64": 10 + 3 * levels}[name] * 2.0**-106


REDUCTION_CASES = [(n, c) for n in (1, 7, 1023, 1025, 9000) for c in (0, 12, 30)]


@pytest.mark.parametrize("n,cond_exp", REDUCTION_CASES)
def test_float64_reductions_against_mpmath(n, cond_exp):
    x = ill_conditioned(n + cond_exp, n, cond_exp) if n > 3 else np.random.default_rng(n).normal(size=n)
    y = np.random.default_rng(n).uniform(0.5, 2.0, n)
    want, scale = exact(x), float(np.abs(x).sum())
    assert error_of(dubla.sum_float64(x), want) <= bound("sum_float64", n) * scale
    want, scale = products_and_exact(x, y), float(np.abs(x) @ y)
    assert error_of(dubla.dot_float64(x, y), want) <= bound("dot_float64", n) * scale


@pytest.mark.parametrize("n,cond_exp", REDUCTION_CASES)
def test_double_double_reductions_against_mpmath(n, cond_exp):
    x = ill_conditioned(n + 2 * cond_exp, n, cond_exp) if n > 3 else np.random.default_rng(n).normal(size=n)
    rng = np.random.default_rng(n + 1)
    # Rows whose low parts carry real information (not just zeros).
    rows = np.stack([x, x * rng.uniform(-1, 1, n) * 2.0**-54], axis=1)
    rows[:, 0], rows[:, 1] = rows[:, 0] + rows[:, 1], rows[:, 1] - ((rows[:, 0] + rows[:, 1]) - rows[:, 0])
    other = dubla.rows_from_float64(rng.uniform(0.5, 2.0, n))
    want = exact(rows.ravel())
    scale = float(np.abs(rows).sum())
    assert error_of(dubla.sum_arrays(rows), want) <= bound("sum_arrays", n) * scale
    with mpmath.workprec(2300):
        want_dot = mpmath.fsum((mpmath.mpf(float(a)) + mpmath.mpf(float(b))) * mpmath.mpf(float(c))
                               for (a, b), c in zip(rows, other[:, 0]))
    scale = float(np.abs(rows[:, 0]) @ other[:, 0])
    assert error_of(dubla.dot_arrays(rows, other), want_dot) <= bound("dot_arrays", n) * scale


def hexes(text):
    return np.array([float.fromhex(t) for t in text.split()])


def lost_increments(n):
    """Every block's lanes start at (1, 2^-54) and then add rows of
    0.499 * 2^-106, under half an ulp of that low part: the double-double
    accumulator drops each one (tools/reduce_accuracy.py)."""
    rows = np.zeros((n, 2))
    rows[:, 0] = 0.499 * 2.0**-106
    for start in range(0, n, 1024):
        rows[start:start + 8] = (1.0, 2.0**-54)
    return rows


TIE = np.array([1.0, 2.0**-53, 3 * 2.0**-107])  # the nearest pair is 2^-107 away
# The worst of tools/reduce_accuracy.py's random search over short sums.
SHORT_SUM = hexes("""0x1.caedf6d8ab394p-11 0x1.5aab4ce53d8abp-46 0x1.efc0d3d209d95p-56 0x1.bc21d243b961ep-31
    0x1.ed40a9e3d9a16p-22 0x1.3f3f10b84af2dp-45 0x1.817037057b65ap-12 0x1.72004e3369ca2p-23 0x1.3564d7e87bf22p+0
    0x1.2ec811bfa8a92p-18 0x1.445ded1aa9ed5p-21 0x1.b2a0f9b012aa5p-24 0x1.aa8c740715415p-21 0x1.02f359a5aed0bp-58
    0x1.2b75f593e95c4p-38 0x1.867761717d87ap-37""")
SHORT_DOT = (hexes("""0x1.9b35bcaf525f4p-27 0x1.24b96110efd39p-34 0x1.4bf962a47665cp-1 0x1.149b6260c0555p-47
                0x1.27a8ecee1be93p-49 0x1.16b97260b7c5fp-52 0x1.ecc13a5724fc9p-15 0x1.e1c90988defcap-47"""),
             hexes("""0x1.65e7937fe94ecp+0 0x1.a9e800863fbedp+0 0x1.e27b37b16eb00p+0 0x1.a77a9ba0dfca0p+0
                0x1.d24ab40d95d96p+0 0x1.4968ac88543ccp+0 0x1.b6a1a223f5e24p+0 0x1.c7a86b4a83bf7p+0"""))
ONE_PRODUCT = (hexes("0x1.1cb35b4ad698dp+0 -0x1.e29e380fdecb2p-54").reshape(1, 2),
               hexes("0x1.287cbe7c84c83p+0 -0x1.d77688b6b4934p-54").reshape(1, 2))
ADVERSARIAL = [
    # function, arguments, what drives the error (measured error / sum|terms|)
    ("sum_float64", (TIE,), "final rounding (2^-107.0)"),
    ("dot_float64", (TIE, np.ones(3)), "final rounding (2^-107.0)"),
    ("sum_arrays", (dubla.rows_from_float64(TIE),), "final rounding (2^-107.0)"),
    ("sum_float64", (SHORT_SUM,), "folds (2^-105.3)"),
    ("dot_float64", SHORT_DOT, "folds (2^-104.6)"),
    ("dot_arrays", ONE_PRODUCT, "one product (2^-104.3)"),
    ("sum_arrays", (lost_increments(1024),), "lane additions (2^-100.0)"),
    ("dot_arrays", (lost_increments(3000), dubla.rows_from_float64(np.ones(3000))),
     "lane additions and a block fold (2^-100.0)"),
]


@pytest.mark.parametrize("name,args,why", ADVERSARIAL, ids=[f"{c[0]}: {c[2]}" for c in ADVERSARIAL])
def test_reduction_error_bounds_hold_on_adversarial_inputs(name, args, why):
    with mpmath.workprec(2300):
        if name.endswith("float64"):
            terms = [mpmath.mpf(float(v)) for v in args[0]] if len(args) == 1 else \
                [mpmath.mpf(float(a)) * mpmath.mpf(float(b)) for a, b in zip(*args)]
        else:
            values = [[mpmath.mpf(float(h)) + mpmath.mpf(float(l)) for h, l in a] for a in args]
            terms = values[0] if len(args) == 1 else [a * b for a, b in zip(*values)]
        want, scale = mpmath.fsum(terms), mpmath.fsum(abs(t) for t in terms)
    assert error_of(getattr(dubla, name)(*args), want) <= bound(name, len(args[0])) * scale, why


def test_sum_arrays_of_few_rows_is_their_double_double_sum():
    # Up to eight rows every row has a lane of its own: the sum is the
    # lanes' fixed fold, ((0+1)+(2+3))+((4+5)+(6+7)), of dubla additions.
    rows = mixed_rows(6)[:8]
    f = dubla.rows_to_float128(np.nan_to_num(rows, nan=0.0, posinf=0.0, neginf=0.0))
    zero = Float128(0)
    want = (((zero + f[0]) + (zero + f[1])) + ((zero + f[2]) + (zero + f[3]))) + \
           (((zero + f[4]) + (zero + f[5])) + ((zero + f[6]) + (zero + f[7])))
    got = dubla.sum_arrays(np.nan_to_num(rows, nan=0.0, posinf=0.0, neginf=0.0))
    assert dubla.rows_from_float128([got]).tobytes() == dubla.rows_from_float128([want]).tobytes()


SPECIAL_SUMS = [
    # terms, expected (hi, lo) or "nan", why
    ([1.0, INF, 2.0], (INF, 0.0), "an infinity wins"),
    ([1.0, -INF], (-INF, 0.0), "negative infinity"),
    ([INF, 1.0] + [0.0] * 2000 + [-INF], "nan", "infinities of both signs, in different blocks"),
    ([INF, -INF], "nan", "infinities of both signs, one block"),
    ([1.0, NAN], "nan", "NaN"),
    ([1.7976931348623157e308, 1.7976931348623157e308], (INF, 0.0), "overflow"),
    ([-0.0, -0.0], (0.0, 0.0), "zeros add to +0"),
    ([1e16, 1.0, -1e16], (1.0, 0.0), "cancellation kept"),
    ([1.0, 2.0**-60, 2.0**-120], (1.0, 2.0**-60), "low part"),
]


@pytest.mark.parametrize("terms,want,why", SPECIAL_SUMS, ids=[c[-1] for c in SPECIAL_SUMS])
def test_special_sums(terms, want, why):
    x = np.array(terms)
    ones = np.ones_like(x)
    results = [dubla.sum_float64(x), dubla.dot_float64(x, ones), dubla.dot_float64(ones, x),
               dubla.sum_arrays(dubla.rows_from_float64(x)),
               dubla.dot_arrays(dubla.rows_from_float64(x), dubla.rows_from_float64(ones))]
    for got in results:
        if want == "nan":
            assert dubla.isnan(got), why
        else:
            assert dubla.rows_from_float128([got]).tobytes() == np.array([want]).tobytes(), (why, str(got))


def test_dot_float64_with_factors_too_large_to_split():
    # 1e300 * 1e-300 needs the guarded exact product; the result is exact.
    x = np.array([1e300, 3.0, -1e300] + [0.0] * 10)
    y = np.array([1e-300, 2.0**-60, 1e-300] + [0.0] * 10)
    want = products_and_exact(x, y)
    assert error_of(dubla.dot_float64(x, y), want) <= 2.0**-104 * abs(want)


def test_reductions_depend_on_the_data_only():
    # The same numbers reached through other strides and alignments, and
    # repeated calls, give the same bits (the order is fixed by n alone).
    x = np.random.default_rng(8).normal(size=5000)
    rows = dubla.rows_from_float64(x)
    buf = np.zeros(2 * len(x) + 1)
    buf[1::2] = x
    results = {
        str(dubla.rows_from_float128([dubla.sum_float64(v), dubla.dot_float64(v, v)]).tobytes())
        for v in (x, buf[1::2], x[::-1][::-1], np.frombuffer(b"\0" + x.tobytes(), offset=1))
    }
    assert len(results) == 1
    assert str(dubla.sum_arrays(rows)) == str(dubla.sum_arrays(np.asfortranarray(rows)))


# ---------------------------------------------------------------------------
# Conversions.
# ---------------------------------------------------------------------------

def test_float64_conversions():
    a = mixed_rows(9)
    with np.errstate(all="ignore"):
        assert np.array_equal(bits(dubla.rows_to_float64(a)), bits(a[:, 0] + a[:, 1]))
    x = a[:, 0]
    rows = dubla.rows_from_float64(x)
    assert np.array_equal(bits(rows[:, 0]), bits(x)) and np.array_equal(bits(rows[:, 1]), bits(np.zeros_like(x)))
    assert dubla.rows_to_float64(a).shape == (len(a),)


def test_float128_round_trip_is_exact():
    a = mixed_rows(10)
    values = dubla.rows_to_float128(a)
    assert all(type(v) is Float128 for v in values)
    assert np.array_equal(bits(dubla.rows_from_float128(values)), bits(a))
    assert np.array_equal(bits(dubla.rows_from_float128(tuple(values))), bits(a))
    # A normalised row is the Float128 made from its parts.
    assert values[11] == Float128(3.0) + Float128(1e-17)


@pytest.mark.parametrize("seq,index,kind", [
    ([dubla.pi, 1.0], 1, "float"), (["1"], 0, "str"), ([dubla.e, dubla.pi, None], 2, "NoneType"),
    ([dubla.Complex128(1, 0)], 0, "Complex128"),
])
def test_rows_from_float128_names_the_bad_index(seq, index, kind):
    with pytest.raises(TypeError, match=rf"element {index} is not a Float128 \(got {kind}\)"):
        dubla.rows_from_float128(seq)


def test_rows_to_strings_is_the_float128_text():
    a = mixed_rows(11)
    assert dubla.rows_to_strings(a) == [v.to_string() for v in dubla.rows_to_float128(a)]
    third = [[1.0 / 3.0, 1.850371707708594e-17]]
    assert dubla.rows_to_strings(third, 5) == ["0.3333"]  # the leading 0 counts
    assert dubla.rows_to_strings(third, digits=0) == dubla.rows_to_strings(third, 1) == ["0"]
    assert dubla.rows_to_strings(third, digits=99) == dubla.rows_to_strings(third, 60)
    assert dubla.rows_to_strings([[NAN, 0.0], [-INF, 0.0], [1e300, 0.0]], 3) == ["nan", "-inf", "1.00e+300"]


def test_rows_from_strings_is_the_float128_parser():
    texts = ["0.1", "-1e-300", "1e999", "nan", "-inf", "", "abc", "12abc", " 7", "1\x002",
             "0." + "3" * 80, "1e-400", b"2.5", bytearray(b"-0.0")]
    got = dubla.rows_from_strings(texts)
    assert np.array_equal(bits(got), bits(dubla.rows_from_float128([Float128(t) for t in texts])))
    with pytest.raises(TypeError, match=r"element 1 is not a str, bytes or bytearray \(got float\)"):
        dubla.rows_from_strings(["1", 2.0])
    with pytest.raises(TypeError, match=r"expected a sequence of texts, got a single str"):
        dubla.rows_from_strings("0.5")


TARGET_SCRIPT = r"""
import sys
import numpy as np
import dubla

rng = np.random.default_rng(12)
n = 1024
blocks = [rng.normal(size=n) for _ in range(3)]
blocks.append(rng.normal(size=n) * 2.0**-530)                  # products near 2^-1060: underflow
blocks.append(rng.normal(size=n) * 2.0**-505)                  # products near 2^-1010
blocks.append(rng.normal(size=n) * 2.0**-520)                  # products near 2^-1040
blocks.append(np.where(rng.random(n) < 0.5, 0.0, rng.normal(size=n) * 1e-310))  # zeros, subnormals
blocks.append(rng.normal(size=n) * 1e300)                      # past the splitting guard
blocks.append(np.concatenate([rng.normal(size=n - 2), [np.inf, 1.0]]))
blocks.append(np.concatenate([rng.normal(size=n - 2), [np.nan, 1.0]]))
blocks.append(rng.normal(size=n) * 2.0**rng.integers(-600, 600, n))
other_nan = np.array([0x7FF8000000000123], dtype=np.uint64).view(np.float64)[0]
for specials in ([np.inf, -np.inf], [np.nan, -np.nan, other_nan], [1.7e308, 1.5e308], [-1.7e308, 1e300, -1e-300],
                 [5e-324, -1e-310, 1e300, 1e-300]):
    b = rng.normal(size=n)
    b[rng.integers(0, n, 3 * len(specials))] = np.repeat(specials, 3)
    blocks.append(b)
x = np.concatenate(blocks)
y = np.concatenate([b[rng.permutation(n)] for b in blocks]) * rng.choice([-1.0, 1.0], x.size)
rows = np.stack([x, y * 2.0**-60], axis=1)
out = []
for k in range(0, x.size, n):
    s = slice(k, k + n)
    out += [dubla.sum_float64(x[s]), dubla.dot_float64(x[s], y[s]),
            dubla.sum_arrays(rows[s]), dubla.dot_arrays(rows[s], rows[s][::-1])]
out += [dubla.sum_float64(x), dubla.dot_float64(x, y), dubla.sum_arrays(rows), dubla.dot_arrays(rows, rows)]
# Every tail length at unaligned starts, the hostile blocks included, and strides.
for k, m in [(k, m) for k in range(0, x.size, 997) for m in range(66)]:
    s = slice(k + m % 8, k + m % 8 + m)
    out += [dubla.sum_float64(x[s]), dubla.dot_float64(x[s], y[s]),
            dubla.sum_arrays(rows[s]), dubla.dot_arrays(rows[s], rows[s][::-1])]
for s in (slice(None, None, 3), slice(None, None, -5)):
    out += [dubla.sum_float64(x[s]), dubla.dot_float64(x[s], y[s]),
            dubla.sum_arrays(rows[s]), dubla.dot_arrays(rows[s], rows[s][::-1])]
sys.stdout.write(dubla.rows_from_float128(out).tobytes().hex())
"""


def test_reductions_give_the_same_bits_on_every_target():
    # DUBLA_SIMD=sse2 forces the baseline kernels (Dekker products), avx2 the
    # AVX2 ones with FMA products; the default takes AVX-512 where the CPU has
    # it (a target the CPU lacks gives the best it has).  Blocks with
    # underflowing, subnormal, huge and special products, NaN of both signs,
    # overflow, short tails and strides included.
    import os
    import subprocess
    import sys
    runs = {}
    for target in ("sse2", "avx2", None):
        env = {k: v for k, v in os.environ.items() if k != "DUBLA_SIMD"}
        if target:
            env["DUBLA_SIMD"] = target
        runs[target] = subprocess.run([sys.executable, "-c", TARGET_SCRIPT], env=env, check=True,
                                      capture_output=True, text=True).stdout
    assert runs["sse2"] and runs["sse2"] == runs["avx2"] == runs[None]


@pytest.mark.skipif(not hasattr(dubla, "set_num_threads"), reason="module without a worker pool")
def test_reductions_give_the_same_bits_for_any_thread_count():
    rng = np.random.default_rng(13)
    x = rng.normal(size=300_000) * 2.0**rng.integers(-40, 40, 300_000)
    rows = np.stack([x, x[::-1] * 2.0**-60], axis=1)
    before = dubla.get_num_threads()
    try:
        seen = set()
        for threads in (1, 2, 3, 8):
            dubla.set_num_threads(threads)
            got = [dubla.sum_float64(x), dubla.dot_float64(x, x[::-1]), dubla.sum_arrays(rows),
                   dubla.dot_arrays(rows, rows[::-1])]
            seen.add(dubla.rows_from_float128(got).tobytes())
    finally:
        dubla.set_num_threads(before)
    assert len(seen) == 1


def test_reductions_from_several_python_threads_at_once():
    # The lock is released during the work; calls that overlap (the pool busy
    # with another caller's job) give the bits of a call made alone.
    import threading
    rng = np.random.default_rng(14)
    x = rng.normal(size=200_000)
    rows = np.stack([x, x * 2.0**-60], axis=1)
    want = dubla.rows_from_float128([dubla.sum_float64(x), dubla.dot_arrays(rows, rows)]).tobytes()
    results = [None] * 6
    barrier = threading.Barrier(len(results))

    def work(k):
        barrier.wait()
        results[k] = dubla.rows_from_float128([dubla.sum_float64(x), dubla.dot_arrays(rows, rows)]).tobytes()

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(results))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [want] * len(results)
