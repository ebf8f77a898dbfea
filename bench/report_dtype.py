"""Writes the NumPy dtype section of docs/performance.md from one run of
`bench_python.py OUT.json dtype RUNS` (best of RUNS), replacing the section
of an earlier run or appending it.

    python3 bench/report_dtype.py dtype.json docs/performance.md "conditions of the run"
"""
import json
import re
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
    lines.append(f"np.matmul of two {dt['matmul_n']} × {dt['matmul_n']} arrays (ms): Float128DType "
                 f"{m['dubla']:.1f}, " + (f"numpy-quaddtype {m['quaddtype']:.1f}, " if q else "")
                 + f"float64 {m['numpy']:.2f}; Float128DType ÷ float64 {m['dubla'] / m['numpy']:.1f}"
                 + (f", quaddtype ÷ Float128DType {m['quaddtype'] / m['dubla']:.1f}" if q else "") + ".")
    lines.append("")
    lines.extend(dtype_goals(dt, q))
    return "\n".join(lines)


def dtype_goals(dt, q):
    """The dtype's goals, each met or missed with its figure."""
    u = dt["ufuncs"]

    def at(name, n):
        return u[name].get(n, u[name].get(str(n)))

    def verdict(ok):
        return "met" if ok else "missed"

    out = []
    for name, limit in (("add", 2.5), ("exp", 15.0)):
        e = at(name, 10**6)
        r = e["dubla"] / e["numpy"]
        out.append(f"- {name} at N = 10^6, at most {limit:g}× float64 (figures of this run): {r:.2f}× "
                   f"({verdict(r <= limit)}).")
    m = dt["matmul_ms"]
    r = m["dubla"] / m["numpy"]
    out.append(f"- matmul 256 at most 40× float64 (figures of this run): {r:.1f}× ({verdict(r <= 40)}).")
    if q:
        r = m["quaddtype"] / m["dubla"]
        out.append(f"- matmul 256 at least 5× faster than numpy-quaddtype: {r:.1f}× ({verdict(r >= 5)}).")
        speed = {name: min(e["quaddtype"] / e["dubla"] for e in by_n.values()) for name, by_n in u.items()}
        slow = sorted((v, k) for k, v in speed.items() if v < 5)
        out.append(f"- at least 5× faster than numpy-quaddtype on every shared ufunc: {len(speed) - len(slow)} of "
                   f"{len(speed)} ({verdict(not slow)})" + ("; below 5×: " + ", ".join(f"{k} {v:.2f}×" for v, k in slow)
                                                          if slow else "") + ".")
    return out



def main(json_path, md_path, conditions):
    with open(json_path) as f:
        py = json.load(f)
    dt = py["dtype"]
    body = "\n".join([
        "", TITLE, "",
        "NumPy ufuncs on `Float128DType` arrays beside numpy-quaddtype's `QuadPrecDType` "
        f"({dt.get('quaddtype')}, binary128) and NumPy float64 on the same values, C-contiguous operands, a new "
        f"result array per call; the engine's target {dt.get('simd_target')} with {dt.get('threads')} threads. "
        + conditions, "",
        dtype_table(py), ""])
    with open(md_path) as f:
        text = f.read()
    # The section runs to the next "## " heading or the end of the page.
    pattern = re.compile(r"\n" + re.escape(TITLE) + r"\n.*?(?=\n## |\Z)", re.S)
    text = pattern.sub(lambda _: body.rstrip("\n"), text) if pattern.search(text) else text.rstrip("\n") + "\n" + body
    with open(md_path, "w") as f:
        f.write(text if text.endswith("\n") else text + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "")
