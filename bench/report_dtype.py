"""The NumPy dtype section of docs/performance.md and its goals, from the
`dtype` section of a bench_python.py run (bench/report.py writes the page).

    python3 bench/report_dtype.py PYTHON.json    (prints the section)
"""
import json
import sys


TITLE = "## Python: the NumPy dtype (ns per element)"


def fmt_ns(v):
    return f"{v / 1e3:.1f} µs" if v >= 1e4 else f"{v:.3g}" if v < 100 else f"{v:.0f}"


def fmt_ratio(a, b):
    r = a / b
    return f"{r:.2f}" if r < 10 else f"{r:.0f}"


def dtype_table(py):
    """The NumPy dtype section: ns per element per ufunc (Float128DType,
    numpy-quaddtype, float64) and ms per 256 x 256 matmul, with the ratios."""
    dt = py.get("dtype")
    if not dt:
        return None
    q = any("quaddtype" in e for u in dt["ufuncs"].values() for e in u.values())
    lines = ["| ufunc | N | Float128DType | " + ("numpy-quaddtype | " if q else "") + "float64 | ÷ float64 | "
             + ("quaddtype ÷ Float128DType |" if q else ""),
             "|---" * (5 + (2 if q else 0)) + "|"]
    for name, by_n in dt["ufuncs"].items():
        for n, e in sorted(by_n.items(), key=lambda kv: int(kv[0])):
            row = f"| {name} | 10^{len(str(n)) - 1} | {fmt_ns(e['dubla'])} | "
            if q:
                row += f"{fmt_ns(e['quaddtype'])} | "
            row += f"{fmt_ns(e['numpy'])} | {fmt_ratio(e['dubla'], e['numpy'])} |"
            if q:
                row += f" {fmt_ratio(e['quaddtype'], e['dubla'])} |"
            lines.append(row)
    m = dt["matmul_ms"]
    lines.append("")
    lines.append(f"np.matmul of two {dt['matmul_n']} × {dt['matmul_n']} arrays (ms), all threads: Float128DType "
                 f"{m['dubla']:.1f}, " + (f"numpy-quaddtype {m['quaddtype']:.1f}, " if q else "")
                 + f"float64 {m['numpy']:.2f}; Float128DType ÷ float64 {m['dubla'] / m['numpy']:.1f}"
                 + (f", quaddtype ÷ Float128DType {m['quaddtype'] / m['dubla']:.1f}" if q else "") + "; with one "
                 f"thread each: Float128DType {dt['matmul_one_thread_ms']['dubla']:.1f}, float64 "
                 f"{dt['matmul_one_thread_ms']['numpy']:.2f}, ratio "
                 f"{dt['matmul_one_thread_ms']['dubla'] / dt['matmul_one_thread_ms']['numpy']:.1f}.")
    return "\n".join(lines)


def dtype_goals(dt, q):
    """The dtype's goals as (goal, figure of this run, met), from the largest N
    measured for add and exp."""
    u = dt["ufuncs"]
    out = []
    for name, limit in (("add", 2.5), ("exp", 15.0)):
        n, e = max(((int(k), v) for k, v in u[name].items()), key=lambda kv: kv[0])
        r = e["dubla"] / e["numpy"]
        out.append((f"NumPy dtype: `np.{name}` at N = 10^{len(str(n)) - 1} at most {limit:g}× float64",
                    f"{r:.2f}×", r <= limit))
    m, size = dt["matmul_ms"], dt["matmul_n"]
    one = dt["matmul_one_thread_ms"]
    r = one["dubla"] / one["numpy"]
    out.append((f"NumPy dtype: matmul {size} × {size} at most 40× float64 (one thread each)", f"{r:.1f}×",
                r <= 40))
    if q:
        r = m["quaddtype"] / m["dubla"]
        out.append((f"NumPy dtype: matmul {size} × {size} at least 5× faster than numpy-quaddtype", f"{r:.1f}×",
                    r >= 5))
        speed = {name: min(e["quaddtype"] / e["dubla"] for e in by_n.values()) for name, by_n in u.items()}
        slow = sorted((v, k) for k, v in speed.items() if v < 5)
        out.append(("NumPy dtype: every shared ufunc at least 5× faster than numpy-quaddtype",
                    f"{len(speed) - len(slow)} of {len(speed)}" + ("; below 5×: " + ", ".join(
                        f"{k} {v:.2f}×" for v, k in slow) if slow else ""), not slow))
    return out


def section(py):
    """Markdown of the dtype section (without its goals, which the page lists
    with the others)."""
    dt = py["dtype"]
    return "\n".join([
        TITLE, "",
        "NumPy ufuncs on `Float128DType` arrays beside numpy-quaddtype's `QuadPrecDType` "
        f"({dt.get('quaddtype')}, binary128) and NumPy float64 on the same values, C-contiguous operands, a new "
        f"result array per call; the engine's default target ({dt.get('simd_target')}) with {dt.get('threads')} "
        "threads, NumPy's float64 matmul with its BLAS's own threads.", "",
        dtype_table(py), ""])


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        print(section(json.load(f)))
