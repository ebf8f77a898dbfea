"""Runs the dubla_eval program on batches of exact inputs.

The path of the program comes from the DUBLA_EVAL environment variable (ctest
sets it).  Values are (hi, lo) pairs of Python floats; results come back the
same way, bit for bit.
"""
import os
import random
import struct
import subprocess

import mpmath


def _hex(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def _float(h):
    return struct.unpack("<d", struct.pack("<Q", int(h, 16)))[0]


def evaluate(function, *columns):
    """evaluate("exp", [(hi, lo), ...]) or evaluate("pow", bases, exponents)."""
    program = os.environ.get("DUBLA_EVAL")
    if not program:
        raise RuntimeError("DUBLA_EVAL must name the dubla_eval program")
    lines = []
    for args in zip(*columns):
        parts = [function] + [_hex(v) for pair in args for v in pair]
        lines.append(" ".join(parts))
    out = subprocess.run([program], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    results = []
    for line in out.stdout.splitlines():
        hi, lo = line.split()
        results.append((_float(hi), _float(lo)))
    assert len(results) == len(lines)
    return results


def to_mpf(pair):
    """The exact value hi + lo of a pair as an mpmath number (set mp.prec first)."""
    return mpmath.mpf(pair[0]) + mpmath.mpf(pair[1])


def rel_error_units(pair, exact):
    """|value - exact| / |exact| in units of 2^-104."""
    got = to_mpf(pair)
    return float(abs(got - exact) / abs(exact) * mpmath.mpf(2) ** 104)


def evaluate_parts(function, rows):
    """Runs function on rows of flat binary64 tuples, e.g. ("csin", [(re_hi, re_lo, im_hi, im_lo), ...]).

    Returns, per row, the tuple of all binary64 parts the program writes
    (four for a complex result, two for a real one).
    """
    program = os.environ.get("DUBLA_EVAL")
    if not program:
        raise RuntimeError("DUBLA_EVAL must name the dubla_eval program")
    lines = [" ".join([function] + [_hex(v) for v in row]) for row in rows]
    out = subprocess.run([program], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    results = [tuple(_float(h) for h in line.split()) for line in out.stdout.splitlines()]
    assert len(results) == len(lines)
    return results


UNIT = mpmath.mpf(2) ** -104  # one unit of the errors the tests report
N = 1500  # random arguments per domain


def normalised(rng, hi):
    """hi with a random low part, renormalised so that |lo| <= ulp(hi)/2."""
    lo = hi * rng.uniform(-1.0, 1.0) * 2.0**-53
    s = hi + lo
    return (s, lo - (s - hi))


def uniform_args(seed, a, b, n=N):
    """n seeded normalised pairs with high parts uniform in [a, b]."""
    rng = random.Random(seed)
    return [normalised(rng, rng.uniform(a, b)) for _ in range(n)]


def log_uniform_args(seed, lo_exp, hi_exp, n=N, signed=False):
    """n seeded normalised pairs of magnitude 10^u, u uniform in [lo_exp, hi_exp]."""
    rng = random.Random(seed)
    sign = (lambda: rng.choice((-1.0, 1.0))) if signed else (lambda: 1.0)
    return [normalised(rng, sign() * 10.0 ** rng.uniform(lo_exp, hi_exp)) for _ in range(n)]
