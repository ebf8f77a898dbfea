"""Scaling dubla's (N, 2) array functions with Dask.

Every dubla array function treats its rows independently, so a Dask array of
shape (N, 2) chunked along axis 0 only can be mapped block by block and gives,
bit for bit, what one call on the whole array gives.  The functions release the
interpreter lock, so Dask's threaded scheduler runs blocks on all cores; the
same graph runs unchanged on dask.distributed workers in other processes or on
other machines.

Sums: each block is reduced with sum_arrays into one (1, 2) row (plain float64
rows travel between processes as any NumPy array does), and the partial rows
are folded pairwise in double-double, neighbours first, as sum_arrays folds its
own blocks of 1024 rows.  So with chunks whose length is a power of two times
1024 rows (the last may be shorter), the Dask sum has the bits of one
sum_arrays call over the whole array; with any other chunking it is a
deterministic double-double sum of the same accuracy.

Run:  python examples/dask_rows.py [N]      (default N = 10**7 rows)
"""
import sys
import time

import numpy as np

import dask
import dask.array as da

import dubla

ROWS_META = np.empty((0, 2), dtype=np.float64)


def check_rows(x):
    """x as a Dask array of (N, 2) rows chunked along axis 0 only."""
    x = da.asarray(x)
    if x.ndim != 2 or x.shape[1] != 2:
        raise ValueError(f"dubla rows must have shape (N, 2), got {x.shape}")
    if len(x.chunks[1]) != 1:
        raise ValueError(
            f"chunks split axis 1 {x.chunks[1]}: the high and low part of a value must stay "
            "in one chunk; rechunk with x.rechunk({1: 2})")
    return x.astype(np.float64)


def map_rows(fn, *arrays):
    """fn (a dubla (N, 2) -> (N, 2) function) applied block by block.  dtype and
    meta are given, so Dask never calls fn on a dummy block to infer them."""
    arrays = [check_rows(a) for a in arrays]
    if any(a.chunks[0] != arrays[0].chunks[0] for a in arrays[1:]):
        raise ValueError("all arguments need the same chunks along axis 0")
    return da.map_blocks(fn, *arrays, dtype=np.float64, meta=ROWS_META)


def _block_sum(block):
    return dubla.rows_from_float128([dubla.sum_arrays(block)])


def partial_sums(x):
    """One (1, 2) row per block: the block's sum_arrays."""
    x = check_rows(x)
    return da.map_blocks(_block_sum, x, chunks=((1,) * x.numblocks[0], (2,)),
                         dtype=np.float64, meta=ROWS_META)


def fold_rows(partials):
    """The partial rows folded pairwise in double-double (dubla_add), neighbours
    first, an odd last row carried up a level.  Empty input gives Float128(0)."""
    p = np.asarray(partials, dtype=np.float64).reshape(-1, 2)
    if len(p) == 0:
        return dubla.Float128(0)
    while len(p) > 1:
        half = len(p) // 2
        p = np.vstack([dubla.add_arrays(p[0:2 * half:2], p[1:2 * half:2]), p[2 * half:]])
    return dubla.rows_to_float128(p)[0]


def sum_rows(x, **compute_options):
    """The double-double sum of the rows of x, computed block by block."""
    return fold_rows(partial_sums(x).compute(**compute_options))


def random_rows(n, chunk, seed=1):
    """A lazy (n, 2) Dask array of rows made where the blocks are computed (no
    data travels with the graph): high parts in [-10, 10), small low parts."""
    rng = da.random.default_rng(seed)
    hi = rng.uniform(-10.0, 10.0, size=n, chunks=chunk)
    lo = rng.uniform(-1.0, 1.0, size=n, chunks=chunk) * 2.0**-60
    # Stacking puts each column in its own chunk along axis 1; join them.
    return da.stack([hi, lo], axis=1).rechunk({1: 2})


def _best_of(runs, fn):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - t0)
    return min(times), result


def same_bits(a, b):
    if isinstance(a, dubla.Float128):
        a, b = dubla.rows_from_float128([a]), dubla.rows_from_float128([b])
    return np.array_equal(np.asarray(a).view(np.uint64), np.asarray(b).view(np.uint64))


def run_threaded(x, x_np):
    """exp_arrays and the sum on Dask's threaded scheduler, against one call."""
    t_direct, direct = _best_of(2, lambda: dubla.exp_arrays(x_np))
    with dask.config.set(scheduler="threads"):
        t_dask, mapped = _best_of(2, lambda: map_rows(dubla.exp_arrays, x).compute())
        total = sum_rows(x)
    print(f"exp_arrays over {len(x_np)} rows: one call {t_direct:.3f} s, Dask threads {t_dask:.3f} s "
          f"({t_direct / t_dask:.2f}x); same bits: {same_bits(mapped, direct)}")
    print(f"sum of the rows: Dask {total}, sum_arrays {dubla.sum_arrays(x_np)}, "
          f"same bits: {same_bits(total, dubla.sum_arrays(x_np))}")


def run_distributed(x, workers=2):
    """exp_arrays of x and the sum of its rows on a LocalCluster of worker
    processes.  Only float64 arrays cross the processes."""
    from dask.distributed import Client, LocalCluster

    if __name__ != "__main__" and __name__ in sys.modules:
        # Imported as a module, which the workers may not find by name: ship
        # this module's functions by value.
        import cloudpickle
        cloudpickle.register_pickle_by_value(sys.modules[__name__])
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=":0") as cluster, Client(cluster) as client:
        mapped = client.compute(map_rows(dubla.exp_arrays, x)).result()
        total = fold_rows(client.compute(partial_sums(x)).result())
    return mapped, total


def main(n=10**7):
    chunk = 1024 * 2**8  # 262144 rows: a power of two times 1024
    x = random_rows(n, chunk)
    x_np = x.compute(scheduler="threads")
    print(f"dubla over Dask {dask.__version__}: {n} rows in chunks of {chunk}")
    run_threaded(x, x_np)
    mapped, total = run_distributed(x)
    print(f"LocalCluster, 2 worker processes: exp_arrays same bits: "
          f"{same_bits(mapped, dubla.exp_arrays(x_np))}; sum same bits: {same_bits(total, dubla.sum_arrays(x_np))}")
    try:
        check_rows(da.from_array(x_np[:10], chunks=(5, 1)))
    except ValueError as err:
        print(f"chunks (5, 1) refused: {err}")


if __name__ == "__main__":
    main(int(float(sys.argv[1])) if len(sys.argv) > 1 else 10**7)
