#!/usr/bin/env python3
"""Long check of the exact text of Float128 (too long for the test suite).

For N random canonical pairs (default 10^6) whose magnitudes are spread
log-uniformly over 1e-308 .. 1e308, with the low part uniform within half an
ulp of the high part:
  - the shortest decimal (to_string_exact()) reads back bit for bit;
  - the hexadecimal pair form (hex()) reads back bit for bit;
  - the 32-digit text (to_string_exact(32)) reads back as the nearest pair
    to that decimal, and every --sample-th value is compared with
    fractions/decimal: its 32 digits with Decimal's rounding of the exact
    value, and the pair its text reads back as with the nearest pair
    computed through Fraction.
Prints the counts and the worst cases, exits non-zero on any failure.

    python3 tools/check_text_exact.py [--count 1000000] [--seed 1] [--sample 20]
    python3 tools/check_text_exact.py --markdown   (the section of docs/accuracy.md)
"""
import argparse
import math
import random
import sys
import time
from decimal import Decimal, localcontext
from fractions import Fraction

from dubla import Float128


def pair_text(hi, lo):
    if lo == 0:
        return hi.hex()
    t = lo.hex()
    return hi.hex() + (t if t.startswith("-") else "+" + t)


def nearest_pair_text(v):
    if v == 0:
        return "0x0.0p+0"
    hi = float(v)
    lo = float(v - Fraction(hi))
    return pair_text(hi, lo + 0.0)


def random_pair(rng):
    while True:
        hi = 10.0 ** rng.uniform(-308.0, 308.0) * rng.choice((1.0, -1.0))
        lo = (rng.random() - 0.5) * math.ulp(hi)
        if hi + lo == hi and math.isfinite(hi):
            return hi, lo + 0.0


def correct_digits(text, v):
    """-log10 of the relative error of a decimal text against the exact v."""
    err = abs(Fraction(Decimal(text)) - v)
    if err == 0:
        return math.inf
    return -math.log10(err / abs(v))


def accuracy_section(n, seed):
    """The markdown section of docs/accuracy.md on both decimal texts."""
    rng = random.Random(seed)
    sets = [("fixed layout, [1e-4, 1e15)", -4.0, 15.0), ("scientific, 10^[-300, 300]", -300.0, 300.0),
            ("scientific, 10^[15, 30]", 15.0, 30.0)]
    out = ["## Decimal text: str() and the exact text", "",
           "Random normalised pairs (|lo| below half an ulp of hi), %d per row, seed %d, measured against the exact "
           "value with fractions/decimal (`tools/check_text_exact.py --markdown`).  Correct digits = -log10 of the "
           "relative error of the text; read error = relative error of the pair a parser returns for that text, "
           "against the text's exact value." % (n, seed), "",
           "| values | str(): correct digits (median / worst) | Float128(str(x)) == x | Float128(text) read error "
           "(worst) | format(x, '.31e'): correct digits (median / worst) | from_string_exact read error (worst) | "
           "from_string_exact(to_string_exact(x)) == x | fromhex(hex(x)) == x |",
           "|---|---|---|---|---|---|---|---|"]
    for name, lo_e, hi_e in sets:
        lenient_digits, exact_digits_, lenient_rt, short_rt, hex_rt = [], [], 0, 0, 0
        lenient_read, exact_read = 0.0, 0.0
        for _ in range(n):
            while True:
                hi = 10.0 ** rng.uniform(lo_e, hi_e) * rng.choice((1.0, -1.0))
                lo = (rng.random() - 0.5) * math.ulp(hi)
                if hi + lo == hi:
                    break
            text = pair_text(hi, lo + 0.0)
            x = Float128.fromhex(text)
            v = Fraction(hi) + Fraction(lo)
            s = str(x)
            lenient_digits.append(correct_digits(s, v))
            lenient_rt += Float128(s).hex() == text
            e = format(x, ".31e")
            exact_digits_.append(correct_digits(e, v))
            tv = Fraction(Decimal(e))
            for parsed, acc in ((Float128(e), "lenient"), (Float128.from_string_exact(e), "exact")):
                n_, d_ = parsed.as_integer_ratio()
                rel = float(abs(Fraction(n_, d_) - tv) / abs(tv))
                if acc == "lenient":
                    lenient_read = max(lenient_read, rel)
                else:
                    exact_read = max(exact_read, rel)
            short_rt += Float128.from_string_exact(x.to_string_exact()).hex() == text
            hex_rt += Float128.fromhex(x.hex()).hex() == text
        lenient_digits.sort()
        exact_digits_.sort()

        def md(a):
            return "%.1f / %.1f" % (a[len(a) // 2], a[0])

        out.append("| %s | %s | %d of %d (%.1f %%) | %.1e | %s | %.1e | %d of %d | %d of %d |" % (
            name, md(lenient_digits), lenient_rt, n, 100.0 * lenient_rt / n, lenient_read, md(exact_digits_), exact_read,
            short_rt, n, hex_rt, n))
    out += ["", "str() (and repr, to_string, Float128(text)) keep the fast 32-digit text: cut, not rounded, and "
            "scaled by binary64 powers of ten, so it reads back only by chance.  format() and to_string_exact() "
            "round the exact value correctly (32 digits are within half a unit of the 32nd digit: at least 31.3 "
            "correct digits), from_string_exact() returns the nearest pair to the text (error at most half an "
            "ulp of the low part, about 2^-106 = 1.2e-32 relative), and the shortest exact text and hex() read "
            "back bit for bit.  `python3 tools/check_text_exact.py` checks the round trips on 10^6 values.", ""]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=1_000_000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--sample", type=int, default=20, help="compare every n-th value with fractions/decimal")
    ap.add_argument("--markdown", action="store_true",
                    help="print the accuracy section of both decimal texts (1000 values per row) and stop")
    args = ap.parse_args()
    if args.markdown:
        print(accuracy_section(1000, args.seed))
        return 0
    rng = random.Random(args.seed)
    fails = {"shortest": 0, "hex": 0, "32 digits": 0, "digits vs decimal": 0, "parse vs fraction": 0}
    lengths = {}
    first = []
    t0 = time.time()
    for i in range(args.count):
        hi, lo = random_pair(rng)
        text = pair_text(hi, lo)
        x = Float128.fromhex(text)
        s = x.to_string_exact()
        n = len(s.lstrip("-").split("e")[0].replace(".", "").strip("0"))
        lengths[n] = lengths.get(n, 0) + 1
        if Float128.from_string_exact(s).hex() != text:
            fails["shortest"] += 1
            first.append(("shortest", text, s))
        if Float128.fromhex(x.hex()).hex() != text:
            fails["hex"] += 1
            first.append(("hex", text, x.hex()))
        t32 = format(x, ".31e")
        back = Float128.from_string_exact(t32)
        if i % args.sample == 0:
            with localcontext() as ctx:
                ctx.prec = 2000
                d = Decimal(hi) + Decimal(lo)
                want = format(d, ".31e")
            exp = want.split("e")[1]
            want = want.split("e")[0] + "e" + exp[0] + exp[1:].rjust(2, "0")
            if want != t32:
                fails["digits vs decimal"] += 1
                first.append(("digits", text, t32, want))
            if back.hex() != nearest_pair_text(Fraction(Decimal(t32))):
                fails["parse vs fraction"] += 1
                first.append(("parse", t32, back.hex()))
        if format(back, ".31e") != t32:
            fails["32 digits"] += 1
            first.append(("32", text, t32))
    dt = time.time() - t0
    print("%d canonical pairs, magnitudes 1e-308 .. 1e308, seed %d, %.0f s" % (args.count, args.seed, dt))
    for k, v in fails.items():
        total = args.count if k in ("shortest", "hex", "32 digits") else (args.count + args.sample - 1) // args.sample
        print("  %-20s %d of %d failed (%.4f %% round trip)" % (k, v, total, 100.0 * (total - v) / total))
    common = sorted(lengths.items(), key=lambda kv: -kv[1])[:6]
    print("  shortest digits:", ", ".join("%d: %.2f %%" % (k, 100.0 * v / args.count) for k, v in sorted(common)),
          "(max %d)" % max(lengths))
    for f in first[:10]:
        print("  FAIL", *f)
    return 1 if any(fails.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
