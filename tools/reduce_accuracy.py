"""Accuracy of sum_arrays, dot_arrays, sum_float64 and dot_float64 against
exact sums (mpmath at 2300 bits, enough for any sum of binary64 products), on
random data and on ill-conditioned sums, beside sequential double-double
summation (Float128 additions one after the other) for the double-double ones;
then on adversarial inputs, each beside the error bound of its function; then
the worst of a random search over short sums, where the final rounding and the
folds dominate.

Prints markdown tables; the figures quoted in the functions' doc blocks come
from them.  Run: python tools/reduce_accuracy.py [n] [--search TRIALS]
(default n = 100000, 4000 trials).
"""
import math
import sys

import mpmath
import numpy as np

import dubla
from dubla import Float128

PREC = 2300


def bound(name, n):
    """The documented bound of a reduction of n elements, in units of
    2^-106 * sum|terms| (see src/engine/reduce.hpp)."""
    levels = math.ceil(math.log2(max(1, -(-n // 1024))))
    lane = min(-(-n // 8), 128)
    return {"sum_arrays": 3 * (lane + 2 + levels), "dot_arrays": 8 + 3 * (lane + 2 + levels),
            "sum_float64": 10 + 3 * levels, "dot_float64": 10 + 3 * levels}[name]


def value(f):
    hi, lo = dubla.rows_from_float128([f])[0]
    return mpmath.mpf(float(hi)) + mpmath.mpf(float(lo))


def exact_sum(terms):
    return mpmath.fsum(terms)


def log2_ratio(err, scale):
    if err == 0:
        return "exact"
    return f"2^{float(mpmath.log(err / scale, 2)):.1f}"


def ill_conditioned(rng, n, cond_exp):
    big = rng.uniform(1.0, 2.0, n // 4) * np.exp2(rng.integers(0, 60, n // 4).astype(float))
    small = rng.uniform(-1.0, 1.0, n - 2 * (n // 4)) * 10.0**-cond_exp * big.sum() / n
    x = np.concatenate([big, -big * (1 + rng.uniform(-1, 1, n // 4) * 2.0**-52), small])
    return x[rng.permutation(n)]


def rows_of(rng, x):
    lo = x * rng.uniform(-1, 1, len(x)) * 2.0**-54
    hi = x + lo
    return np.stack([hi, lo - (hi - x)], axis=1)


def random_rows(rng, n, signs):
    """n normalised rows with |hi| in [1, 2) and a random low part."""
    hi = rng.uniform(1.0, 2.0, n) * (rng.choice([-1.0, 1.0], n) if signs else 1.0)
    return rows_of(rng, hi)


def relative_error(name, args):
    """log2 of |result - exact| / sum|terms| for one reduction (-inf if exact)."""
    if name == "sum_float64":
        terms = [mpmath.mpf(float(v)) for v in args[0]]
    elif name == "dot_float64":
        terms = [mpmath.mpf(float(a)) * mpmath.mpf(float(b)) for a, b in zip(*args)]
    elif name == "sum_arrays":
        terms = [mpmath.mpf(float(h)) + mpmath.mpf(float(l)) for h, l in args[0]]
    else:
        terms = [(mpmath.mpf(float(a)) + mpmath.mpf(float(b))) * (mpmath.mpf(float(c)) + mpmath.mpf(float(d)))
                 for (a, b), (c, d) in zip(*args)]
    err = abs(value(getattr(dubla, name)(*args)) - exact_sum(terms))
    return float(mpmath.log(err / exact_sum(abs(t) for t in terms), 2)) if err else -math.inf


def lost_increments(n):
    """Rows whose lanes each start at (1, 2^-54) and then add rows of
    0.499 * 2^-106, less than half an ulp of that low part: the double-double
    accumulator drops every one of them."""
    rows = np.zeros((n, 2))
    rows[:, 0] = 0.499 * 2.0**-106
    for start in range(0, n, 1024):
        rows[start:start + 8] = (1.0, 2.0**-54)
    return rows


def adversarial_cases():
    """(name, function, arguments) of inputs that drive each bound's terms."""
    ones = lambda n: dubla.rows_from_float64(np.ones(n))  # noqa: E731
    tie = np.array([1.0, 2.0**-53, 3 * 2.0**-107])
    cases = [("nearest pair off by 2^-107 (1, 2^-53, 3 * 2^-107)", "sum_float64", (tie,)),
             ("the same as products with 1", "dot_float64", (tie, np.ones(3))),
             ("the same as rows", "sum_arrays", (dubla.rows_from_float64(tie),))]
    one = (np.array([[float.fromhex("0x1.1cb35b4ad698dp+0"), float.fromhex("-0x1.e29e380fdecb2p-54")]]),
           np.array([[float.fromhex("0x1.287cbe7c84c83p+0"), float.fromhex("-0x1.d77688b6b4934p-54")]]))
    cases.append(("one product, the worst of a longer random search", "dot_arrays", one))
    for n in (1024, 4096):
        cases.append((f"lost increments, n = {n}", "sum_arrays", (lost_increments(n),)))
        cases.append((f"lost increments times 1, n = {n}", "dot_arrays", (lost_increments(n), ones(n))))
    return cases


def search(trials, seed=2027):
    """The worst relative error of each reduction over random short sums
    (n in 1, 2, 8, 16; one sign or random signs; the binary64 terms
    scaled by 2^-k, k in [0, 60)), with its arguments."""
    rng = np.random.default_rng(seed)
    worst = {}
    for t in range(trials):
        n, signs = int(rng.choice([1, 2, 8, 16])), t % 2 == 1
        a, b = random_rows(rng, n, signs), random_rows(rng, n, False)
        # binary64 terms of spread exponents, so that their sum needs both parts
        x = a[:, 0] * np.exp2(-rng.integers(0, 60, n).astype(float))
        y = b[:, 0]
        for name, args in (("sum_arrays", (a,)), ("dot_arrays", (a, b)), ("sum_float64", (x,)),
                           ("dot_float64", (x, y))):
            e = relative_error(name, args)
            if e > worst.get(name, (-math.inf,))[0]:
                worst[name] = (e, args)
    return worst


def main(n, trials):
    rng = np.random.default_rng(2024)
    print(f"n = {n}; error as a power of two relative to sum|terms| (and to |sum|)\n")
    print("| data | sum_arrays | sequential Float128 | dot_arrays | sum_float64 | dot_float64 | numpy sum |")
    print("|---|---|---|---|---|---|---|")
    cases = [("normal(0, 1)", rng.normal(size=n)),
             ("uniform(0, 1)", rng.uniform(0, 1, n)),
             ("exponents 2^-40..2^40", rng.normal(size=n) * np.exp2(rng.integers(-40, 40, n).astype(float)))]
    cases += [(f"condition ~1e{c}", ill_conditioned(rng, n, c)) for c in (5, 10, 20, 30)]
    with mpmath.workprec(PREC):
        for name, x in cases:
            y = rng.uniform(0.5, 2.0, n)
            rows, other = rows_of(rng, x), dubla.rows_from_float64(y)
            terms = [mpmath.mpf(float(a)) for a in rows.ravel()]
            s_rows = exact_sum(terms)
            scale_rows = exact_sum(abs(t) for t in terms)
            seq = Float128(0)
            for f in dubla.rows_to_float128(rows):
                seq = seq + f
            prods = [(mpmath.mpf(float(a)) + mpmath.mpf(float(b))) * mpmath.mpf(float(c))
                     for (a, b), c in zip(rows, y)]
            d_rows, d_scale = exact_sum(prods), exact_sum(abs(p) for p in prods)
            xs = [mpmath.mpf(float(v)) for v in x]
            s_x, s_scale = exact_sum(xs), exact_sum(abs(v) for v in xs)
            px = [v * mpmath.mpf(float(w)) for v, w in zip(xs, y)]
            d_x, dx_scale = exact_sum(px), exact_sum(abs(v) for v in px)

            def cell(f, exact, scale):
                err = abs(value(f) - exact)
                return f"{log2_ratio(err, scale)} ({log2_ratio(err, abs(exact))})"

            np_err = abs(mpmath.mpf(float(np.sum(x))) - s_x)
            print(f"| {name} | {cell(dubla.sum_arrays(rows), s_rows, scale_rows)} | "
                  f"{cell(seq, s_rows, scale_rows)} | {cell(dubla.dot_arrays(rows, other), d_rows, d_scale)} | "
                  f"{cell(dubla.sum_float64(x), s_x, s_scale)} | {cell(dubla.dot_float64(x, y), d_x, dx_scale)} | "
                  f"{log2_ratio(np_err, s_scale)} ({log2_ratio(np_err, abs(s_x))}) |")
        bounds = " | ".join(f"2^{math.log2(bound(f, n) * 2.0**-106):.1f}" for f in
                            ("sum_arrays", "dot_arrays", "sum_float64", "dot_float64"))
        print(f"\nbounds at this n (sum_arrays, dot_arrays, sum_float64, dot_float64): {bounds}\n")

        print("| adversarial input | function | error / sum\\|terms\\| | bound |")
        print("|---|---|---|---|")
        for label, name, args in adversarial_cases():
            e = relative_error(name, args)
            b = bound(name, len(args[0]))
            print(f"| {label} | {name} | 2^{e:.1f} | {b} * 2^-106 = 2^{math.log2(b) - 106:.1f} |")

        print(f"\nWorst of {trials} random short sums (n in 1, 2, 8, 16; |hi| in [1, 2), one sign or random "
              "signs; binary64 terms scaled by 2^-k, k in [0, 60)), with its arguments in hexadecimal:\n")
        for name, (e, args) in search(trials).items():
            hexes = " ; ".join(", ".join(float(v).hex() for v in np.ravel(a)) for a in args)
            print(f"- {name}: 2^{e:.1f} (bound 2^{math.log2(bound(name, len(args[0]))) - 106:.1f}): {hexes}")


if __name__ == "__main__":
    argv = sys.argv[1:]
    trials = 4000
    if "--search" in argv:
        i = argv.index("--search")
        trials = int(argv[i + 1])
        del argv[i:i + 2]
    main(int(float(argv[0])) if argv else 100_000, trials)
