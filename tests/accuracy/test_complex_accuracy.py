"""Complex tangent far from the real axis, beyond the accuracy table
(test_accuracy_table.py, which measures the complex arithmetic and functions
on random arguments of moderate size).  The error of a complex result w
against the exact value W is measured normwise, |w - W| / |W|, in units of
2^-104.  (Componentwise, a part inherits the relative error of its real
factors: sinh just above its series threshold and sin or cos near their zeros
lose digits, which a normwise bound does not see as long as the other part is
not small too.)
"""
import random

import mpmath

from dd_eval import UNIT, evaluate_rows, hexpair, normalised, to_mpc


def test_tan_far_from_the_real_axis_stays_accurate_normwise():
    # cosh(y)^2 - sinh(y)^2 cancels in the real part of the quotient, but the
    # result stays close to +-i, so the normwise error stays small.
    rng = random.Random(20240611)
    args = [(normalised(rng, rng.uniform(-3.0, 3.0)), (rng.choice((-1.0, 1.0)) * rng.uniform(10.0, 30.0), 0.0))
            for _ in range(200)]
    results = evaluate_rows("ctan", args)
    errors = [float(abs(to_mpc(got) - mpmath.tan(to_mpc(a[0] + a[1]))) / abs(mpmath.tan(to_mpc(a[0] + a[1]))) / UNIT)
              for a, got in zip(args, results)]
    e, a = max(zip(errors, args))
    print("ctan, |im| in [10, 30]: normwise %.2f units at %s %s" % (e, hexpair(a[0]), hexpair(a[1])))
    assert e <= 32
