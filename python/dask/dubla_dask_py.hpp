// dubla_dask_py.hpp - the submodule dubla.dask: sums, means and matrix
// products of Dask arrays of Float128DType.  Its code is Python
// (python/dask/dubla_dask.py), compiled into the extension as text and run in
// a module of its own at import, so that `import dubla.dask` and the pickled
// references of dask.distributed find it wherever dubla is importable.  Dask
// itself is imported only when one of its functions is called.
#ifndef DUBLA_PYTHON_DASK_HPP
#define DUBLA_PYTHON_DASK_HPP

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include "dubla_dask_source.hpp"  // generated: const char dubla_dask_source[]

namespace dubla_py {

inline void register_dask(pybind11::module_ &m) {
    namespace py = pybind11;
    py::object module_type = py::module_::import("types").attr("ModuleType");
    py::module_ sub = py::reinterpret_steal<py::module_>(module_type("dubla.dask").release());
    py::dict ns = sub.attr("__dict__");
    ns["__builtins__"] = py::module_::import("builtins");
    ns["__file__"] = m.attr("__file__");
    // Seen by the submodule's `import dubla` while the import of dubla runs.
    py::module_::import("sys").attr("modules")["dubla.dask"] = sub;
    py::exec(dubla_dask_source, ns);
    m.attr("dask") = sub;
}

}  // namespace dubla_py

#endif  // DUBLA_PYTHON_DASK_HPP
