"""examples/dask_rows.py: Dask blocks of (N, 2) rows give the bits of one direct
call, on the threaded scheduler and on worker processes of a LocalCluster."""
import importlib.util
import pathlib

import numpy as np
import pytest

pytest.importorskip("dask.array")
pytest.importorskip("distributed")

import dask  # noqa: E402
import dask.array as da  # noqa: E402

import dubla  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="module")
def dask_rows():
    spec = importlib.util.spec_from_file_location("dask_rows", ROOT / "examples" / "dask_rows.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def same_bits(a, b):
    if isinstance(a, dubla.Float128):
        a, b = dubla.rows_from_float128([a]), dubla.rows_from_float128([b])
    return np.array_equal(np.asarray(a).view(np.uint64), np.asarray(b).view(np.uint64))


N = 9000  # nine reduction blocks of 1024 rows, the last one short


def test_threaded_blocks_give_the_direct_bits(dask_rows):
    x = dask_rows.random_rows(N, 2048)
    y = dask_rows.random_rows(N, 2048, seed=2)
    x_np, y_np = x.compute(), y.compute()
    with dask.config.set(scheduler="threads"):
        assert same_bits(dask_rows.map_rows(dubla.exp_arrays, x).compute(), dubla.exp_arrays(x_np))
        assert same_bits(dask_rows.map_rows(dubla.atan2_arrays, x, y).compute(), dubla.atan2_arrays(x_np, y_np))
        # Chunks of a power of two times 1024 rows: the sum of one call.
        assert same_bits(dask_rows.sum_rows(x), dubla.sum_arrays(x_np))
        # Other chunks: the same blocks summed directly, folded the same way.
        odd = da.from_array(x_np, chunks=(700, 2))
        partials = [dubla.rows_from_float128([dubla.sum_arrays(x_np[i:i + 700])]) for i in range(0, N, 700)]
        assert same_bits(dask_rows.sum_rows(odd), dask_rows.fold_rows(np.vstack(partials)))


def test_no_dummy_call_and_split_columns_refused(dask_rows):
    calls = []

    def traced(block):
        calls.append(block.shape)
        return dubla.exp_arrays(block)

    x = da.from_array(np.zeros((10, 2)), chunks=(4, 2))
    assert dask_rows.map_rows(traced, x).compute(scheduler="sync").shape == (10, 2)
    assert sorted(calls) == [(2, 2), (4, 2), (4, 2)]
    with pytest.raises(ValueError, match=r"chunks split axis 1"):
        dask_rows.map_rows(dubla.exp_arrays, da.from_array(np.zeros((10, 2)), chunks=(5, 1)))
    assert dask_rows.fold_rows(np.empty((0, 2))) == dubla.Float128(0)


def test_local_cluster_processes_give_the_direct_bits(dask_rows):
    x = dask_rows.random_rows(N, 2048)
    x_np = x.compute(scheduler="threads")
    mapped, total = dask_rows.run_distributed(x, workers=2)
    assert same_bits(mapped, dubla.exp_arrays(x_np))
    assert same_bits(total, dubla.sum_arrays(x_np))
