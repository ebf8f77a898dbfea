#!/usr/bin/env python3
"""Differential check of two copies of the lower layer, bit for bit.

Builds side.cpp against the old headers (a git revision, default `main`, or a
directory) and against the new ones (default: this checkout's include/), links
both into differential.cpp, runs every lower-layer function on the hostile set
and on --random seeded random inputs, and reports per function the number of
cases and of results whose bits differ.

Differences are then sorted by the rules named with --expect (none by default:
the check then asks for the same bits everywhere, NaN payloads aside):

  renorm-overflow  add, sub, mul, div, sqrt: the old high part is +-inf (the
                   final renormalisation overflowed) and the new result is
                   (that infinity, +0.0).  Other functions: the old result
                   has a non-finite part, i.e. the difference comes from such
                   an intermediate.
  fmod-mended      fmod of finite a by a finite non-zero b: the new result
                   keeps the remainder contract (finite, zero or of the sign
                   of a, magnitude below |b|), and the old one broke it or
                   lies no nearer to the exact remainder (counted apart).

Examples:
  python3 tools/differential/differential.py                      # main vs this checkout
  python3 tools/differential/differential.py --old HEAD~3 --random 3000000
  python3 tools/differential/differential.py --old-dir /tmp/a/include --new-dir include --only add,mul
Exit status 1 when a difference no rule explains remains.
"""
import argparse
import collections
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FLAGS = ["-std=c++17", "-O2", "-ffp-contract=off", "-fno-fast-math", "-msse2"]
KERNEL = {"add", "sub", "mul", "div", "sqrt"}


def f64(h):
    return struct.unpack("<d", struct.pack("<Q", int(h, 16)))[0]


def build(args, work):
    if args.old_dir:
        old_inc = os.path.abspath(args.old_dir)
    else:
        dest = os.path.join(work, "old")
        os.makedirs(dest)
        archive = subprocess.run(["git", "-C", ROOT, "archive", args.old, "include"], check=True,
                                 capture_output=True).stdout
        subprocess.run(["tar", "-x", "-C", dest], input=archive, check=True)
        old_inc = os.path.join(dest, "include")
    new_inc = os.path.abspath(args.new_dir or os.path.join(ROOT, "include"))
    cxx = args.cxx
    objs = []
    for side, inc in (("old", old_inc), ("new", new_inc)):
        obj = os.path.join(work, "side_%s.o" % side)
        subprocess.run([cxx] + FLAGS + ["-I", inc, "-I", HERE, "-DDIFF_SIDE_TABLE=diff_table_%s" % side,
                                        "-Dquadd=quadd_diff_%s" % side, "-c", os.path.join(HERE, "side.cpp"),
                                        "-o", obj], check=True)
        objs.append(obj)
    exe = os.path.join(work, "differential")
    subprocess.run([cxx] + FLAGS + ["-I", HERE, os.path.join(HERE, "differential.cpp")] + objs + ["-o", exe, "-lm"],
                   check=True)
    return exe, old_inc, new_inc


def value(parts):
    """The exact sum of finite binary64 parts, in units of 2^-1074 (an integer)."""
    total = 0
    for p in parts:
        n, d = p.as_integer_ratio()  # d is a power of two, at most 2^1074
        total += n * ((1 << 1074) // d)
    return total


def finite(*xs):
    return all(x == x and abs(x) != float("inf") for x in xs)


def fmod_exact(a, b):
    """Remainder of the division truncated toward zero, sign of a."""
    r = abs(a) % abs(b)
    return -r if a < 0 else r


def fmod_contract(r_parts, a, b):
    if not finite(*r_parts):
        return False
    r = value(r_parts)
    if r != 0 and (r > 0) != (a > 0):
        return False
    return abs(r) < abs(b)


def classify(name, inp, old, new, rules):
    """The rule that explains this difference, or None."""
    if "fmod-mended" in rules and name == "fmod" and finite(*inp):
        a, b = value(inp[:2]), value(inp[2:])
        if b != 0 and fmod_contract(new, a, b):
            if not fmod_contract(old, a, b):
                return "fmod-mended: old broke the contract"
            exact = fmod_exact(a, b)
            if abs(value(new) - exact) <= abs(value(old) - exact):
                return "fmod-mended: old further from exact"
    if "renorm-overflow" in rules:
        if name in KERNEL:
            if abs(old[0]) == float("inf") and struct.pack("<dd", *new) == struct.pack("<dd", old[0], 0.0):
                return "renorm-overflow"
        elif not finite(*old):
            return "renorm-overflow"
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--old", default="main", help="git revision of the old headers (default main)")
    ap.add_argument("--old-dir", help="directory of the old headers instead of a revision")
    ap.add_argument("--new-dir", help="directory of the new headers (default: include/ of this checkout)")
    ap.add_argument("--random", type=int, default=1000000, help="random inputs per function")
    ap.add_argument("--seed", type=int, default=20261214)
    ap.add_argument("--only", default="", help="comma-separated function names")
    ap.add_argument("--expect", default="", help="comma-separated rules (see above)")
    ap.add_argument("--max-dump", type=int, default=5000000, help="differences kept per function")
    ap.add_argument("--examples", type=int, default=5, help="differences printed per function and class")
    ap.add_argument("--keep", help="directory to keep the run's summary and differences in")
    ap.add_argument("--reuse", help="classify the summary and differences kept in this directory again")
    ap.add_argument("--show-nan", action="store_true", help="list the NaN-payload-only differences too")
    ap.add_argument("--cxx", default=os.environ.get("CXX", "c++"))
    args = ap.parse_args()
    rules = {r for r in args.expect.split(",") if r}
    with tempfile.TemporaryDirectory() as work:
        keep = args.reuse or args.keep
        if keep:
            os.makedirs(keep, exist_ok=True)
        summary = os.path.join(keep or work, "summary.txt")
        dump = os.path.join(keep or work, "diffs.txt")
        new_inc = args.new_dir or os.path.join(ROOT, "include")
        if not args.reuse:
            exe, old_inc, new_inc = build(args, work)
            cmd = [exe, "--random=%d" % args.random, "--seed=%d" % args.seed, "--dump=" + dump,
                   "--max-dump=%d" % args.max_dump] + (["--only=" + args.only] if args.only else []) + \
                  (["--dump-nan"] if args.show_nan else [])
            out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
            with open(summary, "w") as f:
                f.write(out)
        counts = collections.OrderedDict()
        with open(summary) as f:
            for line in f:
                name, cases, diffs, nan_only = line.split()
                counts[name] = (int(cases), int(diffs), int(nan_only))
        classes = collections.defaultdict(collections.Counter)
        examples = collections.defaultdict(list)
        with open(dump) as f:
            for line in f:
                name, inp, old, new = [s.split() for s in line.split("|")]
                inp, old, new = [f64(h) for h in inp], [f64(h) for h in old], [f64(h) for h in new]
                if len(name) > 1:  # "name nan": differs only in NaN payloads, counted apart
                    name, cls = name[0], "nan-payload"
                else:
                    name = name[0]
                    cls = classify(name, inp, old, new, rules) or "unexpected"
                classes[name][cls] += 1
                if len(examples[(name, cls)]) < args.examples:
                    examples[(name, cls)].append(line.strip())
    print("old headers: %s" % (args.old_dir or "%s:include" % args.old))
    print("new headers: %s" % new_inc)
    print("random inputs per function: %d, seed %d; rules: %s" % (args.random, args.seed, ",".join(sorted(rules)) or "none"))
    print("%-14s %11s %9s %11s  %s" % ("function", "cases", "diffs", "nan-payload", "classes"))
    unexpected = 0
    total = 0
    for name, (cases, diffs, nan_only) in counts.items():
        total += cases
        cl = classes.get(name, {})
        shown = sum(v for k, v in cl.items() if k != "nan-payload")
        if diffs > shown:
            cl = dict(cl)
            cl["not dumped"] = diffs - shown
        unexpected += cl.get("unexpected", 0) + cl.get("not dumped", 0)
        print("%-14s %11d %9d %11d  %s" % (name, cases, diffs, nan_only,
                                         ", ".join("%s %d" % kv for kv in sorted(cl.items()) if kv[0] != "nan-payload")))
    print("total cases %d; unexplained differences %d" % (total, unexpected))
    for (name, cls), lines in sorted(examples.items()):
        print("\n%s, %s:" % (name, cls))
        for line in lines:
            print("  " + line)
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
