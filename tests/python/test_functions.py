"""Module-level functions and constants: registration order and overloads,
argument matching, each name bound to the right function, the constants, the
module's version."""
import importlib.metadata
import os
import pathlib
import re
import subprocess
import sys
import tomllib

import mpmath
import pytest

import dubla
from dubla import Complex128, Float128

REAL = "dubla.Float128"
COMPLEX = "dubla.Complex128"

# name -> the signatures of its overloads, in registration order.
SIGNATURES = {
    "exp": [f"({REAL}) -> {REAL}"],
    "log": [f"({REAL}) -> {REAL}"],
    "pow": [f"({REAL}, {REAL}) -> {REAL}"],
    "sin": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {COMPLEX}"],
    "cos": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {COMPLEX}"],
    "tan": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {COMPLEX}"],
    "sinh": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {COMPLEX}"],
    "cosh": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {COMPLEX}"],
    "tanh": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {COMPLEX}"],
    "sqrt": [f"({REAL}) -> {REAL}"],
    "abs": [f"({REAL}) -> {REAL}", f"({COMPLEX}) -> {REAL}"],
    "floor": [f"({REAL}) -> {REAL}"],
    "ceil": [f"({REAL}) -> {REAL}"],
    "trunc": [f"({REAL}) -> {REAL}"],
    "round": [f"({REAL}) -> {REAL}"],
    "fmod": [f"({REAL}, {REAL}) -> {REAL}"],
    "atan": [f"({REAL}) -> {REAL}"],
    "atan2": [f"({REAL}, {REAL}) -> {REAL}"],
    "asin": [f"({REAL}) -> {REAL}"],
    "acos": [f"({REAL}) -> {REAL}"],
    "isnan": [f"({REAL}) -> bool"],
    "isinf": [f"({REAL}) -> bool"],
    "abs_sqr": [f"({COMPLEX}) -> {REAL}"],
}
CONSTANTS = ["pi", "e", "sqrt2", "ln2"]
ARRAYS = ["add_arrays", "sub_arrays", "mul_arrays", "div_arrays",
          "sin_arrays", "cos_arrays", "exp_arrays", "log_arrays"]


def mp(x):
    """The value of a Float128 (or of a Python float) as an mpmath number,
    read from its 32-digit text."""
    return mpmath.mpf(str(x))


def close(got, want, rel=1e-29):
    return abs(mp(got) - want) <= rel * abs(want)


def test_registration_order():
    names = [k for k in vars(dubla) if not k.startswith("__")]
    expected = ["Float128", "Complex128"] + list(SIGNATURES) + CONSTANTS + ARRAYS
    assert [k for k in names if k in expected] == expected


@pytest.mark.parametrize("name", SIGNATURES)
def test_overloads_and_their_order(name):
    doc = getattr(dubla, name).__doc__
    # Positional parameters only, named by the binding layer arg0, arg1.
    found = [line.split(name, 1)[1].replace("arg0: ", "").replace("arg1: ", "")
             for line in doc.splitlines() if line.lstrip("0123456789. ").startswith(name + "(")
             and "*args" not in line]
    assert found == SIGNATURES[name]
    assert ("Overloaded function." in doc) == (len(SIGNATURES[name]) == 2)
    assert doc.count("\n\n") <= len(SIGNATURES[name])  # no docstring text of its own


# ---------------------------------------------------------------------------
# Argument matching.
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("name", ["sin", "cos", "tan", "sinh", "cosh", "tanh"])
def test_real_and_complex_overloads(name):
    fn = getattr(dubla, name)
    assert type(fn(Float128(0.5))) is Float128
    assert type(fn(Complex128(0.5, 0.25))) is Complex128
    # A Python number reaches the complex overload through the implicit conversion.
    for x in (0.5, 1, True):
        z = fn(x)
        assert type(z) is Complex128
        assert z.real() == fn(Float128(float(x))) and z.imag() == Float128(0)


@pytest.mark.parametrize("call", [
    lambda: dubla.exp(0.5), lambda: dubla.sqrt(2.0), lambda: dubla.isnan(1.0),
    lambda: dubla.log(1), lambda: dubla.pow(2.0, 3.0), lambda: dubla.atan2(Float128(1), 1.0),
    lambda: dubla.exp(Complex128(1.0)), lambda: dubla.floor("1.5"),
    lambda: dubla.sin(Float128(1), Float128(2)), lambda: dubla.pow(Float128(2)),
    lambda: dubla.exp(arg0=Float128(1)), lambda: dubla.exp(x=Float128(1)),
    lambda: dubla.sin(arg0=Float128(1)), lambda: dubla.sin(arg0=0.5),
    lambda: dubla.pow(Float128(2), arg1=Float128(3)), lambda: dubla.abs_sqr(arg0=Complex128(1.0)),
    lambda: dubla.abs_sqr(Float128(3)),
], ids=["exp float", "sqrt float", "isnan float", "log int", "pow floats", "atan2 mixed",
        "exp complex", "floor str", "sin two args", "pow one arg", "exp kw arg0", "exp kw x",
        "sin kw Float128", "sin kw float", "pow kw", "abs_sqr kw", "abs_sqr Float128"])
def test_calls_matching_no_overload_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


def test_abs_and_abs_sqr():
    cases = [
        (dubla.abs(Float128(-2)), Float128, 2.0),
        (dubla.abs(Complex128(3, 4)), Float128, 5.0),
        (dubla.abs(3.0), Float128, 3.0),   # through the complex overload
        (dubla.abs(-3), Float128, 3.0),
        (dubla.abs_sqr(3.0), Float128, 9.0),
        (dubla.abs_sqr(Complex128(3, 4)), Float128, 25.0),
    ]
    for got, kind, want in cases:
        assert type(got) is kind and got == Float128(want)


def test_predicates():
    zero, one = Float128(0), Float128(1)
    assert dubla.isnan(zero / zero) is True and dubla.isnan(one) is False
    assert dubla.isinf(one / zero) is True and dubla.isinf(-one / zero) is True
    assert dubla.isinf(one) is False and dubla.isinf(zero / zero) is False


def test_results_are_new_objects():
    x = Float128(2)
    y = dubla.abs(x)
    assert y is not x
    y += Float128(1)
    assert x == Float128(2)


# ---------------------------------------------------------------------------
# Each name calls the function it is named after (values against mpmath).
# ---------------------------------------------------------------------------

REAL_CASES = [
    ("exp", (0.75,), mpmath.exp), ("log", (0.75,), mpmath.log),
    ("pow", (1.5, 2.5), mpmath.power), ("sin", (0.75,), mpmath.sin),
    ("cos", (0.75,), mpmath.cos), ("tan", (0.75,), mpmath.tan),
    ("sinh", (0.75,), mpmath.sinh), ("cosh", (0.75,), mpmath.cosh),
    ("tanh", (0.75,), mpmath.tanh), ("sqrt", (0.75,), mpmath.sqrt),
    ("abs", (-0.75,), abs), ("floor", (-2.5,), mpmath.floor),
    ("ceil", (-2.5,), mpmath.ceil), ("trunc", (-2.5,), lambda x: mpmath.mpf(int(x))),
    ("round", (2.5,), lambda x: mpmath.mpf(3)), ("fmod", (7.5, 2.0), mpmath.fmod),
    ("atan", (0.75,), mpmath.atan), ("atan2", (0.75, -2.0), mpmath.atan2),
    ("asin", (0.75,), mpmath.asin), ("acos", (0.75,), mpmath.acos),
]


@pytest.mark.parametrize("name,args,ref", REAL_CASES, ids=[c[0] for c in REAL_CASES])
def test_real_function_values(name, args, ref):
    with mpmath.workprec(200):
        got = getattr(dubla, name)(*[Float128(a) for a in args])
        assert type(got) is Float128
        assert close(got, ref(*[mpmath.mpf(a) for a in args]))


@pytest.mark.parametrize("name", ["sin", "cos", "tan", "sinh", "cosh", "tanh"])
def test_complex_function_values(name):
    with mpmath.workprec(200):
        z = getattr(dubla, name)(Complex128(0.75, -0.5))
        want = getattr(mpmath, name)(mpmath.mpc(0.75, -0.5))
        assert close(z.real(), want.real, 1e-28) and close(z.imag(), want.imag, 1e-28)


# ---------------------------------------------------------------------------
# Constants.
# ---------------------------------------------------------------------------

@pytest.mark.parametrize("name,ref", [("pi", mpmath.pi), ("e", mpmath.e),
                                      ("sqrt2", lambda: mpmath.sqrt(2)), ("ln2", mpmath.ln2)])
def test_constants(name, ref):
    with mpmath.workprec(200):
        value = getattr(dubla, name)
        assert type(value) is Float128
        # Read back from 32 significant digits: within a unit of the last one.
        assert close(value, ref() if callable(ref) else +ref, 3e-31)


def test_updating_module_pi_leaves_the_native_constant_alone():
    # Run in a fresh interpreter: the change is visible to every user of the module.
    code = """
import dubla
from dubla import Float128
before = str(dubla.pi)
x = dubla.pi
x += Float128(1)
import dubla as again
assert again.pi is x and str(again.pi) != before
assert str(again.pi - Float128(1)) == before
# acos(-1) is computed from the native constant, which is unchanged.
assert str(dubla.acos(Float128(-1))) == before, str(dubla.acos(Float128(-1)))
assert str(dubla.atan2(Float128(0), Float128(-1))) == before
print("ok")
"""
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert out.returncode == 0 and out.stdout.strip() == "ok", out.stderr


# ---------------------------------------------------------------------------
# __version__
# ---------------------------------------------------------------------------

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_version_is_that_of_the_package_and_of_the_cmake_project():
    package = tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]["version"]
    cmake = re.search(r"project\(dubla VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
    assert dubla.__version__ == package == cmake
    # It is looked up at first use; other missing names are still missing.
    with pytest.raises(AttributeError, match="module 'dubla' has no attribute 'no_such_name'"):
        getattr(dubla, "no_such_name")
    try:
        dist = importlib.metadata.distribution("dubla")
    except importlib.metadata.PackageNotFoundError:
        return
    if pathlib.Path(dist.locate_file("")).resolve() == pathlib.Path(dubla.__file__).resolve().parent:
        assert dubla.__version__ == dist.version  # installed: the metadata's


def test_version_ignores_metadata_not_installed_beside_the_module(tmp_path):
    # Metadata of another dubla first on the path (a stale wheel, say): the
    # module reports its own version, not that one.
    info = tmp_path / "dubla-99.0.dist-info"
    info.mkdir()
    (info / "METADATA").write_text("Metadata-Version: 2.1\nName: dubla\nVersion: 99.0\n")
    code = "import sys; sys.path.insert(0, %r); import importlib.metadata as m, dubla; " \
           "print(m.version('dubla'), dubla.__version__)" % str(tmp_path)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=dict(os.environ))
    assert out.returncode == 0, out.stderr
    assert out.stdout.split() == ["99.0", dubla.__version__]
