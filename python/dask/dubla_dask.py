"""dubla.dask: sums, means and matrix products of Dask arrays of Float128DType.

Element-wise ufuncs (np.exp(x), x + y, ...) and map_blocks already work on a
Dask array of Float128DType as they do on float64.  Dask's own x.sum(),
x.mean() and x @ y do not: they pass the result dtype to NumPy's ufuncs as an
instance (np.add.reduce(block, dtype=Float128DType())), which NumPy 2 refuses
for every user dtype ("Pass the DType class instead").  The functions here plan
the same kind of graph without that argument, and keep the bits of NumPy's own
result on the whole array:

- sum(x) and mean(x) over all elements: each chunk is cut into the blocks of
  1024 elements that np.sum's deterministic blocked sum uses (the same
  np.add.reduce, one block at a time), and the block sums of all chunks are
  folded pairwise, neighbours first, as np.sum folds them.  With chunks whose
  lengths are multiples of 1024 elements (the last may be shorter) the result
  has the bits of np.sum(x.compute()) and np.mean(x.compute()); with other
  chunks it is a deterministic double-double sum of the same accuracy.  An
  array of several dimensions is rechunked along its first axis so that its
  C-order elements fall into whole blocks, and then has NumPy's bits too.
- sum(x, axis=...) over some axes: the reduced axes are put in one chunk and
  each block is reduced by np.sum, so every element has NumPy's bits.
- matmul(x, y): the contraction axis is put in one chunk, so every output
  element is the index-order sum of np.matmul, bit for bit.

Results are lazy Dask arrays (0-d for a full sum); compute() them on any
scheduler, dask.distributed workers included (only Float128DType blocks of
16-byte elements travel).
"""
import numpy as _np

import dubla as _dubla

__all__ = ["sum", "mean", "matmul"]

_BLOCK = 1024  # elements per block of np.sum's blocked sum
_F = _dubla.Float128DType()


def _da():
    import dask.array

    return dask.array


def _as_dask(x):
    da = _da()
    x = da.asarray(x)
    if x.dtype != _F:
        raise TypeError("dubla.dask: expected a Dask array of Float128DType, got dtype %r" % (x.dtype,))
    return x


def _block_sums(chunk):
    """The sums of the consecutive 1024-element blocks of a 1-d chunk."""
    chunk = _np.ascontiguousarray(chunk)
    full = chunk.size - chunk.size % _BLOCK
    # np.sum along the last axis of C-ordered data hands each row to one loop
    # call, which sums it with the blocked sum: one block per row.
    sums = [_np.sum(chunk[:full].reshape(-1, _BLOCK), axis=1)]
    if full < chunk.size:
        sums.append(_np.sum(chunk[full:], keepdims=True))
    return _np.concatenate(sums)


def _fold(partials):
    """Block sums folded pairwise in double-double, neighbours first, an odd
    last one carried up a level: np.sum's fold.  A 0-d array; +0 when empty."""
    rows = _dubla.as_rows(_np.ascontiguousarray(partials, dtype=_F).reshape(-1))
    if len(rows) == 0:
        return _np.zeros((), _F)
    while len(rows) > 1:
        half = len(rows) // 2
        rows = _np.concatenate([_dubla.add_arrays(rows[0:2 * half:2], rows[1:2 * half:2]), rows[2 * half:]])
    return _dubla.as_float128_array(_np.ascontiguousarray(rows[0]))


def _flat_in_blocks(x):
    """x in C order as a 1-d Dask array whose chunks (all but the last) are
    multiples of 1024 elements: the later axes in one chunk, the first axis in
    chunks of a multiple of the rows that fill whole blocks."""
    if x.ndim == 1:
        return x
    import math

    inner = math.prod(x.shape[1:])
    if inner == 0 or x.shape[0] == 0:
        return x.reshape(-1)
    rows = _BLOCK // math.gcd(inner, _BLOCK)  # rows per whole number of blocks
    target = max(rows, (max(x.chunks[0]) + rows - 1) // rows * rows)
    x = x.rechunk({0: target, **{a: -1 for a in range(1, x.ndim)}})
    return x.reshape(-1)


def _full_sum(x):
    da = _da()
    flat = _flat_in_blocks(x)
    sizes = tuple(-(-c // _BLOCK) for c in flat.chunks[0])
    partials = flat.map_blocks(_block_sums, chunks=(sizes,), dtype=_F, meta=_np.empty(0, _F))
    return partials.rechunk(-1).map_blocks(_fold, drop_axis=0, dtype=_F, meta=_np.empty((), _F)) \
        if flat.size else da.from_array(_np.zeros((), _F))


def _np_sum(block, axis, keepdims):
    return _np.sum(block, axis=axis, keepdims=keepdims)


def _axes(axis, ndim):
    if axis is None:
        return tuple(range(ndim))
    axes = (axis,) if isinstance(axis, int) else tuple(axis)
    out = []
    for a in axes:
        if not -ndim <= a < ndim:
            raise _np.exceptions.AxisError(a, ndim)
        out.append(a % ndim)
    if len(set(out)) != len(out):
        raise ValueError("duplicate value in 'axis'")
    return tuple(sorted(out))


def sum(x, axis=None, keepdims=False):
    """Sum of the elements of a Dask array of Float128DType (over all elements,
    or over the given axes); a lazy Dask array.  Over all elements with chunks
    of multiples of 1024 elements: the bits of np.sum on the whole array."""
    da = _da()
    x = _as_dask(x)
    axes = _axes(axis, x.ndim)
    if len(axes) == x.ndim:
        total = _full_sum(x)
        return total.reshape((1,) * x.ndim) if keepdims else total
    # The reduced axes in one chunk: each block is reduced by NumPy along them
    # as the whole array would be, element by element in index order.
    x = x.rechunk({a: -1 for a in axes})
    ndim = x.ndim if keepdims else x.ndim - len(axes)
    if keepdims:
        chunks = tuple((1,) if a in axes else c for a, c in enumerate(x.chunks))
        return x.map_blocks(_np_sum, axes, True, chunks=chunks, dtype=_F, meta=_np.empty((0,) * ndim, _F))
    return x.map_blocks(_np_sum, axes, False, drop_axis=axes, dtype=_F, meta=_np.empty((0,) * ndim, _F))


def _divide(total, count):
    return _np.asarray(total) / _np.array(count, dtype=_F)


def mean(x, axis=None, keepdims=False):
    """Mean of the elements of a Dask array of Float128DType: sum(x, axis) divided
    by the element count in double-double, as np.mean divides its sum."""
    x = _as_dask(x)
    axes = _axes(axis, x.ndim)
    count = 1
    for a in axes:
        count *= x.shape[a]
    total = sum(x, axis=axis, keepdims=keepdims)
    return total.map_blocks(_divide, count, dtype=_F, meta=_np.empty((0,) * total.ndim, _F))


def matmul(x, y):
    """x @ y of 2-d Dask arrays of Float128DType: the contraction axis in one
    chunk, so each element is np.matmul's index-order sum, bit for bit."""
    da = _da()
    x, y = _as_dask(x), _as_dask(y)
    if x.ndim != 2 or y.ndim != 2:
        raise ValueError("dubla.dask.matmul: both operands must be 2-d, got %d-d and %d-d" % (x.ndim, y.ndim))
    if x.shape[1] != y.shape[0]:
        raise ValueError("dubla.dask.matmul: shapes %r and %r do not match (%d != %d)"
                         % (x.shape, y.shape, x.shape[1], y.shape[0]))
    x = x.rechunk({1: -1})
    y = y.rechunk({0: -1})
    return da.blockwise(_np.matmul, "ij", x, "ik", y, "kj", dtype=_F, concatenate=True,
                        meta=_np.empty((0, 0), _F))
