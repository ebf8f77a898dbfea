"""A short tour of dubla: where binary64 loses digits and Float128 keeps them."""
from dubla import Float128


def row(label, f64, f128):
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


if __name__ == "__main__":
    main()
