"""A short tour of dubla: where binary64 loses digits and Float128 keeps them."""
from dubla import Complex128, Float128


def row(label, f64, f128):
    # str() of a Float128 is its 32-significant-digit decimal text.
    print(f"{label:<34} {f64!r:<26} {f128}")


def main():
    print(f"{'computation':<34} {'binary64':<26} Float128")
    one, three = Float128(1), Float128(3)
    row("1/3*3 - 1", 1 / 3 * 3 - 1, one / three * three - one)
    # Catastrophic cancellation: (1 + 1e-20) - 1 keeps the 1e-20 in the low part.
    tiny = Float128(1e-20)
    row("(1 + 1e-20) - 1", (1 + 1e-20) - 1, ((one + tiny) - one) / tiny)
    # 2^53 + 1 is not a binary64 number; as a double-double it is exact.
    big = Float128(2.0**53)
    row("(2^53 + 1) - 2^53 == 1", (2.0**53 + 1) - 2.0**53 == 1, (big + one) - big == one)

    # Decimal text both ways: the text "0.1" parses to the double-double nearest
    # to 1/10; the binary64 0.1, widened exactly, shows its error from the 18th
    # digit on.  Parsing never fails: an exponent out of range gives inf.
    tenth = Float128("0.1")
    row('Float128("0.1")', 0.1, tenth)
    row("Float128(0.1)", 0.1, Float128(0.1))
    row("0.1 * 3 - 0.3", 0.1 * 3 - 0.3, tenth * three - Float128("0.3"))
    row('Float128("1e400")', float("1e400"), Float128("1e400"))
    row('repr(Float128("2.5"))', 2.5, repr(Float128("2.5")))

    # Complex128: both parts are double-doubles.  |1 + 1e-10 i|^2 = 1 + 1e-20
    # keeps its 1e-20, which binary64 rounds away.
    a, b = Complex128(1, 1e-10), Complex128(1, -1e-10)
    row("(1 + 1e-10 i)(1 - 1e-10 i)", (1 + 1e-10j) * (1 - 1e-10j), a * b)
    w = Complex128(1, 2)
    w *= 1j  # a Python number on the right converts to Complex128
    row("(1+2i) * i", (1 + 2j) * 1j, w)


if __name__ == "__main__":
    main()
