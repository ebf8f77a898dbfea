"""Hostile arguments for every public callable of the module.

One table: each callable (with the hostile value in each argument slot) meets
each hostile value, and the outcome is either the binding layer's TypeError,
the documented RuntimeError message of the array functions, or the documented
result: a number where a number converts, NumPy's float64 conversion for the
array functions.  Nothing crashes and no array comes back with a wrong shape.

Then the added methods and functions: a str with no UTF-8 form is a
ValueError wherever text is read, and integer arguments take any int.
"""
import contextlib
import re

import numpy as np
import pytest

import dubla
from dubla import Complex128, Float128

ROWS = np.array([[0.5, 1e-17], [-2.0, 0.0], [3.0, -1e-16]])

# name -> value.  Scalars first, then arrays and buffers.
HOSTILE = {
    "None": None,
    "str": "1.5",
    "bytes": b"1.5",
    "object": object(),
    "huge_int": 2**2000,
    "nan": float("nan"),
    "bool": True,
    "complex": 0.5 + 1j,
    "np_float64": np.float64(0.5),
    "zero_d": np.array(0.5),
    "list_rows": ROWS.tolist(),
    "float64_rows": ROWS,
    "object_rows": ROWS.astype(object),
    "object_junk": np.array([[object(), 0.0]], dtype=object),
    "complex_rows": ROWS.astype(complex),
    "read_only": np.require(ROWS.copy(), requirements="C"),
    "strided": np.repeat(ROWS, 2, axis=0)[::2],
    "transposed": np.asfortranarray(ROWS),
    "reversed": ROWS[::-1],
    "unaligned": np.frombuffer(b"\0" + ROWS.tobytes(), dtype=np.float64, offset=1).reshape(3, 2),
    "big_endian": ROWS.astype(">f8"),
    "wrong_columns": np.zeros((3, 3)),
    "one_dim": np.zeros(2),
    "three_dim": np.zeros((3, 2, 1)),
    "memoryview_bytes": memoryview(b"1.5"),
    "memoryview_rows": memoryview(ROWS),
}
HOSTILE["read_only"].setflags(write=False)
# (3, 2) arrays of every numeric dtype, with values each of them holds.
DTYPES = [np.bool_, np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint32, np.int64, np.uint64,
          np.float16, np.float32, np.longdouble, np.complex64, np.clongdouble]
for _dt in DTYPES:
    HOSTILE["dtype_" + np.dtype(_dt).name] = np.array([[1, 0], [0, 1], [1, 1]], dtype=_dt)

NUMBERS = {"nan", "bool", "complex", "np_float64"}  # what the implicit conversion into Complex128 takes
ROW_LIKE = {"list_rows", "float64_rows", "object_rows", "read_only", "strided", "transposed", "reversed",
            "unaligned", "big_endian", "memoryview_rows"} | {h for h in HOSTILE if h.startswith("dtype_")}
# ROW_LIKE: what NumPy turns into the (3, 2) float64 rows.
NOT_AN_ARRAY = {"object", "huge_int", "object_junk", "complex"}  # NumPy cannot make float64 of these

F1 = Float128(1.5)
C1 = Complex128(1.0, 2.0)

REAL_ONLY = ["exp", "log", "sqrt", "floor", "ceil", "trunc", "round", "atan", "asin", "acos", "isnan", "isinf"]
REAL_TWO = ["pow", "fmod", "atan2"]
COMPLEX_TOO = ["sin", "cos", "tan", "sinh", "cosh", "tanh", "abs", "abs_sqr"]
UNARY_ARRAYS = ["sin_arrays", "cos_arrays", "exp_arrays", "log_arrays"]
BINARY_ARRAYS = ["add_arrays", "sub_arrays", "mul_arrays", "div_arrays"]


def unary_array_message(name):
    return "Input must have shape (N, 2)" if name in UNARY_ARRAYS else "Inputs must have shape (N, 2)"


def expected(kind, callee, hostile):
    """('raises', exception, message or None) or ('ok', check(result))."""
    type_error = ("raises", TypeError, None)
    if hostile == "np_float64" and kind in ("f128_arith", "f128_order", "f128_eq"):
        # Float128 returns NotImplemented; NumPy's reflected operation then
        # computes in the Float128 dtype (a Float128, or a NumPy bool).
        if kind == "f128_arith":
            return ("ok", lambda r: isinstance(r, Float128))
        if kind == "f128_eq":
            return ("ok", lambda r: isinstance(r, np.bool_) and bool(r) == (callee == "__ne__"))
        return ("ok", lambda r: isinstance(r, np.bool_))
    if kind in ("real", "f128_arith", "f128_order", "method"):
        return type_error
    if kind == "f128_eq":
        return ("ok", lambda r: r is (callee == "__ne__"))
    if kind in ("complex_fn", "c128_arith"):
        if hostile not in NUMBERS:
            return type_error
        want = Float128 if callee in ("abs", "abs_sqr") else Complex128
        return ("ok", lambda r: isinstance(r, want))
    if kind == "float128_init":
        if hostile in ("str", "bytes", "nan", "bool", "np_float64", "zero_d"):
            return ("ok", lambda r: isinstance(r, Float128))
        return type_error
    if kind == "complex128_init":
        if hostile in NUMBERS or hostile == "zero_d":
            return ("ok", lambda r: isinstance(r, Complex128))
        return type_error
    if kind == "complex128_init_imag":  # Complex128(1.0, v): a double is needed
        if hostile in ("nan", "bool", "np_float64", "zero_d"):
            return ("ok", lambda r: isinstance(r, Complex128))
        return type_error
    if kind == "arrays":
        if hostile in NOT_AN_ARRAY:
            return type_error
        if hostile in ROW_LIKE or hostile == "complex_rows":  # complex: the real parts
            return ("ok", lambda r: isinstance(r, np.ndarray) and r.shape == (3, 2) and r.dtype == np.float64
                    and r.flags.c_contiguous)
        # None and "1.5" become 0-d float64 arrays, bytes a 0-d array, the
        # others have the wrong dimensions: all fail the shape check.
        return ("raises", RuntimeError, unary_array_message(callee))
    raise AssertionError(kind)


def cases():
    """(kind, callee, slot, call) for every callable and argument slot."""
    out = []
    out.append(("float128_init", "Float128", 0, lambda v: Float128(v)))
    out.append(("complex128_init", "Complex128", 0, lambda v: Complex128(v)))
    out.append(("complex128_init_imag", "Complex128", 1, lambda v: Complex128(1.0, v)))
    out.append(("real", "Complex128", 1, lambda v: Complex128(F1, v)))
    for m in ("to_string", "__str__", "__repr__"):
        out.append(("method", "Float128." + m, 0, lambda v, m=m: getattr(F1, m)(v)))
    for m in ("real", "imag", "to_string"):
        out.append(("method", "Complex128." + m, 0, lambda v, m=m: getattr(C1, m)(v)))
    for op in ("__add__", "__sub__", "__mul__", "__truediv__", "__iadd__", "__isub__", "__imul__", "__itruediv__"):
        # Called through the operator protocol, so NotImplemented becomes TypeError.
        sym = {"__add__": "+", "__sub__": "-", "__mul__": "*", "__truediv__": "/"}.get(op)
        if sym:
            out.append(("f128_arith", op, 0, lambda v, s=sym: eval("x %s v" % s, {"x": Float128(1.5), "v": v})))
            out.append(("c128_arith", op, 0, lambda v, s=sym: eval("x %s v" % s, {"x": Complex128(1, 2), "v": v})))
        else:
            s = {"__iadd__": "+=", "__isub__": "-=", "__imul__": "*=", "__itruediv__": "/="}[op]
            out.append(("f128_arith", op, 0, lambda v, s=s: _inplace(Float128(1.5), s, v)))
            out.append(("c128_arith", op, 0, lambda v, s=s: _inplace(Complex128(1, 2), s, v)))
    for op, sym in (("__lt__", "<"), ("__le__", "<="), ("__gt__", ">"), ("__ge__", ">=")):
        out.append(("f128_order", op, 0, lambda v, s=sym: eval("x %s v" % s, {"x": F1, "v": v})))
    out.append(("f128_eq", "__eq__", 0, lambda v: F1 == v))
    out.append(("f128_eq", "__ne__", 0, lambda v: F1 != v))
    for name in REAL_ONLY:
        out.append(("real", name, 0, lambda v, f=getattr(dubla, name): f(v)))
    for name in REAL_TWO:
        out.append(("real", name, 0, lambda v, f=getattr(dubla, name): f(v, F1)))
        out.append(("real", name, 1, lambda v, f=getattr(dubla, name): f(F1, v)))
    for name in COMPLEX_TOO:
        out.append(("complex_fn", name, 0, lambda v, f=getattr(dubla, name): f(v)))
    for name in UNARY_ARRAYS:
        out.append(("arrays", name, 0, lambda v, f=getattr(dubla, name): f(v)))
    for name in BINARY_ARRAYS:
        out.append(("arrays", name, 0, lambda v, f=getattr(dubla, name): f(v, ROWS)))
        out.append(("arrays", name, 1, lambda v, f=getattr(dubla, name): f(ROWS, v)))
    return out


def _inplace(x, op, v):
    scope = {"x": x, "v": v}
    exec("x %s v" % op, scope)
    return scope["x"]


OPERATORS = {"f128_arith", "f128_order", "f128_eq", "c128_arith"}

# An ndarray on the right of an operator hands the operation to NumPy's
# element loop (the reflected method), which calls these same operators on
# each element; the operators meet the other values directly.
CASES = [(kind, callee, slot, call, h) for kind, callee, slot, call in cases() for h in HOSTILE
         if not (kind in OPERATORS and isinstance(HOSTILE[h], np.ndarray))]


@pytest.mark.parametrize("kind,callee,slot,call,hostile", CASES,
                         ids=["%s[%d]-%s" % (c[1], c[2], c[4]) for c in CASES])
def test_hostile_argument(kind, callee, slot, call, hostile):
    value = HOSTILE[hostile]
    outcome = expected(kind, callee, hostile)
    # Forced casting of a complex value to float64 keeps the real part, and
    # NumPy warns about the dropped imaginary part.
    warns = kind == "arrays" and np.iscomplexobj(value) and isinstance(value, np.ndarray)
    with pytest.warns(np.exceptions.ComplexWarning) if warns else contextlib.nullcontext():
        if outcome[0] == "raises":
            with pytest.raises(outcome[1]) as info:
                call(value)
            if outcome[2] is not None:
                assert str(info.value) == outcome[2]
            return
        result = call(value)
    assert outcome[1](result), repr(result)


@pytest.mark.parametrize("hostile", sorted(ROW_LIKE | {"complex_rows"}))
@pytest.mark.parametrize("name", UNARY_ARRAYS + BINARY_ARRAYS)
def test_array_results_are_those_of_the_float64_rows(name, hostile):
    """Whatever the layout, dtype or byte order, the rows are NumPy's float64
    values of the input, and the input is left as it was."""
    value = HOSTILE[hostile]
    before = np.array(value, copy=True) if not isinstance(value, memoryview) else np.array(value)
    rows = np.real(np.asarray(value)).astype(np.float64)
    f = getattr(dubla, name)
    warns = isinstance(value, np.ndarray) and np.iscomplexobj(value)
    with pytest.warns(np.exceptions.ComplexWarning) if warns else contextlib.nullcontext():
        got = f(value) if name in UNARY_ARRAYS else f(value, value)
    want = f(np.ascontiguousarray(rows)) if name in UNARY_ARRAYS else f(np.ascontiguousarray(rows), np.ascontiguousarray(rows))
    assert np.array_equal(got.view(np.uint64), want.view(np.uint64))
    assert np.array_equal(np.asarray(value), before)
    if hostile == "read_only":
        assert not value.flags.writeable


def test_scalar_conversions_keep_their_values():
    """The numbers that do convert give the value they stand for."""
    assert str(Float128(float("nan"))) == "nan"
    assert Float128(np.array(0.5)) == Float128(0.5)
    assert Float128(True) == Float128(1.0)
    assert Float128(b"1.5\0junk") == Float128(1.5)  # an embedded NUL ends the text
    z = Complex128(0.5 + 1j)
    assert z.real() == Float128(0.5) and z.imag() == Float128(1.0)
    assert dubla.abs(True) == Float128(1.0)
    assert str(dubla.sin(float("nan"))) == "nan + nani"


# ---------------------------------------------------------------------------
# Added methods and functions: texts without a UTF-8 form, integers of any size.
# ---------------------------------------------------------------------------

THIRD = Float128(1) / Float128(3)
THIRD_ROWS = [list(THIRD.parts())]

# Every place that reads a str, and the start of its ValueError message.
TEXT_READERS = {
    "from_string_exact": (Float128.from_string_exact, "could not convert string to Float128: "),
    "fromhex": (Float128.fromhex, "invalid hexadecimal Float128 string: "),
    "rows_from_strings": (lambda t: dubla.rows_from_strings(["1", t]),
                          "rows_from_strings: element 1 has no UTF-8 form: "),
    "Float128.__format__": (lambda t: format(F1, t), "Invalid format specifier for object of type 'Float128': "),
    "Complex128.__format__": (lambda t: format(C1, t), "Invalid format specifier for object of type 'Complex128': "),
    "dtype_element": (lambda t: dubla.as_float128_array(np.zeros((1, 2))).__setitem__(0, t),
                      "could not convert string to Float128: "),
}


@pytest.mark.parametrize("name", list(TEXT_READERS))
def test_str_with_a_lone_surrogate_is_a_value_error_quoting_it(name):
    read, message = TEXT_READERS[name]
    for text in ("\ud800", "1.5\udfff"):
        with pytest.raises(ValueError, match=re.escape(message + repr(text))) as info:
            read(text)
        assert type(info.value) is ValueError  # not UnicodeEncodeError, not RuntimeError


@pytest.mark.parametrize("digits", [0, -1, 100001, 2**31, 2**63, -2**63 - 1, 2**200, -2**200])
def test_to_string_exact_digits_outside_the_range(digits):
    with pytest.raises(ValueError, match=r"^digits must lie in \[1, 100000\]$"):
        THIRD.to_string_exact(digits)


def test_integer_arguments_take_any_int_and_any_index():
    assert THIRD.to_string_exact(np.int64(7)) == THIRD.to_string_exact(np.uint8(7)) == THIRD.to_string_exact(7)
    # rows_to_strings clamps digits to [1, 60], from whatever int.
    for digits, same_as in ((2**63, 60), (2**200, 60), (-2**63 - 1, 1), (-2**200, 1), (np.int16(7), 7)):
        assert dubla.rows_to_strings(THIRD_ROWS, digits) == dubla.rows_to_strings(THIRD_ROWS, same_as)
    assert Float128.from_ratio(np.int64(-1), np.uint8(3)).hex() == Float128.from_ratio(-1, 3).hex()
    for x in (THIRD, C1):  # the protocol is not used, whatever its size
        make, args, state = x.__reduce_ex__(2**100)
        y = make(*args)
        y.__setstate__(state)
        assert y.parts() == x.parts()
    # Not an integer: TypeError, as Python's own integer arguments.
    for call in (lambda: THIRD.to_string_exact(7.0), lambda: THIRD.to_string_exact("7"),
                 lambda: dubla.rows_to_strings(THIRD_ROWS, 7.0), lambda: Float128.from_ratio(1.0, 3)):
        with pytest.raises(TypeError):
            call()
