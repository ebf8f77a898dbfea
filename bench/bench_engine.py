"""Per-element timings of the (N, 2) array functions on every vector target
and thread count, with NumPy float64 and numpy-quaddtype (binary128, SLEEF
backend) measured in the same run.

    python bench/bench_engine.py OUT.json [--sizes 1000,10000,1000000,10000000]
    python bench/bench_engine.py --report OUT.json DOCS_DIR

The first form measures: one child process per target (the target is chosen
once per process, through DUBLA_SIMD), each timing every function at every N
with one thread and with all threads (dubla.set_num_threads); NumPy float64
on the N high parts and numpy-quaddtype on N binary128 values are timed in
the parent.  Every figure is the best of several repeats (the machine may be
shared: the best run is the one least disturbed), each repeat at least 20 ms.
The second form writes the engine section of DOCS_DIR/performance.md (between
its markers, kept when the page is rewritten) and performance_engine.png.
"""
import json
import os
import subprocess
import sys
import time

import numpy as np

FUNCS = {
    # name: (arity, dubla function, numpy ufunc, low, high)
    "add": (2, "add_arrays", np.add, -100.0, 100.0),
    "sub": (2, "sub_arrays", np.subtract, -100.0, 100.0),
    "mul": (2, "mul_arrays", np.multiply, -100.0, 100.0),
    "div": (2, "div_arrays", np.divide, 0.5, 100.0),
    "exp": (1, "exp_arrays", np.exp, -50.0, 50.0),
    "log": (1, "log_arrays", np.log, 1e-3, 1e3),
    "sin": (1, "sin_arrays", np.sin, -10.0, 10.0),
    "cos": (1, "cos_arrays", np.cos, -10.0, 10.0),
}
TARGETS = ("scalar", "sse2", "avx2", "avx512")
SIZES = (10**3, 10**4, 10**6, 10**7)
REPEATS = 7
MIN_TIME = 0.02
BEGIN, END = "<!-- engine:begin -->", "<!-- engine:end -->"


def best_ns(fn, n, repeats=REPEATS):
    """Best time of one call of fn() per element, in nanoseconds."""
    number = 1
    while True:
        t0 = time.perf_counter()
        for _ in range(number):
            fn()
        elapsed = time.perf_counter() - t0
        if elapsed >= MIN_TIME:
            break
        number *= 2 if elapsed <= 0 else max(2, int(MIN_TIME / elapsed * 1.2))
    best = elapsed / number
    for _ in range(repeats - 1):
        t0 = time.perf_counter()
        for _ in range(number):
            fn()
        best = min(best, (time.perf_counter() - t0) / number)
    return best * 1e9 / n


def rows(n, low, high, seed):
    rng = np.random.default_rng(seed)
    hi = rng.uniform(low, high, n)
    return np.ascontiguousarray(np.stack([hi, hi * rng.uniform(-1, 1, n) * 2.0**-54], axis=1))


def inputs(name, n):
    arity, _, _, low, high = FUNCS[name]
    return rows(n, low, high, 1), rows(n, low, high, 2)


def repeats_for(n):
    return 4 if n >= 10**7 else REPEATS


def worker(sizes):
    import dubla
    all_threads = dubla.get_num_threads()
    out = {"target": dubla.simd_target(), "threads": all_threads, "dubla": {}}
    for name, (arity, fname, _, _, _) in FUNCS.items():
        fn = getattr(dubla, fname)
        out["dubla"][name] = {}
        for n in sizes:
            a, b = inputs(name, n)
            call = (lambda: fn(a, b)) if arity == 2 else (lambda: fn(a))
            entry = {}
            for threads in sorted({1, all_threads}):
                dubla.set_num_threads(threads)
                entry[threads] = best_ns(call, n, repeats_for(n))
            dubla.set_num_threads(all_threads)
            out["dubla"][name][n] = entry
            print(f"  {out['target']} {name} N={n}: " + ", ".join(f"{t}T {v:.2f}" for t, v in entry.items()),
                  file=sys.stderr)
    return out


def peers(sizes):
    try:
        import numpy_quaddtype as qd
        quad = qd.QuadPrecDType(backend="sleef")
    except ImportError:  # pragma: no cover - reported in the page
        qd = quad = None
    out = {"numpy": {}, "quaddtype": {}}
    for name, (arity, _, ufunc, _, _) in FUNCS.items():
        out["numpy"][name], out["quaddtype"][name] = {}, {}
        for n in sizes:
            a, b = inputs(name, n)
            x, y = a[:, 0].copy(), b[:, 0].copy()
            out["numpy"][name][n] = best_ns((lambda: ufunc(x, y)) if arity == 2 else (lambda: ufunc(x)), n,
                                            repeats_for(n))
            if quad is not None:
                qx = np.array(a[:, 0], dtype=quad) + np.array(a[:, 1], dtype=quad)
                qy = np.array(b[:, 0], dtype=quad) + np.array(b[:, 1], dtype=quad)
                out["quaddtype"][name][n] = best_ns(
                    (lambda: ufunc(qx, qy)) if arity == 2 else (lambda: ufunc(qx)), n, repeats_for(n))
            print(f"  peers {name} N={n}: numpy {out['numpy'][name][n]:.2f}, quaddtype "
                  f"{out['quaddtype'][name].get(n, float('nan')):.2f}", file=sys.stderr)
    out["quaddtype_version"] = getattr(qd, "__version__", None) if qd else None
    return out


def measure(path, sizes):
    data = {"numpy_version": np.__version__, "sizes": list(sizes), "targets": {}}
    data.update(peers(sizes))
    for t in TARGETS:
        env = dict(os.environ, DUBLA_SIMD=t)
        env.pop("DUBLA_NUM_THREADS", None)
        res = subprocess.run([sys.executable, __file__, "--worker", ",".join(map(str, sizes))], env=env,
                             check=True, capture_output=True, text=True)
        sys.stderr.write(res.stderr)
        got = json.loads(res.stdout)
        if got["target"] != t:  # the processor lacks it: the dispatch fell back
            print(f"  {t}: not supported here (ran {got['target']}), left out", file=sys.stderr)
            continue
        data["targets"][t] = got
    with open(path, "w") as f:
        json.dump(data, f, indent=1)


def fmt(v):
    return "—" if v is None else (f"{v:.3g}" if v < 100 else f"{v:.0f}")


def report(path, docs):
    with open(path) as f:
        data = json.load(f)
    targets = list(data["targets"])
    sizes = [str(n) for n in data["sizes"]]
    scalar = data["targets"]["scalar"]["dubla"]
    all_t = max(data["targets"][t]["threads"] for t in targets)
    best_t = targets[-1]
    lines = [BEGIN, "", "## Array engine: targets and threads", "",
             f"Nanoseconds per element of the (N, 2) array functions, from one run of "
             f"`python bench/bench_engine.py` (NumPy {data['numpy_version']}, numpy-quaddtype "
             f"{data.get('quaddtype_version')} with its SLEEF backend). Each figure is the best of 4–7 repeats "
             f"of at least 20 ms; the machine ({all_t} CPUs) was shared with other jobs, so figures at the "
             f"larger N carry noise. `1T` is one thread, `{all_t}T` all threads; NumPy float64 works on the N "
             f"high parts (the floor: half the bytes and one binary64 operation), numpy-quaddtype on N "
             f"binary128 values. *scalar 1T* is the row loop of the scalar functions, one row at a time, "
             f"as before the engine. Every target gives the scalar functions' bits.", ""]
    for name in FUNCS:
        head = "| N | " + " | ".join(f"{t} 1T | {t} {all_t}T" for t in targets) + \
               " | NumPy f64 | quaddtype | best / scalar 1T | best / NumPy | quaddtype / best |"
        lines += [f"### {name}", "", head, "|" + "---|" * (head.count("|") - 1)]
        for n in sizes:
            cells = []
            for t in targets:
                e = data["targets"][t]["dubla"][name][n]
                cells += [fmt(e.get("1")), fmt(e.get(str(all_t)))]
            best = min(min(v for v in data["targets"][t]["dubla"][name][n].values()) for t in targets)
            npv = data["numpy"][name][n]
            qv = data["quaddtype"][name].get(n)
            lines.append(f"| {int(n):.0e} | " + " | ".join(cells) +
                         f" | {fmt(npv)} | {fmt(qv)} | {scalar[name][n]['1'] / best:.1f}× faster | "
                         f"{best / npv:.1f}× | {(qv / best) if qv else float('nan'):.1f}× |")
        lines.append("")
    lines.append(END)
    section = "\n".join(lines) + "\n"
    page = os.path.join(docs, "performance.md")
    text = open(page).read() if os.path.exists(page) else "# Performance\n"
    if BEGIN in text and END in text:
        text = text[:text.index(BEGIN)] + section + text[text.index(END) + len(END) + 1:]
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(page, "w") as f:
        f.write(text)
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:  # pragma: no cover
        return
    fig, axes = plt.subplots(2, 4, figsize=(16, 7), sharex=True)
    xs = [int(n) for n in sizes]
    for ax, name in zip(axes.flat, FUNCS):
        for t in targets:
            for th, style in (("1", "--"), (str(all_t), "-")):
                ax.plot(xs, [data["targets"][t]["dubla"][name][n].get(th) for n in sizes], style, marker="o",
                        label=f"{t} {th}T")
        ax.plot(xs, [data["numpy"][name][n] for n in sizes], "k:", marker="s", label="NumPy float64")
        if data["quaddtype"][name]:
            ax.plot(xs, [data["quaddtype"][name].get(n) for n in sizes], "r:", marker="^", label="quaddtype")
        ax.set_xscale("log"), ax.set_yscale("log"), ax.set_title(name), ax.grid(True, alpha=0.3)
    axes[0, 0].set_ylabel("ns per element"), axes[1, 0].set_ylabel("ns per element")
    axes[0, 0].legend(fontsize=7)
    fig.suptitle("dubla array functions per element: targets × threads, with NumPy float64 and numpy-quaddtype")
    fig.tight_layout()
    fig.savefig(os.path.join(docs, "performance_engine.png"), dpi=90)


def main(argv):
    if len(argv) >= 2 and argv[0] == "--worker":
        print(json.dumps(worker([int(s) for s in argv[1].split(",")])))
    elif len(argv) == 3 and argv[0] == "--report":
        report(argv[1], argv[2])
    elif len(argv) in (1, 3) and not argv[0].startswith("--"):
        sizes = SIZES
        if len(argv) == 3 and argv[1] == "--sizes":
            sizes = tuple(int(s) for s in argv[2].split(","))
        measure(argv[0], sizes)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
