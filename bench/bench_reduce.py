"""Timings of the reductions and of Dask scale-out, against their goals.

* sum_arrays and dot_arrays: ns per element at N = 10^6 with all threads
  (goal: at most 3 ns).
* sum_float64 and dot_float64 against numpy.sum and numpy.dot at N = 10^6
  (goal for dot_float64: at most 3x numpy.dot).
* exp_arrays over 10^7 rows: Dask's threaded scheduler (one worker thread per
  core, dubla itself on one thread inside each block) against one direct call
  on one thread (goal: at least 1.7x on 2 cores).

Each figure is the best of several runs, with the process CPU time beside it
(the machine may be shared).  numpy.dot uses the BLAS's own threads; run with
OPENBLAS_NUM_THREADS=1 for its one-thread figure.
Run: python bench/bench_reduce.py [out.json] [--rows N]   (needs dask[array]);
bench/run.sh runs it and bench/report.py puts it on the performance page.
"""
import json
import os
import sys
import time

import numpy as np

import dubla


CPU = {}


def best(fn, runs=7, name=None):
    """Best wall time of several runs; the process CPU time of the same runs'
    best goes to CPU[name] (on a shared machine the wall time of a run can be
    several times its CPU time)."""
    times, cpu = [], []
    for _ in range(runs):
        t0, c0 = time.perf_counter(), time.process_time()
        fn()
        times.append(time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    if name:
        CPU[name] = min(cpu)
    return min(times)


def threads(n):
    """Sets dubla's thread count where the module has a worker pool."""
    if hasattr(dubla, "set_num_threads"):
        dubla.set_num_threads(n)


def main(out_path=None, rows=10**7):
    cores = os.cpu_count() or 1
    all_threads = dubla.get_num_threads() if hasattr(dubla, "get_num_threads") else 1
    n = 10**6
    rng = np.random.default_rng(0)
    a = np.stack([rng.normal(size=n), rng.normal(size=n) * 2.0**-60], axis=1)
    b = np.stack([rng.normal(size=n), rng.normal(size=n) * 2.0**-60], axis=1)
    x, y = rng.normal(size=n), rng.normal(size=n)
    res = {"cores": cores, "dubla_threads": all_threads, "loadavg": os.getloadavg()[0],
           "simd": getattr(dubla, "simd_target", lambda: "n/a")()}
    threads(all_threads)
    for name, fn in [("sum_arrays", lambda: dubla.sum_arrays(a)), ("dot_arrays", lambda: dubla.dot_arrays(a, b)),
                     ("sum_float64", lambda: dubla.sum_float64(x)), ("dot_float64", lambda: dubla.dot_float64(x, y)),
                     ("numpy.sum", lambda: np.sum(x)), ("numpy.dot", lambda: np.dot(x, y))]:
        res[name + " ns/element"] = best(fn, 15, name) / n * 1e9
        res[name + " CPU ns/element"] = CPU[name] / n * 1e9
    threads(1)
    for name, fn in [("sum_arrays", lambda: dubla.sum_arrays(a)), ("dot_arrays", lambda: dubla.dot_arrays(a, b)),
                     ("dot_float64", lambda: dubla.dot_float64(x, y))]:
        res[name + " ns/element, 1 thread"] = best(fn, 15) / n * 1e9
    res["dot_float64 / numpy.dot"] = res["dot_float64 ns/element"] / res["numpy.dot ns/element"]
    res["sum_float64 / numpy.sum"] = res["sum_float64 ns/element"] / res["numpy.sum ns/element"]

    try:
        import dask
        import dask.array as da
    except ImportError:
        dask = None
    if dask is not None:
        z = np.stack([rng.uniform(-10.0, 10.0, rows), rng.uniform(-1.0, 1.0, rows) * 2.0**-60], axis=1)
        chunk = 1 << 18
        zd = da.from_array(z, chunks=(chunk, 2))
        threads(1)
        direct = best(lambda: dubla.exp_arrays(z), 3, "direct")
        with dask.config.set(scheduler="threads", num_workers=cores):
            mapped = best(lambda: da.map_blocks(dubla.exp_arrays, zd, dtype=np.float64,
                                                meta=np.empty((0, 2))).compute(), 3, "dask")
        threads(all_threads)
        res.update({"exp_arrays rows": rows, "exp_arrays one call, 1 thread s": direct,
                    "exp_arrays Dask threads s": mapped, "Dask threaded speed-up": direct / mapped,
                    "exp_arrays one call CPU s": CPU["direct"], "exp_arrays Dask CPU s": CPU["dask"]})

    for k, v in res.items():
        print(f"{k:<40} {v:.3f}" if isinstance(v, float) else f"{k:<40} {v}")
    if out_path:
        with open(out_path, "w") as f:
            json.dump(res, f, indent=1)


if __name__ == "__main__":
    args = sys.argv[1:]
    rows = 10**7
    if "--rows" in args:
        i = args.index("--rows")
        rows = int(float(args[i + 1]))
        del args[i:i + 2]
    main(args[0] if args else None, rows)
