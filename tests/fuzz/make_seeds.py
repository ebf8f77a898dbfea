#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/seed_NN).

Seeds are the inputs worth starting from: the edge texts of the parser, the
edge values of the formatter with small and cut buffers, and pairs at the
thresholds of the numeric functions, normalised and not.  Rerun after editing
the lists; the files are committed.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
INF, NAN = float("inf"), float("nan")


def pair(hi, lo=0.0):
    return struct.pack("<dd", hi, lo)


PARSE = [b"1", b"   \t-7", b"1E2", b"0.1", b"1e-5", b"1e23", b"9007199254740993",
         b"123456789012345678901234567890123456", b"nanxyz", b"-Infinity", b"+-5",
         b"1e-", b"0e400", b"1e99999999", b"-1e-400", b"\x0b1", b"-0.0", b".", b"7 8",
         b"1.7976931348623157e308", b"0.000000000000000000000000000001e-300"]

FORMAT = [pair(1.0) + struct.pack("<iH", 32, 127), pair(-2.5) + struct.pack("<iH", 3, 4),
          pair(1e20) + struct.pack("<iH", 1, 100), pair(1e-5) + struct.pack("<iH", 100, 1),
          pair(-0.0) + struct.pack("<iH", 0, 2), pair(NAN) + struct.pack("<iH", 5, 3),
          pair(-INF) + struct.pack("<iH", 5, 3), pair(999999999999999.0) + struct.pack("<iH", 32, 120),
          pair(5e-324) + struct.pack("<iH", 60, 120), pair(1.7976931348623157e308, 9.9e291) + struct.pack("<iH", 60, 0),
          pair(-1e308, -1e308) + struct.pack("<iH", 32, 120), pair(-1.0, 1e10) + struct.pack("<iH", 32, 120),
          pair(0.0, -1e-20) + struct.pack("<iH", 32, 120), pair(1e20, INF) + struct.pack("<iH", 32, 120)]

TEXT_EXACT_PARSE = [b"1e23", b" -0x1.8p3 ", b"9007199254740993", b"1_000.000_1e-0_3", b"-Infinity", b"nan",
                    b"2.4703282292062328e-324", b"1.7976931348623158e308", b"0x1p-1075", b"1__0", b"1\x00",
                    b"0x1.5555555555555p-2+0x1.5555555555555p-56", b"0." + b"3" * 120, b"1e-99999999999",
                    b"1_00470392822062328e-324"]

TEXT_EXACT_FORMAT = [pair(1.0 / 3.0, 1.850371707708594e-17) + struct.pack("<BH", 0, 32),
                     pair(1e23, 8388608.0) + struct.pack("<BH", 3, 0), pair(-2.5) + struct.pack("<BH", 1, 0),
                     pair(5e-324) + struct.pack("<BH", 2, 17), pair(1.7976931348623157e308, 2.0 ** 969) + struct.pack("<BH", 0, 399),
                     pair(1.0, 1.0) + struct.pack("<BH", 3, 0), pair(-0.0, -0.0) + struct.pack("<BH", 1, 5),
                     pair(NAN) + struct.pack("<BH", 0, 3), pair(1e-300, -1e-317) + struct.pack("<BH", 3, 0)]

BYTES = [pair(1.0), pair(-0.0, -0.0), struct.pack("<QQ", 0x7FF0000000000001, 0xFFF8DEADBEEF0000),
         pair(1.0, 1.0) + b"\x00", pair(5e-324, -5e-324) + b"\xff"]

NUMERIC = [pair(0.5) + pair(2.0), pair(9e18) + pair(-9e18), pair(9.1e18, 1e2) + pair(1.4e16),
           pair(709.782712893384) + pair(-745.1332191019411), pair(-1.0) + pair(3.0),
           pair(0.0, 1.0) + pair(1e300, 1e300), pair(1.0, 1e308) + pair(-2.0, INF),
           pair(1e308, 1e308) + pair(NAN, 1.0), pair(-8.0) + pair(1.0 / 3.0),
           pair(1.0, -1e-20) + pair(-1.0, 1e-20) + pair(3.0) + pair(4.0),
           pair(1e-310) + pair(7e-310) + pair(0.0) + pair(0.0)]

# x, y and the int n of ldexp: the thresholds of dubla_more.h, the grid's
# edges (powers of two, half-ulp low parts, the largest pair), hostile pairs.
MORE = [pair(-0.5) + pair(2.0**40) + struct.pack("<i", -1074), pair(1.0, -2.0**-54) + pair(2.0) + struct.pack("<i", 1),
        pair(1.7976931348623157e308, 2.0**970 - 2.0**917) + pair(INF) + struct.pack("<i", 2**31 - 1),
        pair(5e-324) + pair(-5e-324) + struct.pack("<i", -2**31), pair(2.5, -1e-300) + pair(-0.0) + struct.pack("<i", -1075),
        pair(1.0, 1.0) + pair(1e300, 1e300) + struct.pack("<i", 3), pair(-1.0, 5e-324) + pair(NAN) + struct.pack("<i", 0),
        pair(2.0**28) + pair(1.0 + 2.0**-52) + struct.pack("<i", 2100), pair(0.0, -1e-300) + pair(0.0, 1.0),
        pair(-1e-310, 1e-320) + pair(1e22) + struct.pack("<i", 1060), pair(1.0, NAN) + pair(2.0),
        pair(-0.75, NAN) + pair(1.0, INF), pair(1.7976931348623157e308, 1.7976931348623157e308) + pair(1.0)]

# Byte 0 the op, byte 1 the layout, then rows of (a, b): guard neighbours,
# overflow, NaN payloads and a non-normalised pair, in tails of several lengths.
GUARD = 6.7e299
ENGINE_ROWS = [pair(GUARD) + pair(0.5), pair(1e305) + pair(0.3), pair(NAN) + pair(1.0, NAN),
               pair(1.7976931348623157e308) + pair(1.7976931348623157e308), pair(0.0, 1.0) + pair(-0.0),
               pair(2.0, 1e-17) + pair(3.0, -1e-17), pair(709.78) + pair(-745.2), pair(1e22) + pair(INF)]
ENGINE = [bytes([op, layout]) + b"".join(ENGINE_ROWS[:k])
          for op, layout, k in [(0, 0, 8), (2, 1, 5), (3, 0, 7), (4, 0, 3), (5, 1, 8), (6, 0, 6),
                                (18, 0, 8), (19, 1, 7), (22, 0, 8), (24, 1, 8), (26, 0, 8), (28, 0, 8),
                                (29, 0, 8), (30, 1, 7), (31, 0, 8), (32, 0, 5), (33, 0, 8), (36, 0, 8),
                                (37, 1, 8), (38, 0, 8)]]


def write(target, seeds):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for f in os.listdir(d):
        os.remove(os.path.join(d, f))
    for i, s in enumerate(seeds):
        with open(os.path.join(d, "seed_%02d" % i), "wb") as fh:
            fh.write(s)


if __name__ == "__main__":
    write("fuzz_parse", PARSE)
    write("fuzz_format", FORMAT)
    write("fuzz_bytes", BYTES)
    write("fuzz_numeric", NUMERIC)
    write("fuzz_text_exact_parse", TEXT_EXACT_PARSE)
    write("fuzz_text_exact_format", TEXT_EXACT_FORMAT)
    write("fuzz_engine", ENGINE)
    write("fuzz_more", MORE)
