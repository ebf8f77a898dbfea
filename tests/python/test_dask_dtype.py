"""dubla.dask and Dask arrays of Float128DType: ufuncs, map_blocks with the
rows functions, sums, means and matrix products with the bits of NumPy's
result on the whole array, on the threaded scheduler and on worker processes
(examples/dask_dtype.py runs the same at scale)."""
import numpy as np
import pytest

pytest.importorskip("dask.array")
pytest.importorskip("distributed")

import dask  # noqa: E402
import dask.array as da  # noqa: E402

import dubla  # noqa: E402
import dubla.dask  # noqa: E402

F = dubla.Float128DType()


def values(n, seed=3):
    rng = np.random.default_rng(seed)
    return (rng.standard_normal(n) * 10.0 ** rng.integers(-8, 8, n)).astype(F) / np.array(3, F)


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.shape == b.shape and a.dtype == b.dtype == F and \
        dubla.as_rows(a.reshape(-1)).tobytes() == dubla.as_rows(b.reshape(-1)).tobytes()


A = values(9000)  # eight full blocks of 1024 elements and a short one
M = values(40 * 56, seed=4).reshape(40, 56)
N = values(56 * 24, seed=5).reshape(56, 24)


@pytest.mark.parametrize("chunks", [1024, 2048, (3072, 1024, 4096, 808), 9000])
def test_sum_and_mean_have_numpys_bits(chunks):
    x = da.from_array(A, chunks=chunks)
    with dask.config.set(scheduler="threads"):
        assert same_bits(dubla.dask.sum(x).compute(), np.sum(A))
        assert same_bits(dubla.dask.mean(x).compute(), np.mean(A))
        assert same_bits(dubla.dask.sum(np.exp(x / np.array(1e8, F))).compute(), np.sum(np.exp(A / np.array(1e8, F))))


def test_axis_reductions_matmul_and_map_blocks():
    x = da.from_array(M, chunks=(16, 20))
    y = da.from_array(N, chunks=(30, 16))
    with dask.config.set(scheduler="threads"):
        for axis in (0, 1, -1, (0, 1)):
            for keepdims in (False, True):
                assert same_bits(dubla.dask.sum(x, axis=axis, keepdims=keepdims).compute(),
                                 np.sum(M, axis=axis, keepdims=keepdims))
                assert same_bits(dubla.dask.mean(x, axis=axis, keepdims=keepdims).compute(),
                                 np.mean(M, axis=axis, keepdims=keepdims))
        assert same_bits(dubla.dask.matmul(x, y).compute(), M @ N)
        # the rows functions over blocks, through the (..., 2) view
        small = da.from_array(A / np.array(1e8, F), chunks=2048)
        mapped = small.map_blocks(lambda b: dubla.as_float128_array(dubla.exp_arrays(dubla.as_rows(b))), dtype=F)
        assert same_bits(mapped.compute(), np.exp(A / np.array(1e8, F)))
        empty = da.from_array(np.empty(0, F), chunks=4)
        assert same_bits(dubla.dask.sum(empty).compute(), np.sum(np.empty(0, F)))


def test_errors():
    x = da.from_array(M, chunks=8)
    with pytest.raises(TypeError, match="Float128DType"):
        dubla.dask.sum(da.zeros(4))
    with pytest.raises(np.exceptions.AxisError):
        dubla.dask.sum(x, axis=2)
    with pytest.raises(ValueError, match="do not match"):
        dubla.dask.matmul(x, x)
    with pytest.raises(ValueError, match="2-d"):
        dubla.dask.matmul(x[0], x)


def test_local_cluster_processes_give_numpys_bits():
    from dask.distributed import Client, LocalCluster

    x = da.from_array(A, chunks=2048)
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0") as cluster, \
            Client(cluster) as client:
        total = client.compute(dubla.dask.sum(np.exp(x / np.array(1e8, F)))).result()
        product = client.compute(dubla.dask.matmul(da.from_array(M, chunks=16), da.from_array(N, chunks=16))).result()
    assert same_bits(total, np.sum(np.exp(A / np.array(1e8, F))))
    assert same_bits(product, M @ N)
