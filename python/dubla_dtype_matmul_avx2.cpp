// dubla_dtype_matmul_avx2.cpp - the Float128DType matmul kernel for avx2 (this
// file's own -m flags; see CMakeLists.txt), in namespace quadd::engine::avx2.
#include <stddef.h>
#include <string.h>

#include "dubla.h"
#include "dubla_dtype_matmul.hpp"
#include "vops_avx2.h"
#include "dd_vec.h"

namespace quadd {
namespace engine {
namespace avx2 {
#include "dubla_dtype_matmul.inc"
}  // namespace avx2
}  // namespace engine
}  // namespace quadd

void dubla_py::matmul::rows_avx2(const args &J, std::size_t begin, std::size_t end, double *acc) {
    quadd::engine::avx2::matmul_rows(J, begin, end, acc);
}
