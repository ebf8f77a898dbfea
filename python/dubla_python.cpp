// dubla_python.cpp - the extension module `dubla`.
//
// Registration only, in a fixed order: the docstring, Float128, Complex128,
// the module-level functions, the implicit conversion into Complex128, the
// constants, the array functions.  Every binding unwraps, calls the C++ value
// classes or the lower layer, and wraps; there is no arithmetic here.
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>

#include "float128.hpp"

namespace py = pybind11;
using quadd::float128;

PYBIND11_MODULE(dubla, m) {
    m.doc() = "dubla: 128-bit double-double arithmetic module";

    // ---- Float128 ---------------------------------------------------------
    py::class_<float128>(m, "Float128")
        .def(py::init<>())
        .def(py::init<double>())
        // @@FLOAT128_TEXT@@
        .def(py::self + py::self)
        .def(py::self - py::self)
        .def(py::self * py::self)
        .def(py::self / py::self)
        .def(py::self += py::self)
        .def(py::self -= py::self)
        .def(py::self *= py::self)
        .def(py::self /= py::self)
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def(py::self < py::self)
        .def(py::self <= py::self)
        .def(py::self > py::self)
        .def(py::self >= py::self)
        .def(-py::self);

    // ---- Complex128 -------------------------------------------------------
    // @@COMPLEX128@@

    // ---- module-level functions -------------------------------------------
    // @@FUNCTIONS@@

    // ---- implicit conversion into Complex128 ------------------------------
    // @@IMPLICIT@@

    // ---- constants --------------------------------------------------------
    // @@CONSTANTS@@

    // ---- array functions --------------------------------------------------
    // @@ARRAYS@@
}
