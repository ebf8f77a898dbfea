"""Kernel accuracy beyond the accuracy table (test_accuracy_table.py).

Addition and subtraction of operands of opposite effective sign add the low
parts with one rounding before the final fast two-sum, so under cancellation
the error is bounded relative to |a| + |b|, not to the result; products,
quotients and roots at the top of the range; 1/3.  Errors in units of 2^-104;
each test prints its worst case with the operands in hex, and the comment
beside each bound gives the worst measured with these seeds.
"""
import random

import mpmath
import pytest

from dd_eval import UNIT, evaluate, hexpair, rel_error_units, to_mpf

N = 3000


def random_dd(rng, lo_exp=-30, hi_exp=30, sign=None):
    s = sign if sign is not None else rng.choice((-1.0, 1.0))
    hi = rng.uniform(1.0, 2.0) * 2.0 ** rng.randint(lo_exp, hi_exp) * s
    lo = hi * rng.uniform(-1.0, 1.0) * 2.0**-53
    t = hi + lo  # keep the pair normalised
    return (t, lo - (t - hi))


def operands(seed, n=N, **kw):
    rng = random.Random(seed)
    return [random_dd(rng, **kw) for _ in range(n)], [random_dd(rng, **kw) for _ in range(n)]


def worst(label, cases):
    """cases: (error, description) pairs; prints and returns the largest."""
    e, where = max(cases, key=lambda c: c[0])
    print("%s: worst %.3g units of 2^-104 at %s" % (label, e, where))
    return e, where


EXACT = {
    "add": lambda a, b: a + b,
    "sub": lambda a, b: a - b,
    "mul": lambda a, b: a * b,
    "div": lambda a, b: a / b,
}


@pytest.mark.parametrize("op", ["add", "sub"])
def test_cancellation_bound(op):
    # Mixed signs, and operands close to each other half of the time so that
    # the high parts cancel: error relative to |a| + |b|.
    rng = random.Random(7 if op == "add" else 8)
    a, b = operands(9 if op == "add" else 10)
    for i in range(0, N, 2):
        near = a[i][0] * (1.0 + rng.uniform(-1.0, 1.0) * 2.0 ** rng.randint(-60, -1))
        b[i] = random_dd(rng, 0, 0)
        b[i] = (near if op == "sub" else -near, b[i][1] * 2.0**-80)
    got = evaluate(op, a, b)
    cases = []
    for x, y, r in zip(a, b, got):
        X, Y = to_mpf(x), to_mpf(y)
        cases.append((float(abs(to_mpf(r) - EXACT[op](X, Y)) / (abs(X) + abs(Y)) / UNIT),
                      hexpair(x) + " " + hexpair(y)))
    e, where = worst(op + " / (|a| + |b|)", cases)
    assert e <= 1, where  # add 0.35, sub 0.37


def test_top_of_the_range():
    # Products, quotients and roots whose result lies within 2^-20 of 2^1024:
    # the exact product error must stay finite there.
    rng = random.Random(12)
    a, b, top = [], [], []
    for _ in range(1000):
        t = 2.0**1023 * (2.0 - rng.uniform(0.0, 2.0**-20))
        x = random_dd(rng, 0, 1000, sign=1.0)
        y = t / x[0]
        if y == 0.0 or y == float("inf"):
            continue
        a.append(x)
        b.append((y, 0.0))
        top.append((t, 0.0))
    cases = []
    for op, lhs, rhs in (("mul", a, b), ("div", top, a), ("div", top, top)):
        got = evaluate(op, lhs, rhs)
        for x, y, r in zip(lhs, rhs, got):
            cases.append((rel_error_units(r, EXACT[op](to_mpf(x), to_mpf(y))), op + " " + hexpair(x) + " " + hexpair(y)))
    got = evaluate("sqrt", top)
    cases += [(rel_error_units(r, mpmath.sqrt(to_mpf(x))), "sqrt " + hexpair(x)) for x, r in zip(top, got)]
    top_max = [(1.7976931348623157e308, 0.0), (1.7976931348623155e308, 0.0)]
    got = evaluate("sqrt", top_max)
    cases += [(rel_error_units(r, mpmath.sqrt(to_mpf(x))), "sqrt " + hexpair(x)) for x, r in zip(top_max, got)]
    e, where = worst("near 2^1024", cases)
    assert e <= 4, where  # 1.27


def test_division_of_one_by_three_is_nearest():
    (hi, lo), = evaluate("div", [(1.0, 0.0)], [(3.0, 0.0)])
    assert (hi, lo) == (1 / 3, float(mpmath.mpf(1) / 3 - mpmath.mpf(1 / 3)))
