"""Sine, cosine, tangent, their inverses and rounding beyond the accuracy table
(test_accuracy_table.py): the largest reduced arguments, identities, and
floor, ceil and round bracketing their argument.

Errors are in units of 2^-104: relative where |f(x)| >= 1/16, absolute below
that (near the zeros of the function, where the absolute error of the argument
reduction, not of the polynomial, decides).  Each test prints its worst case.
"""
import math
import random

import mpmath

from dd_eval import N, UNIT, evaluate, log_uniform_args, normalised, to_mpf, uniform_args

def error_units(pair, exact):
    d = abs(to_mpf(pair) - exact)
    scale = abs(exact) if abs(exact) >= mpmath.mpf(1) / 16 else 1
    return float(d / scale / UNIT)


def worst(name, args, got, exact_fn):
    """Largest error over the batch and the argument where it occurs."""
    best = (-1.0, None)
    for x, r in zip(args, got):
        e = error_units(r, exact_fn(x))
        if e > best[0]:
            best = (e, x)
    e, x = best
    where = ", ".join("(%s, %s)" % (p[0].hex(), p[1].hex()) for p in (x if isinstance(x[0], tuple) else (x,)))
    print("%s: worst %.3g units of 2^-104 at %s" % (name, e, where))
    return e, where


def test_large_arguments_stay_reduced():
    """Up to 9e18 the reduction by pi/2 stays in double-double; the absolute
    error is dominated by k times the error of the pi/2 constant."""
    rng = random.Random(12)
    args = [normalised(rng, rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(16, math.log10(9e18))) for _ in range(300)]
    args.append((9e18, 0.0))
    for name, exact in (("sin", mpmath.sin), ("cos", mpmath.cos)):
        got = evaluate(name, args)
        worst_abs = max(abs(to_mpf(r) - exact(to_mpf(x))) for x, r in zip(args, got))
        print("%s on [1e16, 9e18]: worst absolute error %.3g" % (name, float(worst_abs)))
        assert worst_abs <= 2.0**-40  # measured 5.9e-14 (sin) and 4.4e-14 (cos)


def test_sin_squared_plus_cos_squared():
    args = uniform_args(13, -1e6, 1e6, 1000) + uniform_args(14, -4.0, 4.0, 1000)
    s, c = evaluate("sin", args), evaluate("cos", args)
    e = max(abs(to_mpf(a) ** 2 + to_mpf(b) ** 2 - 1) / UNIT for a, b in zip(s, c))
    print("sin^2 + cos^2 - 1: worst %.3g units" % e)
    assert e <= 4  # measured 0.48


def test_tan_of_atan():
    args = log_uniform_args(15, -6, 2, 1000, signed=True)
    back = evaluate("tan", evaluate("atan", args))
    # tan magnifies an absolute error d of atan x into about d (1 + x^2).
    e = max(abs(to_mpf(r) - to_mpf(x)) / (abs(to_mpf(x)) * (1 + to_mpf(x) ** 2)) / UNIT for x, r in zip(args, back))
    print("tan(atan x) - x: worst %.3g units" % e)
    assert e <= 8  # measured 1.41


def test_asin_of_sin():
    args = uniform_args(16, -math.pi / 2, math.pi / 2, 1000)
    back = evaluate("asin", evaluate("sin", args))
    # asin magnifies an absolute error d of sin x into about d / cos x.
    e = max(abs(to_mpf(r) - to_mpf(x)) * abs(mpmath.cos(to_mpf(x))) / abs(to_mpf(x)) / UNIT
            for x, r in zip(args, back))
    print("asin(sin x) - x: worst %.3g units" % e)
    assert e <= 8  # measured 1.27


def test_floor_ceil_round_bracket_the_argument():
    rng = random.Random(17)
    args = [normalised(rng, rng.choice((-1.0, 1.0)) * 2.0 ** rng.uniform(-4, 100)) for _ in range(N)]
    fl, ce, ro = evaluate("floor", args), evaluate("ceil", args), evaluate("round", args)
    for x, f, c, r in zip(args, fl, ce, ro):
        v, vf, vc, vr = to_mpf(x), to_mpf(f), to_mpf(c), to_mpf(r)
        assert vf == mpmath.floor(vf) and vc == mpmath.floor(vc) and vr == mpmath.floor(vr), x
        assert vf <= v < vf + 1, ("floor", x, f)
        assert vc - 1 < v <= vc, ("ceil", x, c)
        assert abs(vr - v) <= mpmath.mpf(1) / 2, ("round", x, r)
        assert f[0] + f[1] == f[0], ("floor result not normalised", x, f)
