"""Dask arrays of Float128DType: ufuncs, sums, means and matrix products.

Element-wise ufuncs and map_blocks work on a Dask array of Float128DType
directly.  Reductions and matrix products go through dubla.dask (Dask's own
x.sum() hands NumPy a dtype instance, which NumPy refuses for user dtypes);
with chunks of multiples of 1024 elements they give the bits of NumPy's result
on the whole array, on the threaded scheduler and on dask.distributed worker
processes alike.

Run:  python examples/dask_dtype.py [N]      (default N = 10**7 elements)
"""
import sys
import time

import numpy as np

import dask
import dask.array as da

import dubla
import dubla.dask

F = dubla.Float128DType()


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and dubla.as_rows(a.reshape(-1)).tobytes() == dubla.as_rows(b.reshape(-1)).tobytes()


def random_values(n, chunk, seed=1):
    """A lazy Dask array of n Float128DType values in [-10, 10), made where the
    blocks are computed (no data travels with the graph)."""
    rng = da.random.default_rng(seed)
    return rng.uniform(-10.0, 10.0, size=n, chunks=chunk).astype(F) / np.array(3, dtype=F)


def best_of(runs, fn):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - t0)
    return min(times), result


def main(n=10**7):
    chunk = 1024 * 256
    # Made once and kept in memory, so that the timings below compare the
    # computation alone.
    lazy = random_values(n, chunk)
    x = lazy.persist(scheduler="threads")
    a = x.compute(scheduler="threads")
    print(f"dubla {dubla.simd_target()} over Dask {dask.__version__}: {n} Float128DType values in chunks of {chunk}")

    # np.exp(x).sum(): one direct call on one thread against Dask's threads.
    threads = dubla.get_num_threads()
    dubla.set_num_threads(1)
    t_direct, direct = best_of(2, lambda: np.sum(np.exp(a)))
    dubla.set_num_threads(threads)
    with dask.config.set(scheduler="threads"):
        t_dask, total = best_of(2, lambda: dubla.dask.sum(np.exp(x)).compute())
    print(f"np.exp(x).sum(): direct on one thread {t_direct:.3f} s, Dask threads {t_dask:.3f} s "
          f"({t_direct / t_dask:.2f}x); same bits: {same_bits(total, direct)}")

    with dask.config.set(scheduler="threads"):
        mean = dubla.dask.mean(x).compute()
        m = x[:512 * 512].reshape(512, 512).rechunk(128)
        product = dubla.dask.matmul(m, m).compute()
    mm = a[:512 * 512].reshape(512, 512)
    print(f"mean {mean}: same bits as np.mean: {same_bits(mean, np.mean(a))}")
    print(f"matmul 512 in 128-blocks: same bits as a @ a: {same_bits(product, mm @ mm)}")

    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0") as cluster, \
            Client(cluster) as client:
        remote = client.compute(dubla.dask.sum(np.exp(lazy))).result()  # blocks made on the workers
    print(f"LocalCluster, 2 worker processes: np.exp(x).sum() same bits: {same_bits(remote, direct)}")


if __name__ == "__main__":
    main(int(float(sys.argv[1])) if len(sys.argv) > 1 else 10**7)
