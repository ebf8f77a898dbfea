"""A tour of dubla: where binary64 loses digits and Float128 keeps them, the
module's functions and constants, Complex128, and the (N, 2) array functions."""
import cmath
import math
import time

import numpy as np

import dubla
from dubla import Complex128, Float128


def row(label, f64, f128):
    # str() of a Float128 is its 32-significant-digit decimal text.
    print(f"{label:<34} {f64!r:<26} {f128}")


def section(title):
    print(f"\n== {title} ==")


def constants():
    section("constants: 32 significant digits")
    for name, f64 in [("pi", math.pi), ("e", math.e), ("sqrt2", math.sqrt(2)), ("ln2", math.log(2))]:
        row(name, f64, getattr(dubla, name))


def arithmetic():
    section("arithmetic")
    print(f"{'computation':<34} {'binary64':<26} Float128")
    one, three = Float128(1), Float128(3)
    row("1/3*3 - 1", 1 / 3 * 3 - 1, one / three * three - one)
    # Catastrophic cancellation: (1 + 1e-20) - 1 keeps the 1e-20 in the low part.
    tiny = Float128(1e-20)
    row("((1 + 1e-20) - 1) / 1e-20", ((1 + 1e-20) - 1) / 1e-20, ((one + tiny) - one) / tiny)
    # 2^53 + 1 is not a binary64 number; as a double-double it is exact.
    big = Float128(2.0**53)
    row("(2^53 + 1) - 2^53 == 1", (2.0**53 + 1) - 2.0**53 == 1, (big + one) - big == one)


def text():
    section("decimal text")
    # Decimal text both ways: the text "0.1" parses to the double-double nearest
    # to 1/10; the binary64 0.1, widened exactly, shows its error from the 18th
    # digit on.  Parsing never fails: an exponent out of range gives inf.
    three = Float128(3)
    tenth = Float128("0.1")
    row('Float128("0.1")', 0.1, tenth)
    row("Float128(0.1)", 0.1, Float128(0.1))
    row("0.1 * 3 - 0.3", 0.1 * 3 - 0.3, tenth * three - Float128("0.3"))
    row('Float128("1e400")', float("1e400"), Float128("1e400"))
    row('repr(Float128("2.5"))', 2.5, repr(Float128("2.5")))


def functions():
    section("functions")
    ten, x = Float128(10), Float128("0.1")
    row("exp(1)", math.exp(1), dubla.exp(Float128(1)))
    row("log(10)", math.log(10), dubla.log(ten))
    row("sqrt(2)^2 - 2", math.sqrt(2) ** 2 - 2, dubla.sqrt(Float128(2)) * dubla.sqrt(Float128(2)) - Float128(2))
    row("sin(0.1)", math.sin(0.1), dubla.sin(x))
    row("4 atan(1)", 4 * math.atan(1), Float128(4) * dubla.atan(Float128(1)))
    row("pow(2, 0.5)", 2**0.5, dubla.pow(Float128(2), Float128(0.5)))
    # expm1 by cancellation: binary64 keeps about 6 digits of exp(1e-10) - 1;
    # the argument is the text "1e-10", not the binary64 1e-10 (which is
    # 1e-10 + 3.6e-27).
    row("exp(1e-10) - 1", math.exp(1e-10) - 1, dubla.exp(Float128("1e-10")) - Float128(1))


def complex_numbers():
    section("Complex128")
    # Complex128: both parts are double-doubles.  |1 + 1e-10 i|^2 = 1 + 1e-20
    # keeps its 1e-20, which binary64 rounds away.
    a, b = Complex128(1, 1e-10), Complex128(1, -1e-10)
    row("(1 + 1e-10 i)(1 - 1e-10 i)", (1 + 1e-10j) * (1 - 1e-10j), a * b)
    w = Complex128(1, 2)
    w *= 1j  # a Python number on the right converts to Complex128
    row("(1+2i) * i", (1 + 2j) * 1j, w)
    # A Python number given to a function with a complex overload becomes a Complex128.
    row("sin(1 + 1i)", cmath.sin(1 + 1j), dubla.sin(Complex128(1, 1)))
    # A Python float has no real overload to go to (real functions take
    # Float128 only), so dubla.sin(0.5) converts it and returns a Complex128.
    row("sin(0.5): float -> Complex128", cmath.sin(0.5), dubla.sin(0.5))
    row("sin(Float128(0.5))", math.sin(0.5), dubla.sin(Float128(0.5)))
    row("abs(3 + 4i)", abs(3 + 4j), dubla.abs(Complex128(3, 4)))


def arrays():
    section("(N, 2) arrays: column 0 high parts, column 1 low parts")
    n = 1_000_000
    rng = np.random.default_rng(2024)
    hi = rng.uniform(-1.0, 1.0, n)
    a = np.stack([hi, hi * rng.uniform(-1.0, 1.0, n) * 2.0**-54], axis=1)
    b = np.stack([np.full(n, 3.0), np.zeros(n)], axis=1)

    # The same work as a Python loop over Float128 objects (making them included),
    # timed on m rows and scaled to n.
    m = 20_000
    loops = {
        "div_arrays": (lambda: dubla.div_arrays(a, b),
                       lambda: [(Float128(h) + Float128(l)) / Float128(3) for h, l in a[:m].tolist()]),
        "exp_arrays": (lambda: dubla.exp_arrays(a),
                       lambda: [dubla.exp(Float128(h) + Float128(l)) for h, l in a[:m].tolist()]),
    }
    print(f"{'':<12} {'arrays, ' + format(n, ',') + ' rows':>24} {'Python loop, scaled from ' + format(m, ','):>34}")
    for name, (vectorised, loop) in loops.items():
        t0 = time.perf_counter()
        vectorised()
        t1 = time.perf_counter()
        loop()
        t2 = time.perf_counter()
        t_loop = (t2 - t1) * n / m
        print(f"{name:<12} {t1 - t0:>22.3f} s {t_loop:>32.3f} s   ({t_loop / (t1 - t0):,.0f}x)")


def main():
    print("Float128 values print as str(x): 32 significant digits, cut off after the 32nd (not rounded).")
    constants()
    arithmetic()
    text()
    functions()
    complex_numbers()
    arrays()


if __name__ == "__main__":
    main()
