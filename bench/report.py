"""Writes docs/performance.md and its plots from one benchmark run.

usage: report.py CPP.json PYTHON.json DOCS_DIR [COMPILER]

CPP.json is the Google Benchmark JSON of bench_scalar (median aggregates),
PYTHON.json the output of bench_python.py.  Every ratio in the page compares
two figures of the same run.
"""
import datetime
import json
import math
import os
import platform
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from report_dtype import dtype_table  # noqa: E402

CPP_FUNCS = ["add", "sub", "mul", "div", "sqrt", "exp", "log", "pow", "sin", "cos", "tan", "atan", "atan2",
             "asin", "acos", "sinh", "cosh", "tanh", "floor", "round", "fmod", "to_string", "from_string", "copy"]
CPP_LIBS = ["dubla", "qd", "float128", "mpfr", "double"]
CPP_LABEL = {"dubla": "dubla", "qd": "QD dd_real", "float128": "GCC __float128", "mpfr": "MPFR 106", "double": "double"}
PEERS = ["qd", "float128", "mpfr"]  # libraries of about our precision; double is the floor
PY_ARRAY_OPS = ["add", "sub", "mul", "div", "sin", "cos", "exp", "log"]
PY_SCALAR_OPS = ["add", "mul", "div", "exp", "sin", "str", "parse"]
PY_SCALAR_LIBS = ["dubla", "float", "gmpy2", "mpmath"]
PY_SCALAR_LABEL = {"dubla": "Float128", "float": "float", "gmpy2": "gmpy2 106", "mpmath": "mpmath 106"}


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def load_cpp(path):
    """{(fn, lib, mode): ns per call} from the median aggregates."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        fn, lib, mode = b["run_name"].split("/")[:3]
        out[(fn, lib, mode)] = b["cpu_time"] * scale[b["time_unit"]] / b["calls"]
    return data.get("context", {}), out


def fmt_ns(v):
    if v is None:
        return "–"
    if v >= 1e5:
        return f"{v / 1e3:.0f} µs"
    if v >= 1e4:
        return f"{v / 1e3:.1f} µs"
    if v >= 100:
        return f"{v:.0f}"
    if v >= 10:
        return f"{v:.1f}"
    return f"{v:.2f}"


def fmt_ratio(a, b):
    if a is None or b is None or b == 0:
        return "–"
    r = a / b
    return f"{r:.2f}" if r < 10 else f"{r:.0f}"


def cpp_table(cpp, mode, libs):
    lines = ["| function | " + " | ".join(CPP_LABEL[l] for l in libs) + " | "
             + " | ".join(f"dubla ÷ {CPP_LABEL[l]}" for l in libs if l != "dubla") + " |",
             "|---" * (2 * len(libs)) + "|"]
    for fn in CPP_FUNCS:
        vals = [cpp.get((fn, l, mode)) for l in libs]
        if vals[0] is None:
            continue
        ratios = [fmt_ratio(vals[0], v) for l, v in zip(libs, vals) if l != "dubla"]
        lines.append(f"| {fn} | " + " | ".join(fmt_ns(v) for v in vals) + " | " + " | ".join(ratios) + " |")
    return "\n".join(lines)


def geomean(xs):
    xs = [x for x in xs if x]
    return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else None


def behind(cpp, libs):
    """(fn, ratio to the fastest peer, that peer) sorted from furthest behind."""
    rows = []
    for fn in CPP_FUNCS:
        if fn == "copy" or (fn, "dubla", "thr") not in cpp:
            continue
        peers = [(cpp[(fn, l, "thr")], l) for l in libs if l in PEERS and (fn, l, "thr") in cpp]
        if not peers:
            continue
        best, who = min(peers)
        rows.append((cpp[(fn, "dubla", "thr")] / best, fn, who))
    rows.sort(reverse=True)
    return rows


def plot_cpp(cpp, libs, path):
    funcs = [f for f in CPP_FUNCS if f != "copy" and (f, "dubla", "thr") in cpp]
    fig, ax = plt.subplots(figsize=(15, 5.5))
    width = 0.8 / len(libs)
    for k, lib in enumerate(libs):
        xs = [i + (k - (len(libs) - 1) / 2) * width for i in range(len(funcs))]
        ys = [cpp.get((f, lib, "thr"), float("nan")) for f in funcs]
        ax.bar(xs, ys, width, label=CPP_LABEL[lib])
    ax.set_yscale("log")
    ax.set_xticks(range(len(funcs)))
    ax.set_xticklabels(funcs, rotation=45, ha="right")
    ax.set_ylabel("ns per call (throughput, log scale)")
    ax.set_title("C++: time per call over a cache-resident buffer of independent arguments")
    ax.grid(axis="y", which="both", alpha=0.3)
    ax.legend(ncol=len(libs))
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def plot_python(py, path):
    fig, (ax1, ax2) = plt.subplots(1, 2, figsize=(15, 5.5))
    libs = [("dubla", "dubla arrays, N=10^6"), ("numpy", "NumPy float64, N=10^6"),
            ("gmpy2", "gmpy2 loop"), ("mpmath", "mpmath loop")]
    libs = [(k, lab) for k, lab in libs if k in py["arrays"]["add"]]
    width = 0.8 / len(libs)
    for k, (lib, label) in enumerate(libs):
        xs = [i + (k - (len(libs) - 1) / 2) * width for i in range(len(PY_ARRAY_OPS))]
        ys = [per_elem(py["arrays"][op][lib]) for op in PY_ARRAY_OPS]
        ax1.bar(xs, ys, width, label=label)
    ax1.set_yscale("log")
    ax1.set_xticks(range(len(PY_ARRAY_OPS)))
    ax1.set_xticklabels(PY_ARRAY_OPS)
    ax1.set_ylabel("ns per element (log scale)")
    ax1.set_title("Python: array functions")
    ax1.grid(axis="y", which="both", alpha=0.3)
    ax1.legend(fontsize=8)
    slibs = [l for l in PY_SCALAR_LIBS if l in py["scalar"]["add"]]
    width = 0.8 / len(slibs)
    for k, lib in enumerate(slibs):
        xs = [i + (k - (len(slibs) - 1) / 2) * width for i in range(len(PY_SCALAR_OPS))]
        ax2.bar(xs, [py["scalar"][op][lib] for op in PY_SCALAR_OPS], width, label=PY_SCALAR_LABEL[lib])
    ax2.set_yscale("log")
    ax2.set_xticks(range(len(PY_SCALAR_OPS)))
    ax2.set_xticklabels(PY_SCALAR_OPS)
    ax2.set_ylabel("ns per operation (log scale)")
    ax2.set_title("Python: scalar operations")
    ax2.grid(axis="y", which="both", alpha=0.3)
    ax2.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def per_elem(v, n="1000000"):
    return v[n] if isinstance(v, dict) else v


def python_tables(py):
    arr = py["arrays"]
    loops = [l for l in ("gmpy2", "mpmath") if l in arr["add"]]
    sizes = [("1000", "10^3"), ("100000", "10^5"), ("1000000", "10^6")]
    head = ("| operation | " + " | ".join(f"dubla N={t} | NumPy N={t}" for _, t in sizes) + " | "
            + " | ".join(f"{l} loop" for l in loops) + " | dubla ÷ NumPy (10^6) | "
            + " | ".join(f"{l} ÷ dubla" for l in loops) + " |")
    lines = [head, "|---" * (2 + 2 * len(sizes) + 2 * len(loops)) + "|"]
    for op in PY_ARRAY_OPS:
        e = arr[op]
        d, npy = e["dubla"], e["numpy"]
        lines.append(f"| {op}_arrays | " + " | ".join(f"{fmt_ns(d[n])} | {fmt_ns(npy[n])}" for n, _ in sizes)
                     + " | " + " | ".join(fmt_ns(e[l]) for l in loops)
                     + f" | {fmt_ratio(d['1000000'], npy['1000000'])} | "
                     + " | ".join(fmt_ratio(e[l], d['1000000']) for l in loops) + " |")
    sc = py["scalar"]
    slibs = [l for l in PY_SCALAR_LIBS if l in sc["add"]]
    others = [l for l in slibs if l != "dubla"]
    lines2 = ["| operation | " + " | ".join(PY_SCALAR_LABEL[l] for l in slibs) + " | "
              + " | ".join(f"Float128 ÷ {PY_SCALAR_LABEL[l]}" for l in others) + " |",
              "|---" * (1 + len(slibs) + len(others)) + "|"]
    for op in PY_SCALAR_OPS:
        lines2.append(f"| {op} | " + " | ".join(fmt_ns(sc[op][l]) for l in slibs) + " | "
                      + " | ".join(fmt_ratio(sc[op]["dubla"], sc[op][l]) for l in others) + " |")
    return "\n".join(lines), "\n".join(lines2)


OP_SYMBOL = {"add": "a + b", "sub": "a - b", "mul": "a * b", "div": "a / b", "iadd": "c += b",
             "isub": "c -= b", "imul": "c *= b", "idiv": "c /= b", "eq": "a == b", "ne": "a != b",
             "lt": "a < b", "le": "a <= b", "gt": "a > b", "ge": "a >= b", "neg": "-a"}
OPS_LABEL = {"dubla": "Float128", "quaddtype": "QuadPrecision", "gmpy2": "gmpy2 106", "mpmath": "mpmath 106",
             "float": "float"}


def scalar_ops_tables(so):
    """Markdown of the scalar_ops section: operators, complex operators, functions."""
    libs = [l for l in ("dubla", "quaddtype", "gmpy2", "mpmath", "float") if l in so["real"]["add"]]
    others = [l for l in libs if l != "dubla"]

    def table(rows, first):
        out = [f"| {first} | " + " | ".join(OPS_LABEL[l] for l in libs) + " | "
               + " | ".join(f"Float128 ÷ {OPS_LABEL[l]}" for l in others) + " |",
               "|---" * (1 + len(libs) + len(others)) + "|"]
        for label, v in rows:
            out.append(f"| {label} | " + " | ".join(fmt_ns(v[l]) for l in libs) + " | "
                       + " | ".join(fmt_ratio(v["dubla"], v[l]) for l in others) + " |")
        return "\n".join(out)

    ops = table([(f"`{OP_SYMBOL[op]}`", v) for op, v in so["real"].items()], "operator")
    fns = table([(f"`{fn}`", v) for fn, v in so["functions"].items()], "function")
    clibs = [l for l in ("dubla", "gmpy2", "float") if l in so["complex"]["add"]]
    cl = {"dubla": "Complex128", "gmpy2": "gmpy2 mpc 106", "float": "complex"}
    cplx = ["| operator | " + " | ".join(cl[l] for l in clibs) + " |", "|---" * (1 + len(clibs)) + "|"]
    for op, v in so["complex"].items():
        cplx.append(f"| `{OP_SYMBOL[op]}` | " + " | ".join(fmt_ns(v[l]) for l in clibs) + " |")
    bare = so["bare"]
    over = ", ".join(f"`{fn}(x)` {fmt_ns(so['functions'][fn]['dubla'])} ns against {fmt_ns(bare[fn])} ns for the "
                     f"bare function (`{fn}_arrays` per row): {fmt_ns(so['functions'][fn]['dubla'] - bare[fn])} ns "
                     "of binding" for fn in bare)
    return ops, "\n".join(cplx), fns, over




COST_NOTES = """What sets the cost of the slower functions (the algorithm of each function is fixed; the
implementation sets the rest):

- sin, cos, tan reduce by multiples of π/2 only and evaluate both 12-term polynomials (sine and
  cosine) on every call, about 50 double-double multiplications and additions; the two Horner chains
  run side by side, so the time is about that of one chain of 12 dependent multiply-add steps plus
  the reduction; tan adds a division.
- atan, atan2, asin, acos start from the binary64 arc tangent and make one Newton step that needs a
  full sine-and-cosine evaluation; asin and acos add a square root and a division, atan of |x| > 1 a
  reciprocal.
- exp uses a 16-entry table and an 11-term polynomial (14 double-double multiplications); log is a
  binary64 logarithm refined by one Halley step (one exp, one division); pow is log, multiply, exp.
- add, sub: QD's value is a pair of doubles and its addition has no branch, so GCC vectorises the
  throughput loop over it (two additions per SSE2 instruction).  A dubla is itself an SSE2 vector,
  and GCC's loop vectoriser does not split loads of vector-typed elements across iterations, so
  every call stays scalar whether or not the overflow test of the leading sum is a branch (a
  branch-free select of the overflow result was measured slower: more instructions, no
  vectorisation).  In a dependent chain (latency) the two are close.
- mul, div, sqrt: the exact products by splitting (one in mul and div, two in sqrt, each behind its
  overflow guard; sqrt tests only the one magnitude per product that can reach the guard) and, for
  sqrt, a binary64 square root followed by a division set the cost.
- floor and round: without SSE4.1 flags GCC inlines binary64 floor and ceil as a conversion to a
  64-bit integer and back plus a correction, behind a test of |x| < 2^52; a non-integer high part
  needs one of them and returns at once, an integer one a second on the low part and a fast
  two-sum; round adds a double-double addition of 1/2 and a sign test.
- to_string makes one double-double multiplication and subtraction per digit; from_string one
  double-double division, multiplication and addition per fraction digit.
- Python scalar operators on two Float128 (or Complex128) objects of exactly these types run in the
  type's own C slots: they read both values in place and take the result object from a small free
  list of dead results, so `a + b` costs about what a Python float addition costs; any other
  operand goes through the registered pybind11 method.  The module functions do the same for an
  exact Float128 or Complex128 argument.
"""


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    ctx, cpp = load_cpp(sys.argv[1])
    with open(sys.argv[2]) as f:
        py = json.load(f)
    docs = sys.argv[3]
    compiler = sys.argv[4] if len(sys.argv) > 4 else "unknown compiler"
    libs = [l for l in CPP_LIBS if any(k[1] == l for k in cpp)]
    os.makedirs(docs, exist_ok=True)
    plot_cpp(cpp, libs, os.path.join(docs, "performance_cpp.png"))
    plot_python(py, os.path.join(docs, "performance_python.png"))

    peers = [l for l in libs if l in PEERS]
    funcs = [f for f in CPP_FUNCS if f != "copy" and (f, "dubla", "thr") in cpp]
    gm = {l: geomean([cpp[(f, "dubla", "thr")] / cpp[(f, l, "thr")] for f in funcs if (f, l, "thr") in cpp])
          for l in libs if l != "dubla"}
    rows = behind(cpp, libs)
    arr, sc = python_tables(py)
    h = []
    h.append("# Performance\n")
    h.append("Generated by `bash bench/run.sh` (sources in `bench/`); every ratio compares two figures "
             "of the same run on the same machine. Times are medians of repeated runs of CPU time.\n")
    h.append(f"- Machine: {cpu_model()}, {ctx.get('num_cpus', os.cpu_count())} logical CPUs, "
             f"{platform.system()} {platform.release()}")
    h.append(f"- Compiler: {compiler}; `-O3 -ffp-contract=off`, no `-march=native`")
    h.append(f"- Python {py['python']}, NumPy {py['numpy']}, mpmath {py['mpmath']}, gmpy2 {py['gmpy2']}")
    h.append(f"- Run: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC\n")
    h.append("## Headline\n")
    h.append("Geometric mean over the " + str(len(funcs)) + " lower-layer functions of the throughput "
             "ratio dubla ÷ peer (below 1: dubla is faster):\n")
    h.append("| peer | dubla ÷ peer |\n|---|---|")
    for l in libs:
        if l != "dubla" and gm.get(l):
            h.append(f"| {CPP_LABEL[l]} | {gm[l]:.2f} |")
    h.append("")
    if rows:
        h.append("Functions where dubla is furthest behind the fastest library of about its precision "
                 "(QD, GCC __float128, MPFR), throughput:\n")
        h.append("| function | dubla ÷ fastest peer | fastest peer |\n|---|---|---|")
        for r, fn, who in rows[:5]:
            h.append(f"| {fn} | {r:.2f} | {CPP_LABEL[who]} |")
        h.append("")
    h.append(COST_NOTES)
    h.append("## C++: throughput (ns per call)\n")
    h.append("Independent calls over a buffer of 1024 arguments drawn with a fixed seed from each "
             "function's usual domain (sqrt: 2^[-10,10]; exp: [-50,50]; log: [1e-10,1e10]; pow: base "
             "[0.1,10], exponent [-20,20]; trigonometric and hyperbolic: [-10,10]; asin, acos: [-1,1]; "
             "floor, round: [-1e6,1e6]; fmod: divisor [0.5,100]); the same values for every library. "
             "`to_string` writes 32 significant digits (double: 17), `from_string` reads a 32-digit "
             "scientific text. QD's `round` is its `nint`. `copy` is the cost of the loop itself.\n")
    h.append(cpp_table(cpp, "thr", libs))
    h.append("\n![C++ throughput](performance_cpp.png)\n")
    h.append("## C++: latency (ns per call in a dependent chain)\n")
    h.append("Each argument depends on the previous result through a bitwise OR with (result AND an "
             "opaque zero): the values are those of the throughput loop, but no call can start before "
             "the previous one ends. The `copy` row is the cost of that dependency alone.\n")
    h.append(cpp_table(cpp, "lat", libs))
    h.append("\n## Python: array functions (ns per element)\n")
    h.append("dubla's (N, 2) array functions against NumPy float64 doing the same operation on N "
             "binary64 values, and against Python loops over mpmath (`mp.prec = 106`) and gmpy2 "
             "(`precision = 106`) values, timed on N = 2000 and quoted per element (a loop costs the "
             "same per element at every N).\n")
    h.append(arr)
    h.append("\n## Python: scalar operations (ns per operation)\n")
    h.append("One Python-level operation on existing objects (`a + b`, `exp(a)`, `str(a)`, parsing a "
             "32-digit text), interpreter overhead included.\n")
    h.append(sc)
    h.append("\n![Python timings](performance_python.png)\n")
    if "scalar_ops" in py:
        ops, cplx, fns, over = scalar_ops_tables(py["scalar_ops"])
        h.append("\n## Python: scalar operators and functions (ns per operation)\n")
        h.append("Every operator on two existing objects, against numpy-quaddtype's `QuadPrecision`, gmpy2 "
                 "and mpmath at 106 bits and Python `float` in the same run (`c += b` is timed as "
                 "`c += b; c -= b` and halved).\n")
        h.append(ops)
        h.append("\nComplex128 against gmpy2's `mpc` and Python `complex`:\n")
        h.append(cplx)
        h.append("\nModule functions on one Float128 (`abs` is `dubla.abs`; the peers' own functions):\n")
        h.append(fns)
        h.append("\n" + over + ".\n")
    dtab = dtype_table(py)
    if dtab:
        h.append("\n## Python: the NumPy dtype (ns per element)\n")
        h.append("NumPy ufuncs on `Float128DType` arrays beside numpy-quaddtype's `QuadPrecDType` "
                 f"({py['dtype'].get('quaddtype')}, binary128) and NumPy float64 on the same values, "
                 "C-contiguous operands, a new result array per call.\n")
        h.append(dtab)
    with open(os.path.join(docs, "performance.md"), "w") as f:
        f.write("\n".join(h))


if __name__ == "__main__":
    main()
