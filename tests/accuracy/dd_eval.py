"""The one evaluator of the accuracy measurements: runs the dubla_eval program
on batches of exact inputs, and the helpers around it (bit patterns, pairs,
seeded argument generators, the error unit).

Used by the accuracy tests (tests/accuracy) and by tools/accuracy.py.  The
path of the program comes from the DUBLA_EVAL environment variable (ctest sets
it; tools/accuracy.py sets it from --eval).  Values are (hi, lo) pairs of
Python floats; results come back the same way, bit for bit.
"""
import os
import random
import struct
import subprocess

import mpmath

PREC = 250  # bits of the mpmath reference
UNIT = mpmath.mpf(2) ** -104  # one unit of the errors reported (about 4.9e-32)
N = 1500  # random arguments per domain in the tests outside the table


def hexbits(x):
    """The 16 hexadecimal digits of the binary64 bit pattern of x."""
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def frombits(h):
    return struct.unpack("<d", struct.pack("<Q", int(h, 16)))[0]


def hexpair(p):
    return "(%s, %s)" % (p[0].hex(), p[1].hex())


def evaluate_rows(function, rows):
    """Runs function on rows of argument pairs, e.g. ("pow", [((bhi, blo), (ehi, elo)), ...]).

    Returns, per row, the tuple of all binary64 parts the program writes: two
    for a real result, four (real hi, lo, imaginary hi, lo) for a complex one.
    Complex arguments are given as two pairs, real then imaginary.
    """
    program = os.environ.get("DUBLA_EVAL")
    if not program:
        raise RuntimeError("DUBLA_EVAL must name the dubla_eval program")
    lines = [" ".join([function] + [hexbits(v) for p in row for v in p]) for row in rows]
    out = subprocess.run([program], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    results = [tuple(frombits(h) for h in line.split()) for line in out.stdout.splitlines()]
    if len(results) != len(lines) or any(len(r) not in (2, 4) for r in results):
        raise RuntimeError("%s: dubla_eval gave %d results for %d inputs" % (function, len(results), len(lines)))
    return results


def evaluate(function, *columns):
    """evaluate("exp", [(hi, lo), ...]) or evaluate("pow", bases, exponents)."""
    return evaluate_rows(function, list(zip(*columns)))


def to_mpf(pair):
    """The exact value hi + lo of a pair as an mpmath number."""
    return mpmath.mpf(pair[0]) + mpmath.mpf(pair[1])


def to_mpc(parts):
    """The exact value of four parts (real hi, lo, imaginary hi, lo)."""
    return mpmath.mpc(to_mpf(parts[0:2]), to_mpf(parts[2:4]))


def rel_error_units(pair, exact):
    """|value - exact| / |exact| in units of 2^-104."""
    return float(abs(to_mpf(pair) - exact) / abs(exact) / UNIT)


def pair(x, rel=0.0):
    """A normalised pair with high part x and a low part of rel half-ulps of x."""
    lo = x * rel * 2.0**-53
    s = x + lo
    return (s, lo - (s - x))


def normalised(rng, hi):
    """hi with a random low part, renormalised so that |lo| <= ulp(hi)/2."""
    return pair(hi, rng.uniform(-1.0, 1.0))


def uniform_args(seed, a, b, n=N):
    """n seeded normalised pairs with high parts uniform in [a, b]."""
    rng = random.Random(seed)
    return [normalised(rng, rng.uniform(a, b)) for _ in range(n)]


def log_uniform_args(seed, lo_exp, hi_exp, n=N, signed=False):
    """n seeded normalised pairs of magnitude 10^u, u uniform in [lo_exp, hi_exp]."""
    rng = random.Random(seed)
    sign = (lambda: rng.choice((-1.0, 1.0))) if signed else (lambda: 1.0)
    return [normalised(rng, sign() * 10.0 ** rng.uniform(lo_exp, hi_exp)) for _ in range(n)]
