"""Accuracy of sum_arrays, dot_arrays, sum_float64 and dot_float64 against
exact sums (mpmath at 2300 bits, enough for any sum of binary64 products), on
random data and on ill-conditioned sums, beside sequential double-double
summation (Float128 additions one after the other) for the double-double ones.

Prints one markdown table; the figures quoted in the functions' doc blocks come
from it.  Run: python tools/reduce_accuracy.py [n]   (default n = 100000)
"""
import math
import sys

import mpmath
import numpy as np

import dubla
from dubla import Float128

PREC = 2300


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


def main(n):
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


if __name__ == "__main__":
    main(int(float(sys.argv[1])) if len(sys.argv) > 1 else 100_000)
