// dubla_dtype_matmul_avx512.cpp - the Float128DType matmul kernel for avx512 (this
// file's own -m flags; see CMakeLists.txt), in namespace quadd::engine::avx512.
#include <stddef.h>
#include <string.h>

#include "dubla.h"
#include "dubla_dtype_matmul.hpp"
#include "vops_avx512.h"
#include "dd_vec.h"

namespace quadd {
namespace engine {
namespace avx512 {
#include "dubla_dtype_matmul.inc"
}  // namespace avx512
}  // namespace engine
}  // namespace quadd

void dubla_py::matmul::rows_avx512(const args &J, std::size_t begin, std::size_t end, double *acc) {
    quadd::engine::avx512::matmul_rows(J, begin, end, acc);
}
