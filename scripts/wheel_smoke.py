"""Smoke check of an installed dubla wheel.

scripts/build_wheels.sh runs this with the interpreter of a fresh virtual
environment that holds only the wheel and NumPy, from a directory outside the
source tree (and with -I, so neither the current directory nor PYTHON*
variables reach sys.path).  It checks that

- the module imports from that environment, and its version is the
  distribution's;
- a ufunc on Float128DType gives the bits of the scalar functions;
- every DUBLA_SIMD target the processor has is taken when forced
  (dubla.simd_target() names it) and gives the same bits as the others;
- exact text and hexadecimal text read back bit for bit.

Exits non-zero with a message on the first failure.  With --expect-version V
the installed version must be V.
"""

import argparse
import hashlib
import importlib.metadata
import json
import os
import random
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np

import dubla
from dubla import Float128

TARGETS = ("scalar", "sse2", "avx2", "avx512")
# Rows enough for the worker threads and the vector kernels, with a tail that
# fills no whole vector.
ROWS = 20_003


def fail(message: str) -> None:
    print(f"wheel_smoke: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def bits(x: Float128) -> bytes:
    """The 16 bytes of the pair (hi, lo): equal bytes are equal bits, NaN and -0 included."""
    return struct.pack("<dd", *x.parts())


def cpu_targets() -> list[str]:
    """The DUBLA_SIMD values this processor supports, as the engine tests them."""
    flags: set[str] = set()
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("flags"):
                flags = set(line.split(":", 1)[1].split())
                break
    have = {
        "scalar": True,
        "sse2": "sse2" in flags,
        "avx2": {"avx2", "fma"} <= flags,
        "avx512": {"avx512f", "avx512dq"} <= flags,
    }
    return [t for t in TARGETS if have[t]]


def sample_rows(seed: int) -> np.ndarray:
    """(ROWS, 2) canonical pairs: quotients of random binary64 values in [-30, 30],
    so that exp, sin and the products stay finite and have non-zero low parts."""
    rng = random.Random(seed)
    rows = np.empty((ROWS, 2))
    for i in range(ROWS):
        q = Float128(rng.uniform(-30.0, 30.0)) / Float128(rng.uniform(0.5, 3.0))
        rows[i] = q.parts()
    return rows


def engine_results() -> dict[str, str]:
    """Runs the array functions, the dtype's ufuncs, a matmul and the sums under
    the target this process was started with; returns the target and a digest
    of every result's bytes.  Checks the ufunc elements against the scalar
    functions on the way."""
    rows = sample_rows(1)
    other = sample_rows(2)
    a = dubla.as_float128_array(rows)
    b = dubla.as_float128_array(other)
    e = np.exp(a)
    s = np.sin(a)
    for i in range(0, ROWS, 97):
        x = a[i]
        if bits(e[i]) != bits(dubla.exp(x)) or bits(s[i]) != bits(dubla.sin(x)):
            fail(f"ufunc and scalar differ at row {i} under {dubla.simd_target()}: {x.hex()}")
    n = 64
    results = [
        dubla.exp_arrays(rows),
        dubla.log_arrays(dubla.abs_arrays(rows)),
        dubla.sin_arrays(rows),
        dubla.div_arrays(rows, other),
        dubla.pow_arrays(dubla.abs_arrays(rows), dubla.div_arrays(other, rows[::-1])),
        dubla.as_rows(e),
        dubla.as_rows(s),
        dubla.as_rows(a * b + a),
        dubla.as_rows(a[: n * n].reshape(n, n) @ b[: n * n].reshape(n, n)),
        np.array(dubla.sum_arrays(rows).parts()),
        np.array(np.sum(a).parts()),
    ]
    digest = hashlib.sha256()
    for r in results:
        digest.update(np.ascontiguousarray(r, dtype=np.float64).tobytes())
    return {"target": dubla.simd_target(), "digest": digest.hexdigest()}


def check_install(expect_version: str | None) -> str:
    location = Path(dubla.__file__).resolve()
    if not location.is_relative_to(Path(sys.prefix).resolve()):
        fail(f"dubla imported from {location}, outside the environment {sys.prefix}")
    version = importlib.metadata.version("dubla")
    if expect_version is not None and version != expect_version:
        fail(f"installed version {version}, expected {expect_version}")
    module_version = getattr(dubla, "__version__", None)
    if module_version is not None and module_version != version:
        fail(f"dubla.__version__ is {module_version}, the distribution {version}")
    return version


def check_targets() -> list[str]:
    """Each supported target in its own process: forced, named, same bits."""
    env = {k: v for k, v in os.environ.items() if k != "DUBLA_SIMD"}
    digests = {}
    for target in cpu_targets():
        out = subprocess.run(
            [sys.executable, "-I", __file__, "--engine-results"],
            env={**env, "DUBLA_SIMD": target},
            capture_output=True,
            text=True,
        )
        if out.returncode != 0:
            fail(f"DUBLA_SIMD={target}: {out.stderr.strip()}")
        got = json.loads(out.stdout)
        if got["target"] != target:
            fail(f"DUBLA_SIMD={target} runs on {got['target']}")
        digests[target] = got["digest"]
    if len(set(digests.values())) != 1:
        fail(f"targets disagree: {digests}")
    return list(digests)


def check_text() -> None:
    """Exact decimal text and hexadecimal text read back as the same pair."""
    rng = random.Random(3)
    values = [
        Float128(0.0),
        Float128(-0.0),
        Float128(5e-324),
        Float128(1.7976931348623157e308),
        Float128(float("inf")),
        Float128(float("-inf")),
        Float128(1) / Float128(3),
        Float128(2) / Float128(3) * Float128(1e20),
        Float128.from_string_exact("6.02214076e23"),
        dubla.pi,
    ]
    for _ in range(200):
        scale = 2.0 ** rng.randint(-1000, 1000)
        values.append(Float128(rng.uniform(-1.0, 1.0) * scale) / Float128(rng.uniform(1.0, 7.0)))
    for x in values:
        exact = Float128.from_string_exact(x.to_string_exact())
        if bits(exact) != bits(x):
            fail(f"from_string_exact(to_string_exact()) changes {x.hex()} into {exact.hex()}")
        back = Float128.fromhex(x.hex())
        if bits(back) != bits(x):
            fail(f"fromhex(hex()) changes {x.hex()} into {back.hex()}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--expect-version")
    parser.add_argument("--engine-results", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.engine_results:
        print(json.dumps(engine_results()))
        return
    version = check_install(args.expect_version)
    targets = check_targets()
    check_text()
    print(
        f"wheel ok: dubla {version} on Python {sys.version.split()[0]}, NumPy {np.__version__}; "
        f"targets {' '.join(targets)} give the same bits; text round trips exact"
    )


if __name__ == "__main__":
    main()
