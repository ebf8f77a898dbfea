"""exp, log, pow, sinh, cosh and tanh beyond the accuracy table
(test_accuracy_table.py): the growth of the error with |x| (exp, sinh, cosh
lose accuracy in proportion to the argument), the bottom of the range, the
cancellation just above the series threshold, the series branch, pow's error
law, named values and identities.  Errors are relative, in units of 2^-104;
each test prints its worst case with the argument in hex, and the comment
beside each bound gives the worst measured with these seeds.  The error
analysis behind the bounds is in the doc blocks of include/dubla_math.h.
"""
import random

import mpmath
import pytest

from dd_eval import N, UNIT, evaluate, hexpair, log_uniform_args, normalised, to_mpf, uniform_args


def rel_units(pair, exact):
    return float(abs(to_mpf(pair) - exact) / abs(exact) / UNIT)


def with_abs(x):
    """Scale 1 + |x| for a pair or a float."""
    return 1.0 + abs(x[0] if isinstance(x, tuple) else x)


def worst(name, args, errors):
    e, x = max(zip(errors, args), key=lambda t: t[0])
    where = ", ".join(hexpair(p) for p in (x if isinstance(x[0], tuple) else (x,)))
    print("%s: worst %.3g units of 2^-104 at %s" % (name, e, where))
    return e, where


def away_from_zero(args, limit=0.5):
    return [x for x in args if abs(x[0]) >= limit]


# Relative error divided by 1 + |x|: (name, arguments, exact function).
GROWING_CASES = [
    ("exp", uniform_args(101, -670.0, 700.0), mpmath.exp),  # 0.44 (1 + |x|), ~250 near 600
    ("sinh", away_from_zero(uniform_args(105, -670.0, 700.0)), mpmath.sinh),  # 0.50 (1 + |x|)
    ("cosh", uniform_args(107, -670.0, 700.0), mpmath.cosh),  # 0.50 (1 + |x|)
]


@pytest.mark.parametrize("name, args, exact", GROWING_CASES, ids=[c[0] for c in GROWING_CASES])
def test_error_grows_with_the_argument(name, args, exact):
    got = evaluate(name, args)
    errors = [rel_units(r, exact(to_mpf(x))) / with_abs(x) for x, r in zip(args, got)]
    e, where = worst(name + " / (1 + |x|)", args, errors)
    assert e <= 1, "%s: %.3g units at %s" % (name, e, where)


def test_exp_below_the_double_double_range():
    # Below 2^-969 the low part of e^x is subnormal: the error is bounded
    # relative to 2^-969, with the same (1 + |x|) growth.
    args = uniform_args(114, -745.0, -670.0)
    got = evaluate("exp", args)
    floor = mpmath.mpf(2) ** -969
    errors = [float(abs(to_mpf(r) - mpmath.exp(to_mpf(x))) / max(mpmath.exp(to_mpf(x)), floor) / UNIT) / with_abs(x)
              for x, r in zip(args, got)]
    e, where = worst("exp bottom / (1 + |x|)", args, errors)
    assert e <= 1, where  # 0.26


@pytest.mark.parametrize("name, exact", [("sinh", mpmath.sinh), ("tanh", mpmath.tanh)])
def test_odd_functions_near_the_series_threshold(name, exact):
    # 1e-4 <= |x| <= 0.5: the exponential branch, where e^x - e^-x cancels
    # about log2(1/|x|) bits; the error relative to the result, times |x|,
    # stays at the exponential's level.  Just above the threshold the
    # relative error is about 1e-29, as documented for the branch point.
    args = log_uniform_args(110, -4, -0.3, signed=True)
    got = evaluate(name, args)
    errors = [rel_units(r, exact(to_mpf(x))) * min(1.0, abs(x[0])) for x, r in zip(args, got)]
    e, where = worst(name + " * |x|", args, errors)
    assert e <= 4, "%s: %.3g units at %s" % (name, e, where)  # sinh 0.95, tanh 1.2


def test_series_branch_accuracy():
    # Below 1e-4 the series stops at x^5: relative error up to about 2e-28
    # (sinh) and 5e-26 (tanh) just below the threshold, much less further down.
    args = log_uniform_args(111, -8, -4, n=500, signed=True)
    for name, exact, bound in (("sinh", mpmath.sinh, 2e-28), ("tanh", mpmath.tanh, 6e-26)):
        got = evaluate(name, args)
        errors = [rel_units(r, exact(to_mpf(x))) * float(UNIT) for x, r in zip(args, got)]
        e, where = worst(name + " series (relative)", args, errors)
        assert e <= bound, "%s: %.3g at %s" % (name, e, where)


def test_pow_accuracy():
    # Bases log-uniform in [0.1, 10], exponents uniform in [-30, 30]: products
    # t = y*log(x) up to about 69.  Bound relative to 1 + |y| + |t|.
    rng = random.Random(112)
    bases = [normalised(rng, 10.0 ** rng.uniform(-1, 1)) for _ in range(N)]
    exps = [normalised(rng, rng.uniform(-30.0, 30.0)) for _ in range(N)]
    got = evaluate("pow", bases, exps)
    errors = []
    for b, y, r in zip(bases, exps, got):
        t = to_mpf(y) * mpmath.log(to_mpf(b))
        errors.append(rel_units(r, mpmath.exp(t)) / (1 + abs(y[0]) + float(abs(t))))
    e, where = worst("pow / (1 + |y| + |y log x|)", list(zip(bases, exps)), errors)
    assert e <= 1, "pow: %.3g at %s" % (e, where)  # 0.52


def test_pow_small_integers_against_repeated_products():
    # x^n for n = 2..12 against mul repeated n times: both within a few units.
    rng = random.Random(113)
    xs = [normalised(rng, rng.uniform(0.5, 2.0)) for _ in range(200)]
    for n in range(2, 13):
        powers = evaluate("pow", xs, [(float(n), 0.0)] * len(xs))
        prods = list(xs)
        for _ in range(n - 1):
            prods = evaluate("mul", prods, xs)
        for x, p, q in zip(xs, powers, prods):
            exact = to_mpf(x) ** n
            assert rel_units(p, exact) <= 8, (n, hexpair(x))
            assert rel_units(q, exact) <= 4 * n, (n, hexpair(x))
            assert abs(to_mpf(p) - to_mpf(q)) <= (4 * n + 8) * UNIT * exact


def test_named_values():
    cases = [
        ("exp", (1.0, 0.0), mpmath.e),
        ("exp", (-1.0, 0.0), 1 / mpmath.e),
        ("log", (2.0, 0.0), mpmath.log(2)),
        ("log", (10.0, 0.0), mpmath.log(10)),
        ("log", (1.0000000001, 0.0), mpmath.log(mpmath.mpf(1.0000000001))),
        ("sinh", (1.0, 0.0), mpmath.sinh(1)),
        ("cosh", (1.0, 0.0), mpmath.cosh(1)),
        ("tanh", (1.0, 0.0), mpmath.tanh(1)),
    ]
    for name, x, exact in cases:
        (r,) = evaluate(name, [x])
        assert rel_units(r, exact) <= 2, (name, x, rel_units(r, exact))
    for b, y, exact in (((2.0, 0.0), (0.5, 0.0), mpmath.sqrt(2)), ((10.0, 0.0), (-2.0, 0.0), mpmath.mpf(1) / 100)):
        (r,) = evaluate("pow", [b], [y])
        assert rel_units(r, exact) <= 4, (b, y, rel_units(r, exact))


def test_log_loses_digits_gradually_toward_the_bottom():
    # ~31 digits near 1e-295, ~27 near 1e-300, ~19 near 2.2e-308 (documented):
    # relative error of the logarithm within those levels.
    for x, digits in ((1e-295, 30), (1e-300, 26), (2.3e-308, 18)):
        (r,) = evaluate("log", [(x, 0.0)])
        err = abs(to_mpf(r) - mpmath.log(mpmath.mpf(x))) / abs(mpmath.log(mpmath.mpf(x)))
        assert err <= mpmath.mpf(10) ** -digits, (x, mpmath.nstr(err, 3))


# ---------------------------------------------------------------------------
# Identities that catch a wrong step cheaply.
# ---------------------------------------------------------------------------

def test_log_of_exp():
    xs = uniform_args(120, -670.0, 700.0, n=800)
    back = evaluate("log", evaluate("exp", xs))
    # exp's relative error (up to (1 + |x|) units) becomes log's absolute error.
    errors = [float(abs(to_mpf(b) - to_mpf(x)) / UNIT) / with_abs(x) for x, b in zip(xs, back)]
    e, where = worst("|log(exp x) - x| / (1 + |x|)", xs, errors)
    assert e <= 1, where  # 0.24


def test_exp_of_sum_is_product_of_exps():
    a = uniform_args(121, -300.0, 300.0, n=800)
    b = uniform_args(122, -300.0, 300.0, n=800)
    lhs = evaluate("exp", evaluate("add", a, b))
    rhs = evaluate("mul", evaluate("exp", a), evaluate("exp", b))
    errors = [float(abs(to_mpf(p) - to_mpf(q)) / abs(to_mpf(q)) / UNIT) / (1 + abs(x[0]) + abs(y[0]))
              for p, q, x, y in zip(lhs, rhs, a, b)]
    e, where = worst("exp(a+b) vs exp(a)exp(b), / (1 + |a| + |b|)", list(zip(a, b)), errors)
    assert e <= 2, where  # 0.60


def test_cosh_squared_minus_sinh_squared():
    xs = uniform_args(123, -20.0, 20.0, n=800)
    c = evaluate("cosh", xs)
    s = evaluate("sinh", xs)
    # cosh^2 - sinh^2 cancels to 1, so the absolute error is about cosh^2
    # times the relative errors: bound it relative to cosh^2.
    errors = [float(abs(to_mpf(ci) ** 2 - to_mpf(si) ** 2 - 1) / to_mpf(ci) ** 2 / UNIT) for ci, si in zip(c, s)]
    e, where = worst("cosh^2 - sinh^2 - 1 (relative to cosh^2)", xs, errors)
    assert e <= 4, where  # 0.95
