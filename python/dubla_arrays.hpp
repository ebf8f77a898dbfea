// dubla_arrays.hpp - the row loops behind the module's (N, 2) array functions.
//
// An (N, 2) float64 array holds N double-double values, row i being value i:
// column 0 its high part, column 1 its low part.  A row is taken as the dubla
// with exactly those two parts (no renormalisation) and a result is stored as
// its two parts unchanged.
//
// There is one loop per arity.  It owns the shape checks (in their fixed order
// and with their fixed messages), the contiguity handling and the allocation of
// the result; the element operation is passed in and called once per row, in
// index order.  Inputs are never written.
#ifndef DUBLA_PYTHON_ARRAYS_HPP
#define DUBLA_PYTHON_ARRAYS_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "dubla.h"

namespace dubla_py {

namespace py = pybind11;

// Arguments are converted by NumPy with ensure-array and force-cast: anything
// NumPy can turn into float64 is accepted, a float64 array passes unchanged.
using rows_array = py::array_t<double, py::array::forcecast>;

namespace detail {

// True when `a` (already known to be (n, 2)) can be read as n consecutive,
// aligned pairs of doubles starting at its data pointer.  The stride of a
// dimension of extent 1 is never used, so it does not matter.
inline bool is_packed_rows(const rows_array &a, py::ssize_t n) {
    const py::ssize_t d = static_cast<py::ssize_t>(sizeof(double));
    if (a.strides(1) != d) return false;
    if (n > 1 && a.strides(0) != 2 * d) return false;
    return reinterpret_cast<std::uintptr_t>(a.data()) % alignof(double) == 0;
}

// `a` itself when it is already packed rows, otherwise a packed copy of its
// logical rows.  The copy walks the array through its own strides (which may
// be zero, negative or not a multiple of 8 bytes), element by element, so
// nothing outside the array's data is read.
inline rows_array packed_rows(const rows_array &a, py::ssize_t n) {
    if (is_packed_rows(a, n)) return a;
    rows_array copy({n, static_cast<py::ssize_t>(2)});
    const char *base = reinterpret_cast<const char *>(a.data());
    double *dst = copy.mutable_data();
    const py::ssize_t s0 = a.strides(0), s1 = a.strides(1);
    for (py::ssize_t i = 0; i < n; ++i) {
        std::memcpy(&dst[2 * i], base + i * s0, sizeof(double));
        std::memcpy(&dst[2 * i + 1], base + i * s0 + s1, sizeof(double));
    }
    return copy;
}

inline bool has_row_shape(const rows_array &a) { return a.ndim() == 2 && a.shape(1) == 2; }

}  // namespace detail

// Applies `op(dubla) -> dubla` to every row of `a`.
// Raises RuntimeError "Input must have shape (N, 2)" before allocating anything.
template <class Op>
rows_array map_rows(const rows_array &a, Op op) {
    if (!detail::has_row_shape(a)) throw std::runtime_error("Input must have shape (N, 2)");
    const py::ssize_t n = a.shape(0);
    const rows_array pa = detail::packed_rows(a, n);
    rows_array result({n, static_cast<py::ssize_t>(2)});
    const double *x = pa.data();
    double *r = result.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        const dubla s = op(dubla_from_hi_lo(x[2 * i], x[2 * i + 1]));
        dubla_extract(s, &r[2 * i], &r[2 * i + 1]);
    }
    return result;
}

// Applies `op(dubla, dubla) -> dubla` to every pair of rows (a_i first).
// Raises RuntimeError "Inputs must have shape (N, 2)" if either argument is not
// (N, 2) (a checked before b), then "Input shapes must match" if the row counts
// differ (no broadcasting); both before allocating anything.
template <class Op>
rows_array zip_rows(const rows_array &a, const rows_array &b, Op op) {
    if (!detail::has_row_shape(a) || !detail::has_row_shape(b))
        throw std::runtime_error("Inputs must have shape (N, 2)");
    if (a.shape(0) != b.shape(0)) throw std::runtime_error("Input shapes must match");
    const py::ssize_t n = a.shape(0);
    const rows_array pa = detail::packed_rows(a, n);
    const rows_array pb = detail::packed_rows(b, n);
    rows_array result({n, static_cast<py::ssize_t>(2)});
    const double *x = pa.data();
    const double *y = pb.data();
    double *r = result.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        const dubla s = op(dubla_from_hi_lo(x[2 * i], x[2 * i + 1]),
                           dubla_from_hi_lo(y[2 * i], y[2 * i + 1]));
        dubla_extract(s, &r[2 * i], &r[2 * i + 1]);
    }
    return result;
}

}  // namespace dubla_py

#endif  // DUBLA_PYTHON_ARRAYS_HPP
