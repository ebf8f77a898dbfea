"""Memory stays flat over a million operations (Float128 and Complex128
arithmetic, functions, text both ways, array calls and calls that raise), and
no call, raising or not, keeps a reference to its arguments."""
import gc
import os
import sys
import tracemalloc

import numpy as np
import pytest

import dubla
from dubla import Complex128, Float128

ROWS = np.array([[0.5, 1e-17], [2.0, -1e-16], [3.0, 0.0], [0.25, 0.0]])
SHORT_ROWS = np.zeros((3, 2))
BAD_ROWS = np.zeros((4, 3))


def one_round(i):
    """About 25 operations through the binding layer; returns nothing."""
    x = Float128(i) / Float128(3)
    y = x * x - Float128(1.5) + x
    y += x
    y /= Float128(7)
    _ = -y < x, x == y
    _ = dubla.exp(dubla.sin(x)), dubla.sqrt(x), dubla.pow(x, y)
    s = str(y)
    _ = Float128(s), repr(x), x.to_string()
    z = Complex128(x, y) * Complex128(1.0, -2.0) / Complex128(y, x)
    z += Complex128(0.5)
    _ = z.real(), z.imag(), str(z), dubla.abs(z), dubla.cos(z)
    _ = dubla.add_arrays(ROWS, ROWS), dubla.exp_arrays(ROWS)
    if i % 8 == 0:  # the raising paths cost more: a few of them per round
        for bad in (lambda: x + 1.0, lambda: dubla.exp(0.5), lambda: dubla.add_arrays(ROWS, BAD_ROWS),
                    lambda: dubla.sub_arrays(ROWS, SHORT_ROWS), lambda: Float128(None)):
            try:
                bad()
            except (TypeError, RuntimeError):
                pass


def run(rounds):
    for i in range(rounds):
        one_round(i)


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_resident_size_stays_flat_over_a_million_operations():
    run(4000)  # warm up: caches, free lists, arenas
    gc.collect()
    before = resident_bytes()
    run(40000)  # about a million operations
    gc.collect()
    grown = resident_bytes() - before
    # A leak of 8 bytes per operation would add 8 MB.
    assert grown < 4 * 2**20, "resident size grew by %d KiB" % (grown // 1024)


def test_traced_python_memory_stays_flat():
    run(500)
    gc.collect()
    tracemalloc.start()
    try:
        run(500)
        gc.collect()
        start, _ = tracemalloc.get_traced_memory()
        run(5000)
        gc.collect()
        end, _ = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    # One leaked object per round would be 5000 objects, well over 100 KiB.
    assert end - start < 100 * 1024, "traced memory grew by %d bytes" % (end - start)


def test_reference_counts_of_arguments_are_unchanged():
    a = np.array([[1.0, 0.0], [2.0, 0.0]])
    a3 = np.zeros((2, 3))
    lst = [[1.0, 0.0]]
    f = Float128(2.0)
    c = Complex128(1.0, 2.0)
    s = "12.5e-3"
    junk = object()
    tracked = [a, a3, lst, f, c, s, junk]
    raising = [
        (RuntimeError, lambda: dubla.add_arrays(a, a3)),
        (RuntimeError, lambda: dubla.mul_arrays(a, lst)),
        (RuntimeError, lambda: dubla.sin_arrays(a3)),
        (TypeError, lambda: dubla.log_arrays(junk)),
        (TypeError, lambda: dubla.div_arrays(a, junk)),
        (TypeError, lambda: f + s),
        (TypeError, lambda: f < junk),
        (TypeError, lambda: c * s),
        (TypeError, lambda: dubla.atan2(f, junk)),
        (TypeError, lambda: dubla.sin(s)),
        (TypeError, lambda: Float128(junk)),
        (TypeError, lambda: Complex128(f, s)),
        (TypeError, lambda: Complex128(1.0, f)),
    ]
    fine = [lambda: dubla.add_arrays(a, a), lambda: dubla.sin_arrays(lst), lambda: Float128(s),
            lambda: dubla.abs(c), lambda: f == junk, lambda: Complex128(f, f), lambda: c + 1.0]
    for exc, call in raising:  # first calls may fill caches
        with pytest.raises(exc):
            call()
    for call in fine:
        call()
    gc.collect()
    before = [sys.getrefcount(o) for o in tracked]
    for _ in range(200):
        for exc, call in raising:
            with pytest.raises(exc):
                call()
        for call in fine:
            call()
    gc.collect()
    assert [sys.getrefcount(o) for o in tracked] == before
