"""The type stub dubla.pyi: it matches the module at run time (stubtest), and
mypy reads typed code with it the way the module behaves."""
import ast
import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

pytest.importorskip("mypy")

import dubla  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


def _stub_file():
    # Installed beside the module, or in the source tree.
    beside = pathlib.Path(dubla.__file__).parent / "dubla.pyi"
    return beside if beside.exists() else ROOT / "python" / "dubla.pyi"


GOOD = """
    import numpy as np
    import dubla
    from dubla import Complex128, Float128

    x = Float128(1) + Float128("0.1") * Float128(b"2") / Float128(True)
    x += dubla.pi
    flag: bool = x < dubla.e and x != 3.0
    reveal_type(dubla.sin(x))
    reveal_type(dubla.sin(0.5))
    reveal_type(dubla.abs(Complex128(3, 4)))
    reveal_type(dubla.abs(3.0))
    reveal_type(dubla.atan2(x, -x))
    reveal_type(dubla.isnan(x))
    reveal_type(Complex128(imag=2.0, real=1.0).real())
    reveal_type(Complex128(Float128(1)) + 1)
    reveal_type(dubla.exp_arrays([[1.0, 0.0]]))
    reveal_type(dubla.add_arrays(np.zeros((3, 2)), np.ones((3, 2), dtype=np.int32)))
    reveal_type(dubla.exp_arrays(np.zeros((3, 2)), out=np.empty((3, 2))))
    flags = dubla.lt_arrays([[1.0, 0.0]], [[2.0, 0.0]], out=np.empty(1, dtype=np.bool_))
    text: str = str(x) + x.to_string() + repr(Complex128()) + Complex128(1j).to_string()
"""
REVEALED = ["dubla.Float128", "dubla.Complex128", "dubla.Float128", "dubla.Float128",
            "dubla.Float128", "bool", "dubla.Float128", "dubla.Complex128",
            "numpy.ndarray[", "numpy.ndarray[", "numpy.ndarray["]

# Each line is a call the module rejects at run time; mypy must reject it too.
BAD = """
    import dubla
    from dubla import Complex128, Float128
    dubla.exp(0.5)
    Float128(1) + 1.0
    dubla.pow(Float128(2), exponent=Float128(3))
    dubla.sqrt(Complex128(2.0))
    Complex128(1.0, Float128(2))
    dubla.sin_arrays(a=[[0.0, 0.0]])
"""


@pytest.fixture(scope="module")
def mypy_env(tmp_path_factory):
    tmp = tmp_path_factory.mktemp("mypy")
    # A directory of its own: mypy refuses site-packages on its search path.
    (tmp / "stubs").mkdir()
    shutil.copy(_stub_file(), tmp / "stubs" / "dubla.pyi")
    env = dict(os.environ)
    env["MYPYPATH"] = str(tmp / "stubs")
    env["PYTHONPATH"] = os.pathsep.join([str(pathlib.Path(dubla.__file__).parent)] +
                                        [p for p in [env.get("PYTHONPATH")] if p])
    return env, tmp


def _run(args, env, cwd):
    # One configuration (and cache) for both tools, independent of the project's.
    config = cwd / "mypy.ini"
    config.write_text(f"[mypy]\ncache_dir = {cwd / 'cache'}\n")
    option = "--mypy-config-file" if args[0] == "mypy.stubtest" else "--config-file"
    return subprocess.run([sys.executable, "-m", *args, option, str(config)],
                          capture_output=True, text=True, env=env, cwd=cwd)


def test_stub_has_the_docstrings_of_the_module_and_its_classes():
    tree = ast.parse(_stub_file().read_text())
    assert ast.get_docstring(tree) == dubla.__doc__ == "dubla: 128-bit double-double arithmetic module"
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    for name in ("Float128", "Complex128"):
        doc = getattr(dubla, name).__doc__
        assert doc and "from_string_exact" in doc and ast.get_docstring(classes[name]) == doc


def test_stub_matches_the_module_at_run_time(mypy_env):
    env, tmp = mypy_env
    # pybind11 classes have their own metaclass, which a stub does not spell out.
    # NumPy links Float128 to its dtype through an attribute of its own.
    (tmp / "allow.txt").write_text("dubla.Float128\ndubla.Complex128\n"
                                   "dubla.Float128.__associated_array_dtype__\n")
    out = _run(["mypy.stubtest", "dubla", "--allowlist", str(tmp / "allow.txt")], env, tmp)
    assert out.returncode == 0, out.stdout + out.stderr


def test_mypy_accepts_typed_use_and_rejects_misuse(mypy_env):
    env, tmp = mypy_env
    (tmp / "good.py").write_text(textwrap.dedent(GOOD))
    (tmp / "bad.py").write_text(textwrap.dedent(BAD))
    out = _run(["mypy", "--strict", "--no-error-summary", "good.py", "bad.py"], env, tmp)
    lines = out.stdout.splitlines()
    assert not [line for line in lines if line.startswith("good.py") and "error" in line], out.stdout
    revealed = [line.split('Revealed type is "')[1] for line in lines if "Revealed type" in line]
    assert len(revealed) == len(REVEALED)
    assert all(got.startswith(want) for got, want in zip(revealed, REVEALED)), revealed
    bad_lines = {int(line.split(":")[1]) for line in lines if line.startswith("bad.py") and ": error:" in line}
    assert bad_lines == set(range(4, 10)), out.stdout


def test_the_rejected_calls_fail_at_run_time():
    namespace = {}
    exec(compile("import dubla\nfrom dubla import Complex128, Float128", "bad", "exec"), namespace)
    for line in textwrap.dedent(BAD).splitlines()[3:]:
        with pytest.raises(TypeError):
            exec(line, namespace)


def test_installed_stub_package_is_found_without_search_path(tmp_path):
    # An installed module ships dubla-stubs/__init__.pyi, which mypy finds in
    # site-packages by itself (a dubla.pyi beside the extension it ignores).
    stub_package = pathlib.Path(dubla.__file__).parent / "dubla-stubs" / "__init__.pyi"
    if not stub_package.exists():
        pytest.skip("module not installed from a wheel (run from a build directory)")
    (tmp_path / "use.py").write_text("import dubla\nreveal_type(dubla.sin(dubla.pi))\n")
    env = {k: v for k, v in os.environ.items() if k not in ("MYPYPATH", "PYTHONPATH")}
    out = _run(["mypy", "--no-error-summary", "use.py"], env, tmp_path)
    assert 'Revealed type is "dubla.Float128"' in out.stdout, out.stdout + out.stderr
