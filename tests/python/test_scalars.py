"""The fast operator slots and module functions of Float128 and Complex128
give exactly what the registered methods give, for every operand kind; exact
parts; pickling and copying under every protocol; and the paths that used to
crash, hang, read uninitialised memory or drop an imaginary part."""
import copy
import math
import operator
import pickle
import struct
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import dubla
from dubla import Complex128, Float128


def bits(x):
    """Both parts of a Float128 (or all four of a Complex128) as integers."""
    p = x.parts()
    flat = p if isinstance(x, Float128) else p[0] + p[1]
    return tuple(struct.unpack("<Q", struct.pack("<d", v))[0] for v in flat)


def same(x, y):
    """Equal bits; a NaN part only has to be a NaN where NaN operands meet
    (which operand's payload survives is the compiler's choice)."""
    return all(a == b or (math.isnan(p) and math.isnan(q))
               for a, b, p, q in zip(bits(x), bits(y), flat_parts(x), flat_parts(y)))


def flat_parts(x):
    p = x.parts()
    return p if isinstance(x, Float128) else p[0] + p[1]


def from_bits(hi, lo):
    return Float128.from_parts(*(struct.unpack("<d", struct.pack("<Q", b))[0] for b in (hi, lo)))


class F(Float128):
    pass


class C(Complex128):
    pass


NAN_PAYLOAD = from_bits(0xFFF4000000000123, 0x8000000000000000)  # signalling-pattern NaN, -0 low part
SPECIAL = {
    "third": Float128(1) / Float128(3),
    "neg_zero": -Float128(0),
    "inf": Float128(1) / Float128(0),
    "nan": Float128(0) / Float128(0),
    "nan_payload": NAN_PAYLOAD,
    "tiny": Float128.from_parts(5e-324, 0.0),
    "unnormalised": Float128.from_parts(1.0, 1.0),
}

# ---------------------------------------------------------------------------
# Operators: one table of operator x operand kind.  The registered method,
# called through the class dictionary, is the reference: the slot must give
# its bits, its NotImplemented, or (through Python's protocol) its TypeError.
# ---------------------------------------------------------------------------

F_BINARY = {"+": "__add__", "-": "__sub__", "*": "__mul__", "/": "__truediv__"}
F_INPLACE = {"+=": "__iadd__", "-=": "__isub__", "*=": "__imul__", "/=": "__itruediv__"}
F_COMPARE = {"==": "__eq__", "!=": "__ne__", "<": "__lt__", "<=": "__le__", ">": "__gt__", ">=": "__ge__"}


def float128_operands():
    a = Float128(1) / Float128(7)
    return {
        "Float128": Float128(3) / Float128(11),
        "subclass": F(2.5),
        "new_only": Float128.__new__(Float128),  # holds zero
        "nan": SPECIAL["nan"],
        "float": 1.0,
        "int": 1,
        "None": None,
        "Complex128": Complex128(1, 2),
    }, a


@pytest.mark.parametrize("kind", list(float128_operands()[0]))
@pytest.mark.parametrize("op", list(F_BINARY) + list(F_INPLACE) + list(F_COMPARE))
def test_float128_operator_table(op, kind):
    operands, a = float128_operands()
    b = operands[kind]
    name = {**F_BINARY, **F_INPLACE, **F_COMPARE}[op]
    method = Float128.__dict__[name]
    expected = method(Float128.from_parts(*a.parts()), b)
    x = Float128.from_parts(*a.parts())
    if expected is NotImplemented:
        if op in ("==", "!="):
            assert eval("x %s b" % op) is (op == "!=")  # identity fallback
        else:
            with pytest.raises(TypeError):
                exec("x %s b" % op)
            assert bits(x) == bits(a)  # left operand untouched
    elif op in F_INPLACE:
        scope = {"y": x, "b": b}
        exec("y %s b" % op, scope)
        assert scope["y"] is x and bits(x) == bits(expected)
    else:
        got = eval("x %s b" % op)
        if isinstance(expected, bool):
            assert type(got) is bool and got is expected
        else:
            assert type(got) is Float128 and got is not x and bits(got) == bits(expected)


def test_float128_fast_results_are_bit_identical_to_the_methods():
    rng = np.random.default_rng(16)
    values = list(SPECIAL.values())
    for _ in range(300):
        hi = float(rng.uniform(-1e3, 1e3) * 2.0 ** int(rng.integers(-40, 40)))
        values.append(Float128.from_parts(hi, hi * float(rng.uniform(-1, 1)) * 2.0**-54))
    for x in values[:40]:
        for y in values:
            for op, name in F_BINARY.items():
                assert same(eval("x %s y" % op), Float128.__dict__[name](x, y))
            for op, name in F_COMPARE.items():
                assert eval("x %s y" % op) is Float128.__dict__[name](x, y)
        assert bits(-x) == bits(Float128.__dict__["__neg__"](x))


def test_subclasses_keep_working():
    class G(Float128):
        def __add__(self, other):
            return "G.__add__"

        def __radd__(self, other):
            return "G.__radd__"

    g, f = G(1), Float128(2)
    assert g + f == "G.__add__" and f + g == "G.__radd__"  # reflected method of the subclass first
    assert type(F(1) + F(2)) is Float128 and F(1) + F(2) == Float128(3)
    h = F(1)
    h += Float128(1)
    assert type(h) is F and h == Float128(2)
    assert F(1) < Float128(2) and not (F(1) == Float128(2)) and -F(1) == Float128(-1)


def test_results_survive_reuse_of_dead_objects():
    xs = [Float128(i) / Float128(3) for i in range(300)]
    sums = [x + x for x in xs]
    for _ in range(5):
        junk = [x * x for x in xs]  # noqa: F841  (results die, their objects are reused)
        del junk
    assert [bits(s) for s in sums] == [bits(Float128.__dict__["__add__"](x, x)) for x in xs]
    assert len({id(s) for s in sums}) == len(sums)


C_BINARY = {"+": "__add__", "-": "__sub__", "*": "__mul__", "/": "__truediv__"}
C_INPLACE = {"+=": "__iadd__", "-=": "__isub__", "*=": "__imul__", "/=": "__itruediv__"}


@pytest.mark.parametrize("kind, other, converts", [
    ("Complex128", Complex128(3, -4), True),
    ("subclass", C(0.5, 2), True),
    ("new_only", Complex128.__new__(Complex128), True),
    ("float", 2.0, True),
    ("int", 2, True),
    ("complex", 2 - 1j, True),
    ("np.complex64", np.complex64(2 - 1j), True),
    ("Float128", Float128(2), False),
    ("None", None, False),
])
@pytest.mark.parametrize("op", list(C_BINARY) + list(C_INPLACE))
def test_complex128_operator_table(op, kind, other, converts):
    z = Complex128(Float128(1) / Float128(3), Float128(2))
    if not converts:
        with pytest.raises(TypeError):
            exec("z %s other" % op)
        assert bits(z) == bits(Complex128(Float128(1) / Float128(3), Float128(2)))
        return
    name = {**C_BINARY, **C_INPLACE}[op]
    reference = Complex128.__dict__[name](Complex128(*(Float128.from_parts(*p) for p in z.parts())), other)
    if op in C_INPLACE:
        scope = {"y": z, "other": other}
        exec("y %s other" % op, scope)
        assert scope["y"] is z and bits(z) == bits(reference)
    else:
        got = eval("z %s other" % op)
        assert type(got) is Complex128 and got is not z and bits(got) == bits(reference)
    if type(other) in (float, int, complex):
        with pytest.raises(TypeError):
            eval("other %s z" % op[0])  # no reflected methods


# ---------------------------------------------------------------------------
# Module functions: the fast path gives the bits of the registered function
# (reached with a subclass instance, which the fast path leaves alone).
# ---------------------------------------------------------------------------

UNARY = ["exp", "log", "sin", "cos", "tan", "sinh", "cosh", "tanh", "sqrt", "abs", "floor", "ceil",
         "trunc", "round", "atan", "asin", "acos"]
BINARY = ["pow", "fmod", "atan2"]
COMPLEX = ["sin", "cos", "tan", "sinh", "cosh", "tanh", "abs", "abs_sqr"]


@pytest.mark.parametrize("x", [Float128(1) / Float128(3), Float128(-2.5), SPECIAL["nan_payload"], SPECIAL["neg_zero"],
                               SPECIAL["inf"]], ids=["third", "minus", "nan", "neg_zero", "inf"])
def test_module_functions_match_the_registered_ones(x):
    f_sub = F.__new__(F)
    f_sub.__setstate__(x.__getstate__())  # a subclass instance holding x, every bit
    for name in UNARY:
        f = getattr(dubla, name)
        assert same(f(x), f(f_sub)), name
    for name in BINARY:
        f = getattr(dubla, name)
        y = Float128(0.75)
        assert same(f(x, y), f(f_sub, y)) and same(f(x, y), f(x, F(0.75))), name
    assert dubla.isnan(x) is dubla.isnan(f_sub) and dubla.isinf(x) is dubla.isinf(f_sub)
    z = Complex128(x, Float128(0.5))
    cz = C.__new__(C)
    cz.__setstate__(z.__getstate__())
    for name in COMPLEX:
        f = getattr(dubla, name)
        assert same(f(z), f(cz)), name


def test_module_functions_keep_their_signatures_and_errors():
    assert dubla.exp.__doc__.startswith("exp(arg0: dubla.Float128) -> dubla.Float128")
    assert "Overloaded function." in dubla.sin.__doc__
    assert dubla.exp.__name__ == "exp" and dubla.exp.__module__ == "dubla"
    for call in (lambda: dubla.exp(), lambda: dubla.exp(Float128(1), Float128(2)),
                 lambda: dubla.exp(x=Float128(1)), lambda: dubla.pow(Float128(1)), lambda: dubla.isnan(1.0)):
        with pytest.raises(TypeError):
            call()
    assert type(dubla.sin(0.5)) is Complex128 and type(dubla.abs(3.0)) is Float128
    assert pickle.loads(pickle.dumps(dubla.exp)) is dubla.exp


# ---------------------------------------------------------------------------
# Exact parts, pickling, copying.
# ---------------------------------------------------------------------------

def test_parts_and_from_parts_are_exact():
    for x in SPECIAL.values():
        assert bits(Float128.from_parts(*x.parts())) == bits(x)
    assert Float128.from_parts(1.0, 1.0).parts() == (1.0, 1.0)  # not renormalised
    assert Float128.from_parts(hi=2, lo=-0.0).parts() == (2.0, -0.0)
    z = Complex128(SPECIAL["third"], SPECIAL["neg_zero"])
    assert z.parts() == (SPECIAL["third"].parts(), SPECIAL["neg_zero"].parts())
    with pytest.raises(TypeError):
        Float128.from_parts(np.complex64(1 + 2j), 0.0)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
@pytest.mark.parametrize("name", list(SPECIAL))
def test_pickling_is_exact(name, protocol):
    x = SPECIAL[name]
    y = pickle.loads(pickle.dumps(x, protocol))
    assert type(y) is Float128 and y is not x and bits(y) == bits(x)
    z = Complex128(x, SPECIAL["nan_payload"])
    w = pickle.loads(pickle.dumps(z, protocol))
    assert type(w) is Complex128 and bits(w) == bits(z)


@pytest.mark.parametrize("protocol", [0, 2, pickle.HIGHEST_PROTOCOL])
def test_pickling_keeps_subclass_and_its_attributes(protocol):
    f = F(1.5)
    f.tag = "t"
    g = pickle.loads(pickle.dumps(f, protocol))
    assert type(g) is F and g.tag == "t" and bits(g) == bits(f)
    c = C(1, 2)
    d = pickle.loads(pickle.dumps(c, protocol))
    assert type(d) is C and bits(d) == bits(c)


class FS(Float128):
    __slots__ = ("tag", "unset")


class CS(Complex128):
    __slots__ = ("tag", "__dict__")


COPIERS = {"protocol_%d" % p: (lambda x, p=p: pickle.loads(pickle.dumps(x, p)))
           for p in range(pickle.HIGHEST_PROTOCOL + 1)}
COPIERS.update(copy=copy.copy, deepcopy=copy.deepcopy)


@pytest.mark.parametrize("how", list(COPIERS))
def test_subclass_slots_are_kept(how):
    # As for Python's own objects: the set slots come along, an unset one stays unset.
    f = FS(1.5)
    f.tag = ["t"]
    g = COPIERS[how](f)
    assert type(g) is FS and bits(g) == bits(f) and g.tag == ["t"] and not hasattr(g, "unset")
    assert (g.tag is f.tag) == (how == "copy")
    c = CS(1, 2)
    c.tag, c.extra = "s", 3
    d = COPIERS[how](c)
    assert type(d) is CS and bits(d) == bits(c) and (d.tag, d.extra) == ("s", 3)


def test_copies_are_new_objects_with_the_same_bits():
    for x in (SPECIAL["nan_payload"], Complex128(SPECIAL["third"], SPECIAL["neg_zero"])):
        for y in (copy.copy(x), copy.deepcopy(x)):
            assert type(y) is type(x) and y is not x and bits(y) == bits(x)
        y = copy.copy(x)
        y += type(x)(1)
        assert bits(y) != bits(x)
    assert copy.deepcopy([Float128(2)] * 2)[0] == Float128(2)


@pytest.mark.parametrize("state", [b"x" * 16, (b"x" * 15, {}), (b"x" * 16, []), ("x" * 16, {}), None,
                                   (b"x" * 16, {}, []), (b"x" * 16, {}, {}, {})])
def test_bad_states_raise(state):
    with pytest.raises((TypeError, ValueError)):
        Float128.__new__(Float128).__setstate__(state)


# ---------------------------------------------------------------------------
# No silent loss, no uninitialised value.
# ---------------------------------------------------------------------------

class ComplexAndFloat:
    def __complex__(self):
        return 1 + 2j

    def __float__(self):
        return 1.0


@pytest.mark.parametrize("value", [np.complex64(1 + 2j), np.complex128(1 + 2j), np.clongdouble(1 + 2j),
                                   np.array(1 + 2j), ComplexAndFloat()],
                         ids=["complex64", "complex128", "clongdouble", "zero_d", "user_class"])
def test_imaginary_parts_are_kept_on_the_way_into_complex128(value):
    assert Complex128(value).parts() == ((1.0, 0.0), (2.0, 0.0))
    assert (Complex128(1, 1) + value).parts() == ((2.0, 0.0), (3.0, 0.0))
    assert bits(dubla.sin(value)) == bits(dubla.sin(Complex128(1, 2)))
    for call in (lambda: Float128(value), lambda: Complex128(1.0, value), lambda: Complex128(value, 1.0)):
        with pytest.raises(TypeError):
            call()


def test_real_numpy_values_still_read_as_doubles():
    assert Complex128(np.float32(1.5)).parts() == ((1.5, 0.0), (0.0, 0.0))
    assert Float128(np.array(0.5)) == Float128(0.5) and Complex128(np.array(0.5), 2.0).parts()[1] == (2.0, 0.0)


@pytest.mark.parametrize("cls", [Float128, Complex128])
def test_new_without_init_holds_zero(cls):
    x = cls.__new__(cls)
    assert set(bits(x)) == {0}
    assert bits(cls.__new__(cls) + cls()) == bits(cls())
    y = cls.__new__(cls)
    y += cls(2)
    assert bits(y) == bits(cls(2))
    assert str(cls.__new__(cls)) == str(cls())


@pytest.mark.parametrize("exc", [KeyboardInterrupt, MemoryError])
def test_fatal_errors_of_a_conversion_propagate(exc):
    class Raising:
        def __float__(self):
            raise exc

    for call in (lambda: Float128(Raising()), lambda: Complex128(Raising()), lambda: Complex128(1.0, Raising()),
                 lambda: Float128.from_parts(Raising(), 0.0)):
        with pytest.raises(exc):
            call()


# ---------------------------------------------------------------------------
# Former crashes and the hang, each in a child interpreter: a regression
# ends that process, not the test run.
# ---------------------------------------------------------------------------

def run_child(code, timeout=60):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=timeout)


CRASHES = {
    "pickle_protocol_0": "pickle.dumps(dubla.Float128(1), 0); pickle.dumps(dubla.Complex128(1, 2), 1)",
    "base_call": "expect(TypeError, lambda: type(dubla.Float128(1)).__base__())",
    "base_subclass": """
        class Q(type(dubla.Float128(1)).__base__):
            pass
        expect(TypeError, Q)
        expect(TypeError, lambda: Q.__new__(Q))
    """,
    "base_new": "B = dubla.Float128.__base__; expect(TypeError, lambda: B.__new__(B))",
    "none_self": """
        for cls, names in ((dubla.Float128, ['to_string', '__str__', '__repr__', 'parts', '__getstate__']),
                           (dubla.Complex128, ['real', 'imag', 'to_string', '__str__', '__repr__', 'parts'])):
            for name in names:
                for bad in (None, 1.5, object()):
                    expect(TypeError, lambda: getattr(cls, name)(bad))
            expect(TypeError, lambda: cls.__reduce_ex__(None, 2))
        expect(TypeError, lambda: list(map(dubla.Float128.to_string, [dubla.Float128(1), None])))
    """,
}


@pytest.mark.parametrize("name", list(CRASHES))
def test_former_crashes_raise(name):
    out = run_child(textwrap.dedent("""
        import pickle
        import dubla
        def expect(exc, call):
            try:
                call()
            except exc:
                return
            raise AssertionError("no " + exc.__name__)
    """) + textwrap.dedent(CRASHES[name]) + "\nprint('ok')\n")
    assert out.returncode == 0 and out.stdout.strip() == "ok", out.stderr


def test_sub_interpreter_import_fails_at_once():
    out = run_child("""
        try:
            import _interpreters as interpreters
            run = interpreters.run_string
        except ImportError:
            import _xxsubinterpreters as interpreters
            run = interpreters.run_string
        i = interpreters.create()
        try:
            failure = run(i, "import dubla")
            if failure is not None:  # Python 3.13 returns the exception instead of raising it
                print(failure.type.__name__, failure.msg)
        except Exception as e:
            print(type(e).__name__, e)
        import dubla
        print(dubla.Float128(1) + dubla.Float128(2))
    """, timeout=60)
    assert out.returncode == 0, out.stderr
    # pybind11's message says "sub-interpreter"; Python 3.13 refuses the import
    # itself first ("does not support loading in subinterpreters").
    assert "ImportError" in out.stdout and ("sub-interpreter" in out.stdout or "subinterpreters" in out.stdout)
    assert out.stdout.strip().endswith("3.0000000000000000000000000000000")
