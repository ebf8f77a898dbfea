"""The functions of dubla_more.h at the values they compare against and the
edges of their reductions, one binary64 step either side: branch thresholds
(log1p at -1/2 and 2^40, expm1 at -40, asinh and acosh at 2^28), the switches
of m and of the table index (sqrt(1/2), sqrt(2), (i + 1/2)/128, k = 31.5 and
0.5 steps of (ln 2)/64 or 1/64), the subnormal scalings, and the ends of the
range.  Each must stay within 1 unit of 2^-104 relative, as the random rows
of the accuracy table do (arguments outside the domain must give NaN).
Prints the worst case in hex."""
import math
import random

import mpmath
import pytest

from accuracy_table import error_units
from dd_eval import evaluate_rows, hexpair

LN2_64 = math.log(2) / 64
SQRT2 = math.sqrt(2)
SQRT_HALF = math.sqrt(0.5)


def around(*values):
    """Each value (a float or a (hi, lo) pair) and the binary64 steps either side of its hi."""
    out = []
    for v in values:
        hi, lo = v if isinstance(v, tuple) else (v, 0.0)
        for h in (math.nextafter(hi, -math.inf), hi, math.nextafter(hi, math.inf)):
            out.append((h, lo))
    return out


EDGES = {
    "log1p": around(-0.5, 2.0**40, -1.0 + 2.0**-52, 1e-300, -1e-300, SQRT2 - 1.0, SQRT_HALF - 1.0,
                    0.5 / 128, -0.5 / 128, 1.0, 3.0, 7.0, -1.0 + 2.0**-1000, 0.1, -0.1),
    "expm1": around(-40.0, 31.5 * LN2_64, -31.5 * LN2_64, 32.5 * LN2_64, -32.5 * LN2_64, 0.5 * LN2_64,
                    -0.5 * LN2_64, 709.78, -745.1, 1e-300, -1e-300, 1.0, -1.0),
    "log2": around(SQRT_HALF, SQRT2, 1.0, 128.5 / 128, 127.5 / 128, 90.5 / 128 * 2, 2.0**-1022, 2.0**-1074,
                   1.5 * 2.0**-1060, 1.7976931348623157e308, 10.0, (1.0, 2.0**-80), (1.0, -2.0**-80)),
    "log10": around(SQRT_HALF, SQRT2, 1.0, 128.5 / 128, 2.0**-1022, 2.0**-1074, 1.7976931348623157e308, 10.0,
                    1e22, (1.0, 2.0**-80), (1.0, -2.0**-80)),
    "exp2": around(31.5 / 64, -31.5 / 64, 0.5 / 64, -0.5 / 64, 1023.99, -968.0, 1e-300, 0.5,
                   (3.0, 2.0**-60), (3.0, -2.0**-60)),
    "cbrt": around(2.2250738585072014e-308, 2.0**-1074, 0.5, 1.0, 2.0, 4.0, 8.0, -8.0, 1.7976931348623157e308,
                   (1.0, 2.0**-80), (27.0, -2.0**-60)),
    "asinh": around(2.0**28, -(2.0**28), 1e-300, 2.0**-26, 1.0, 1.7976931348623157e308),
    "acosh": around(2.0**28, 1.0 + 2.0**-52, 2.0, 1.7976931348623157e308, (1.0, 2.0**-1074), (1.0, 2.0**-80)),
    "atanh": around(0.5, -0.5, 1.0 - 2.0**-53, 1e-300, SQRT2 - 1.0, 1.0 - SQRT_HALF, (1.0, -2.0**-100),
                    (-1.0, 2.0**-100)),
}
HYPOT_EDGES = [((a, 0.0), (b, 0.0)) for a, b in [
    (1.0, 2.0**-60), (1.0, 2.0**-27), (1.0, 1.0), (3.0, -4.0), (8.98846567431158e307, 8.98846567431158e307),
    (1.7976931348623157e308, 1.0), (2.0**-960, 2.0**-1000), (2.0**-960, 2.0**-961), (2.0**1000, 2.0**999)]]


@pytest.mark.parametrize("fn", sorted(EDGES) + ["hypot"])
def test_edges_within_one_unit(fn):
    args = [(x,) for x in EDGES[fn]] if fn != "hypot" else HYPOT_EDGES
    got = evaluate_rows(fn, args)
    # Relative error (absolute where the exact value is 0; NaN and infinities must match).
    e, a = max(((error_units(fn, a, g)[0], a) for a, g in zip(args, got)), key=lambda t: t[0])
    where = ", ".join(hexpair(p) for p in a)
    print("%s: worst %.3g units of 2^-104 at %s" % (fn, e, where))
    assert e <= 1, where


def test_exp2_below_the_normal_range_is_the_rounded_subnormal():
    # The pair is scaled by dubla_ldexp, which rounds once to a multiple of 2^-1074.
    r = random.Random(5)
    xs = [r.uniform(-1075.5, -1022.0) for _ in range(300)] + [-1075.0, -1074.0, -1074.5]
    got = evaluate_rows("exp2", [((x, 0.0),) for x in xs])
    for x, g in zip(xs, got):
        # In units of 2^-1074 (float() of an mpf rounds subnormals twice).
        want = float(int(mpmath.nint(mpmath.power(2, mpmath.mpf(x) + 1074)))) * 2.0**-1074
        assert g == (want, 0.0), "exp2(%s): %s, want %s" % (x.hex(), hexpair(g), want.hex())
