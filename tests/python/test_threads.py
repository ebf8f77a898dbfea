"""Several Python threads at once: the array functions and Float128 operations
give the results of a single thread, and in-place updates of one shared
object are never lost (each runs whole under the interpreter lock).  A daemon
thread still inside a function that released the interpreter lock when the
interpreter exits does not take the process down."""
import os
import subprocess
import sys
import threading

import numpy as np
import pytest

import dubla
from dubla import Complex128, Float128

THREADS = 8


def run_together(work, n=THREADS):
    """Runs work(k) on n threads released at the same moment; returns the
    results in thread order and re-raises the first failure."""
    barrier = threading.Barrier(n)
    results, errors = [None] * n, []

    def body(k):
        try:
            barrier.wait()
            results[k] = work(k)
        except BaseException as exc:  # pragma: no cover - reported below
            errors.append(exc)

    threads = [threading.Thread(target=body, args=(k,)) for k in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


def rows(seed, n):
    rng = np.random.default_rng(seed)
    hi = rng.uniform(0.5, 2.0, n) * np.exp2(rng.integers(-8, 8, n).astype(float))
    return np.stack([hi, hi * rng.uniform(-1, 1, n) * 2.0**-54], axis=1)


def test_array_functions_from_many_threads():
    a, b = rows(1, 20000), rows(2, 20000)
    calls = [(getattr(dubla, name), (a, b)) for name in ("add_arrays", "sub_arrays", "mul_arrays", "div_arrays")]
    calls += [(getattr(dubla, name), (a,)) for name in ("sin_arrays", "cos_arrays", "exp_arrays", "log_arrays")]
    reference = [f(*args).view(np.uint64) for f, args in calls]

    def work(k):
        # Each thread starts at a different function, so different calls overlap.
        out = [None] * len(calls)
        for r in range(3):
            for j in range(len(calls)):
                i = (j + k) % len(calls)
                f, args = calls[i]
                out[i] = f(*args).view(np.uint64)
        return out

    for got in run_together(work):
        for want, res in zip(reference, got):
            assert np.array_equal(res, want)


def float128_chain(seed):
    """A fixed chain of Float128 and Complex128 operations and texts."""
    x = Float128(seed) / Float128(7)
    texts = []
    for i in range(300):
        y = dubla.exp(dubla.sin(x)) * x - Float128(i) / Float128(3)
        y += dubla.sqrt(dubla.abs(y))
        z = Complex128(x, y) * Complex128(y, x) / Complex128(1.5, -2.0)
        texts.append(str(y) + "|" + z.to_string() + "|" + repr(Float128(str(y))))
        x = dubla.atan(y) + x
    return texts


def test_float128_operations_from_many_threads():
    reference = [float128_chain(k % 3 + 1) for k in range(THREADS)]
    assert run_together(lambda k: float128_chain(k % 3 + 1)) == reference


def test_in_place_updates_of_one_shared_object_are_not_lost():
    total = Float128(0)
    one = Float128(1)

    def work(k):
        nonlocal_total = total
        for _ in range(2000):
            nonlocal_total += one  # __iadd__ returns the same object
        return nonlocal_total is total

    assert all(run_together(work))
    assert total == Float128(THREADS * 2000)


# The interpreter ends a daemon thread that wants the lock back during
# shutdown from inside PyEval_RestoreThread; if that happens inside a C++
# destructor the process aborts ("terminate called without an active
# exception", exit status 134).  Each case runs its call in a loop on a daemon
# thread of its own process while the main thread exits.  The inputs are
# small: the interpreter finishes within a few calls, and a call longer than
# its shutdown would not come back to take the lock.
EXIT_SCRIPT = """
import sys, threading, time
import numpy as np
import dubla
n = 4096
rows = np.stack([np.linspace(0.5, 2.0, n), np.full(n, 2.0**-60)], axis=1)
vec = np.linspace(0.5, 2.0, n)
x = dubla.as_float128_array(rows)
m = x.reshape(64, 64)
texts = np.array(["1.25"] * n)
bad_texts = np.array(["1.25"] * n + ["not a number"])
expr = eval("lambda: " + sys.argv[1])
def call():
    try:
        expr()
    except ValueError:
        pass
call()
looping = threading.Event()
def loop():
    looping.set()
    while True:
        call()
threading.Thread(target=loop, daemon=True).start()
looping.wait()
time.sleep(0.02)
"""


def _array_function_calls():
    """Every (N, 2) array function of the module, and the float64 reductions."""
    tiny = np.ones((1, 2))
    calls = []
    for name in sorted(n for n in dir(dubla) if n.endswith("_arrays")):
        try:
            getattr(dubla, name)(tiny)
            calls.append(f"dubla.{name}(rows)")
        except TypeError:
            calls.append(f"dubla.{name}(rows, rows)")
    return calls + ["dubla.sum_float64(vec)", "dubla.dot_float64(vec, vec)"]


DTYPE_CALLS = [
    "np.add(x, x)", "np.multiply(x, x)", "np.sqrt(x)", "np.sin(x)", "np.exp(x)",  # engine loops
    "np.less(x, x)", "np.isnan(x)", "np.absolute(x)", "np.square(x)", "np.maximum(x, x)",  # loops of the dtype
    "np.sum(x)", "np.add.reduce(x)", "np.multiply.reduce(x)", "np.add.accumulate(x)", "np.sort(x)",
    "m @ m", "np.matmul(m, m)",
    "x.astype(np.float64)", "rows.astype(x.dtype)", "x.astype(str)",
    "texts.astype(x.dtype)", "bad_texts.astype(x.dtype)",  # the failing parse takes the lock inside the loop
]


@pytest.mark.parametrize("call", _array_function_calls() + DTYPE_CALLS)
def test_daemon_thread_in_a_call_at_exit(call):
    out = subprocess.run([sys.executable, "-c", EXIT_SCRIPT, call], env=dict(os.environ),
                         capture_output=True, text=True, timeout=30)
    assert out.returncode == 0, out.stderr[-2000:]
