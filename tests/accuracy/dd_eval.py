"""Runs the dubla_eval program on batches of exact inputs.

The path of the program comes from the DUBLA_EVAL environment variable (ctest
sets it).  Values are (hi, lo) pairs of Python floats; results come back the
same way, bit for bit.
"""
import os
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
