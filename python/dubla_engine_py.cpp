// dubla_engine_py.cpp - simd_target, set_num_threads and get_num_threads.
#include "dubla_engine_py.hpp"

#include "engine.hpp"

namespace py = pybind11;

namespace dubla_py {

void register_engine(py::module_ &m) {
    m.def("simd_target", [] { return std::string(quadd::engine::target_name()); },
          "simd_target() -> str\n\n"
          "The vector instruction set the array functions run on: 'scalar', 'sse2',\n"
          "'avx2' or 'avx512'.  Chosen once, at the first array call: the best the\n"
          "processor supports up to AVX2, or the one named by the environment\n"
          "variable DUBLA_SIMD (a target the processor lacks gives the best\n"
          "available; AVX-512 is used only when named).\n"
          "Every target gives the same bits as the scalar functions.");
    m.def("set_num_threads", [](int n) {
              if (n < 1) throw py::value_error("number of threads must be at least 1");
              quadd::engine::set_num_threads(n);
          },
          py::arg("n"),
          "set_num_threads(n) -> None\n\n"
          "Sets how many threads the array functions use for large arrays (the\n"
          "calling thread counts as one; at most 1024).  Results are the same bits\n"
          "for any count.  Raises ValueError when n < 1.");
    m.def("get_num_threads", [] { return quadd::engine::get_num_threads(); },
          "get_num_threads() -> int\n\n"
          "How many threads the array functions use for large arrays: the value of\n"
          "set_num_threads, else the environment variable DUBLA_NUM_THREADS, else\n"
          "the number of CPUs available to the process.");
}

}  // namespace dubla_py
