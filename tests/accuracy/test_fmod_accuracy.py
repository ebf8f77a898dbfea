"""fmod against mpmath's exact remainder, quotients from 1 to 1e600.

Below a quotient of 2^53 the result is that of the double-double quotient
(a - trunc(a/b)*b), whose error is bounded relative to |a|; from 2^53 on, and
for subnormal divisors, it is the exact remainder rounded to the nearest
double-double.  Every result must keep the remainder contract: finite, zero or
of the sign of a, and below |b| in magnitude.
"""
import random

import mpmath

from dd_eval import UNIT, evaluate, normalised, to_mpf

N = 3000
EXACT_PREC = 2400  # every part lies between 2^-1075 and 2^1025: remainders are exact


def pairs(seed, n=N):
    rng = random.Random(seed)
    a_rows, b_rows = [], []
    for _ in range(n):
        digits = rng.uniform(0.0, 600.0)  # log10 of the quotient
        low = -323.0 if rng.random() < 0.05 else -300.0  # a few subnormal divisors
        lb = rng.uniform(low, 308.0 - digits) if 308.0 - digits > low else low
        b = rng.choice((-1.0, 1.0)) * 10.0**lb
        a = rng.choice((-1.0, 1.0)) * 10.0 ** (lb + digits)
        b_rows.append(normalised(rng, b) if rng.random() < 0.5 and abs(b) > 1e-290 else (b, 0.0))
        a_rows.append(normalised(rng, a) if rng.random() < 0.5 else (a, 0.0))
    return a_rows, b_rows


def test_fmod_contract_and_error():
    a_rows, b_rows = pairs(20261214)
    got = evaluate("fmod", a_rows, b_rows)
    worst_general = worst_exact = mpmath.mpf(0)
    with mpmath.workprec(EXACT_PREC):
        tiny = mpmath.mpf(2) ** -1074
        for a_pair, b_pair, r_pair in zip(a_rows, b_rows, got):
            a, b, r = to_mpf(a_pair), to_mpf(b_pair), to_mpf(r_pair)
            exact = mpmath.fmod(abs(a), abs(b)) * mpmath.sign(a)  # mpmath's fmod takes the sign of b
            assert mpmath.isfinite(r) and abs(r) < abs(b) and (r == 0 or (r > 0) == (a > 0)), (a_pair, b_pair, r_pair)
            err = abs(r - exact)
            if abs(a / b) < 2**52 and abs(b_pair[0]) >= 2.0**-1022:
                # general steps: error of t*b and of the subtraction, relative to |a|
                worst_general = max(worst_general, max(err - 4 * tiny, 0) / (abs(a) * UNIT))
            elif abs(a / b) >= 2**54 or abs(b_pair[0]) < 2.0**-1022:
                # exact path: nearest double-double, or the subnormal grid
                if err > tiny / 2:
                    worst_exact = max(worst_exact, err / (abs(exact) * UNIT / 4))
    print("fmod worst: general steps %.3g units of 2^-104 |a|, exact path %.3g units of 2^-106 |r|"
          % (worst_general, worst_exact))
    assert worst_general <= 1.0
    assert worst_exact <= 1.0


def short_decimal_pairs(seed, n=2000):
    """Pairs of short decimal texts read to the nearest double-double, with
    quotients up to 1e6, half of them exact multiples of b in decimal: their
    double-double quotients often round onto an integer."""
    rng = random.Random(seed)
    a_rows, b_rows = [], []
    for _ in range(n):
        nd = rng.randint(1, 4)
        b = mpmath.mpf(rng.randint(1, 10**nd)) / 10 ** rng.randint(0, nd)
        if rng.random() < 0.5:
            a = b * rng.randint(1, 10**6)
        else:
            a = mpmath.mpf(rng.randint(1, 10 ** rng.randint(1, 7))) / 10 ** rng.randint(0, 3)
        a_rows.append(nearest_pair(a * rng.choice((-1, 1))))
        b_rows.append(nearest_pair(b * rng.choice((-1, 1))))
    return a_rows, b_rows


def nearest_pair(x):
    hi = float(x)
    return (hi, float(x - hi))


def test_fmod_short_decimals_never_a_divisor_off():
    with mpmath.workprec(EXACT_PREC):
        a_rows, b_rows = short_decimal_pairs(20261215)
        got = evaluate("fmod", a_rows, b_rows)
        for a_pair, b_pair, r_pair in zip(a_rows, b_rows, got):
            a, b, r = to_mpf(a_pair), to_mpf(b_pair), to_mpf(r_pair)
            exact = mpmath.fmod(abs(a), abs(b)) * mpmath.sign(a)
            assert abs(r - exact) <= abs(a) * UNIT, (a_pair, b_pair, r_pair, exact)
