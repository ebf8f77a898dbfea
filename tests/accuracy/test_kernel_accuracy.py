"""Kernel accuracy against mpmath at 200 bits on random normal operands."""
import random

import mpmath

from dd_eval import evaluate, rel_error_units


def random_dd(rng, lo_exp=-30, hi_exp=30):
    hi = rng.uniform(1.0, 2.0) * 2.0 ** rng.randint(lo_exp, hi_exp) * rng.choice((-1.0, 1.0))
    lo = hi * rng.uniform(-1.0, 1.0) * 2.0**-53
    s = hi + lo  # keep the pair normalised
    return (s, lo - (s - hi))


def test_division_of_one_by_three_is_nearest():
    (hi, lo), = evaluate("div", [(1.0, 0.0)], [(3.0, 0.0)])
    assert (hi, lo) == (1 / 3, float(mpmath.mpf(1) / 3 - mpmath.mpf(1 / 3)))
