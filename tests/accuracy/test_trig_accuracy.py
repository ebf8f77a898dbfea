"""Sine, cosine, tangent and their inverses against mpmath at 200 bits.

Errors are in units of 2^-104: relative where |f(x)| >= 1/16, absolute below
that (near the zeros of the function, where the absolute error of the argument
reduction, not of the polynomial, decides).  Each test prints its worst case
with the argument in hex.
"""
import math
import random

import mpmath
import pytest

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


# Bounds asserted per function and range; the comment gives the worst error
# measured with these seeds (units of 2^-104).  Up to |x| = 1e6 the reduction
# x - k*(pi/2) is formed in double-double, so its absolute error grows like
# |x| * 2^-106; tangent divides that by the distance to the nearest pole.
UNARY_CASES = [
    ("sin", uniform_args(1, -4.0, 4.0), mpmath.sin, 16),  # 7.55
    ("cos", uniform_args(2, -4.0, 4.0), mpmath.cos, 16),  # 3.35
    ("tan", uniform_args(3, -4.0, 4.0), mpmath.tan, 2**10),  # 318, 4e-5 from the pole at -pi/2
    ("sin", uniform_args(4, -1e6, 1e6), mpmath.sin, 2**22),  # 1.59e6 at 8.2e5 (|sin| just above 1/16)
    ("cos", uniform_args(5, -1e6, 1e6), mpmath.cos, 2**22),  # 1.38e6 at -9.1e5
    ("tan", uniform_args(6, -1e6, 1e6), mpmath.tan, 2**29),  # 2.14e8 at 6.6e5, near a pole
    ("atan", log_uniform_args(7, -10, 10, signed=True), mpmath.atan, 4),  # 0.491
    ("atan", uniform_args(8, -1e10, 1e10), mpmath.atan, 4),  # 0.258
    ("asin", uniform_args(9, -1.0, 1.0), mpmath.asin, 8),  # 1.15
    ("acos", uniform_args(10, -1.0, 1.0), mpmath.acos, 32),  # 8.78 near 1, where 1 - x^2 cancels
]


@pytest.mark.parametrize("name, args, exact, bound", UNARY_CASES,
                         ids=["%s-%d" % (c[0], i) for i, c in enumerate(UNARY_CASES)])
def test_unary_accuracy(name, args, exact, bound):
    got = evaluate(name, args)
    e, where = worst(name, args, got, lambda x: exact(to_mpf(x)))
    assert e <= bound, "%s: %.3g units at %s" % (name, e, where)


def test_atan2_all_quadrants():
    rng = random.Random(11)
    ys, xs = [], []
    for i in range(N):
        sy, sx = (1.0, -1.0)[i % 2], (1.0, -1.0)[(i // 2) % 2]  # the four quadrants in turn
        ys.append(normalised(rng, sy * 10.0 ** rng.uniform(-5, 5)))
        xs.append(normalised(rng, sx * 10.0 ** rng.uniform(-5, 5)))
    got = evaluate("atan2", ys, xs)
    pairs = list(zip(ys, xs))
    e, where = worst("atan2", pairs, got, lambda p: mpmath.atan2(to_mpf(p[0]), to_mpf(p[1])))
    assert e <= 4, "atan2: %.3g units at %s" % (e, where)  # measured 0.898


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
