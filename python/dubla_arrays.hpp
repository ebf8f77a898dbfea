// dubla_arrays.hpp - the row loops behind the module's (N, 2) array functions.
//
// An (N, 2) float64 array holds N double-double values, row i being value i:
// column 0 its high part, column 1 its low part.  A row is taken as the dubla
// with exactly those two parts (no renormalisation) and a result is stored as
// its two parts unchanged.
//
// There is one loop per arity.  It owns the shape checks (in their fixed order
// and with their fixed messages), the contiguity handling and the allocation of
// the result; then it releases the GIL and hands the rows to the array engine
// (src/engine), which gives every row the bits of the scalar function on any
// vector target and thread count.  Inputs are never written.
//
// Threads: another Python thread may run while the rows are computed.  If it
// writes to an input array during the call, the rows it touches get
// unspecified values (each row is read once, at some moment of the call), but
// nothing is read outside the arrays and nothing crashes: the call keeps its
// arguments alive, and NumPy refuses to resize an array that has other
// references.
#ifndef DUBLA_PYTHON_ARRAYS_HPP
#define DUBLA_PYTHON_ARRAYS_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "dubla.h"
#include "engine.hpp"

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

// Runs f() without the GIL and returns what it returns.  Every function of
// the module that releases the GIL itself does it through here (the dtype's
// loops are run without it by NumPy).  Deliberately not the RAII
// py::gil_scoped_release: a daemon thread that takes the GIL back while the
// interpreter shuts down is ended by pthread_exit, whose unwinding must not
// start inside a destructor (destructors are noexcept: std::terminate, exit
// status 134).  An exception from f() takes the GIL back before it goes on
// to the binding layer.
template <class F>
auto without_gil(F f) -> decltype(f()) {
    PyThreadState *state = PyEval_SaveThread();
    // Only f() is inside the try: the normal PyEval_RestoreThread below may
    // end the thread, and that unwinding must not meet the handler.
    auto guarded = [&]() -> decltype(f()) {
        try {
            return f();
        } catch (...) {
            PyEval_RestoreThread(state);
            throw;
        }
    };
    if constexpr (std::is_void_v<decltype(f())>) {
        guarded();
        PyEval_RestoreThread(state);
    } else {
        auto result = guarded();
        PyEval_RestoreThread(state);
        return result;
    }
}

// The rows of `a` (already known to be (n, 2)) as the engine reads them: a
// pointer to row 0 and the byte step between rows.  Rows whose two parts are
// 8 bytes apart are read in place through their own stride (any value, any
// alignment); anything else is first packed into a copy that `keep` holds.
inline const char *engine_rows(const rows_array &a, py::ssize_t n, py::object &keep, std::ptrdiff_t &step) {
    step = 16;
    if (n == 0) return nullptr;
    if (a.strides(1) == static_cast<py::ssize_t>(sizeof(double))) {
        if (n > 1) step = a.strides(0);
        return reinterpret_cast<const char *>(a.data());
    }
    rows_array copy = packed_rows(a, n);
    const char *p = reinterpret_cast<const char *>(copy.data());
    keep = std::move(copy);
    return p;
}

}  // namespace detail

// Applies the engine's unary operation to every row of `a`.
// Raises RuntimeError "Input must have shape (N, 2)" before allocating anything.
// The rows are computed without the GIL (on the engine's worker threads when
// there are many); each row gets the bits of the scalar function.
inline rows_array map_rows(const rows_array &a, quadd::engine::unary_op op) {
    if (!detail::has_row_shape(a)) throw std::runtime_error("Input must have shape (N, 2)");
    const py::ssize_t n = a.shape(0);
    py::object keep_a;
    std::ptrdiff_t sa;
    const char *x = detail::engine_rows(a, n, keep_a, sa);
    rows_array result({n, static_cast<py::ssize_t>(2)});
    char *r = reinterpret_cast<char *>(result.mutable_data());
    detail::without_gil([&] { quadd::engine::unary(op, static_cast<std::size_t>(n), x, sa, r, 16); });
    return result;
}

// Applies the engine's binary operation to every pair of rows (a_i first).
// Raises RuntimeError "Inputs must have shape (N, 2)" if either argument is not
// (N, 2) (a checked before b), then "Input shapes must match" if the row counts
// differ (no broadcasting); both before allocating anything.  As map_rows, the
// rows are computed without the GIL.
inline rows_array zip_rows(const rows_array &a, const rows_array &b, quadd::engine::binary_op op) {
    if (!detail::has_row_shape(a) || !detail::has_row_shape(b))
        throw std::runtime_error("Inputs must have shape (N, 2)");
    if (a.shape(0) != b.shape(0)) throw std::runtime_error("Input shapes must match");
    const py::ssize_t n = a.shape(0);
    py::object keep_a, keep_b;
    std::ptrdiff_t sa, sb;
    const char *x = detail::engine_rows(a, n, keep_a, sa);
    const char *y = detail::engine_rows(b, n, keep_b, sb);
    rows_array result({n, static_cast<py::ssize_t>(2)});
    char *r = reinterpret_cast<char *>(result.mutable_data());
    detail::without_gil([&] { quadd::engine::binary(op, static_cast<std::size_t>(n), x, sa, y, sb, r, 16); });
    return result;
}

}  // namespace dubla_py

#endif  // DUBLA_PYTHON_ARRAYS_HPP
