"""Complex arithmetic and elementary functions against mpmath at 200 bits.

Random double-double arguments of moderate size (fixed seed).  The error of a
complex result w against the exact value W is measured normwise,
|w - W| / |W|, in units of 2^-104.  (Componentwise, a part inherits the
relative error of its real factors: sinh just above its series threshold and
sin or cos near their zeros lose digits, which a normwise bound does not see
as long as the other part is not small too.)  Each test prints its worst case
in hex.
"""
import random

import mpmath
import pytest

from dd_eval import evaluate_parts

SEED = 20240611
COUNT = 1500
UNIT = mpmath.mpf(2) ** 104


def random_dd(rng, bound):
    """A normalised double-double uniform in [-bound, bound] with a random low part."""
    hi = rng.uniform(-bound, bound)
    lo = hi * rng.uniform(-1.0, 1.0) * 2.0**-53
    s = hi + lo
    return s, lo - (s - hi)


def random_complex(rng, re_bound, im_bound):
    return random_dd(rng, re_bound) + random_dd(rng, im_bound)


def to_mpc(parts):
    re = mpmath.mpf(parts[0]) + mpmath.mpf(parts[1])
    im = mpmath.mpf(parts[2]) + mpmath.mpf(parts[3])
    return mpmath.mpc(re, im)


def hexrow(parts):
    return " ".join(float.hex(p) for p in parts)


def normwise_units(got, exact):
    return float(abs(to_mpc(got) - exact) / abs(exact) * UNIT)


# name, mpmath function, (real bound, imaginary bound), normwise bound.
FUNCTIONS = [
    ("csin", mpmath.sin, (8.0, 8.0), 64),
    ("ccos", mpmath.cos, (8.0, 8.0), 64),
    ("csinh", mpmath.sinh, (8.0, 8.0), 64),
    ("ccosh", mpmath.cosh, (8.0, 8.0), 64),
    ("ctan", mpmath.tan, (4.0, 4.0), 64),
    ("ctanh", mpmath.tanh, (4.0, 4.0), 64),
]


@pytest.mark.parametrize("name, reference, bounds, bound", FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_elementary_functions(name, reference, bounds, bound):
    rng = random.Random(f"{SEED}-{name}")
    args = [random_complex(rng, *bounds) for _ in range(COUNT)]
    results = evaluate_parts(name, args)
    worst = max((normwise_units(got, reference(to_mpc(arg))), arg) for arg, got in zip(args, results))
    print(f"{name}: normwise {worst[0]:.2f} units at {hexrow(worst[1])}")
    assert worst[0] <= bound


def test_tan_far_from_the_real_axis_stays_accurate_normwise():
    # cosh(y)^2 - sinh(y)^2 cancels in the real part of the quotient, but the
    # result stays close to +-i, so the normwise error stays small.
    rng = random.Random(SEED)
    args = [random_dd(rng, 3.0) + (rng.choice((-1.0, 1.0)) * rng.uniform(10.0, 30.0), 0.0) for _ in range(200)]
    results = evaluate_parts("ctan", args)
    worst = max((normwise_units(got, mpmath.tan(to_mpc(arg))), arg) for arg, got in zip(args, results))
    print(f"ctan, |im| in [10, 30]: normwise {worst[0]:.2f} units at {hexrow(worst[1])}")
    assert worst[0] <= 32


@pytest.mark.parametrize("name, op, bound", [
    ("cmul", lambda a, b: a * b, 16),
    ("cdiv", lambda a, b: a / b, 32),
])
def test_product_and_quotient(name, op, bound):
    rng = random.Random(f"{SEED}-{name}")
    pairs = [(random_complex(rng, 100.0, 100.0), random_complex(rng, 100.0, 100.0)) for _ in range(COUNT)]
    results = evaluate_parts(name, [a + b for a, b in pairs])
    worst = max((normwise_units(got, op(to_mpc(a), to_mpc(b))), a + b) for (a, b), got in zip(pairs, results))
    print(f"{name}: normwise {worst[0]:.2f} units at {hexrow(worst[1])}")
    assert worst[0] <= bound


def test_magnitude():
    rng = random.Random(f"{SEED}-cabs")
    args = [random_complex(rng, 1e10, 1e10) for _ in range(COUNT)]
    results = evaluate_parts("cabs", args)
    worst = (0.0, None)
    for arg, got in zip(args, results):
        exact = abs(to_mpc(arg))
        err = float(abs(mpmath.mpf(got[0]) + mpmath.mpf(got[1]) - exact) / exact * UNIT)
        worst = max(worst, (err, arg), key=lambda t: t[0])
    print(f"cabs: {worst[0]:.2f} units at {hexrow(worst[1])}")
    assert worst[0] <= 8
