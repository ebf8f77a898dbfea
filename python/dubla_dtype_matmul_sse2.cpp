// dubla_dtype_matmul_sse2.cpp - the Float128DType matmul kernel for sse2 (this
// file's own -m flags; see CMakeLists.txt), in namespace quadd::engine::sse2.
#include <stddef.h>
#include <string.h>

#include "dubla.h"
#include "dubla_dtype_matmul.hpp"
#include "vops_sse2.h"
#include "dd_vec.h"

namespace quadd {
namespace engine {
namespace sse2 {
#include "dubla_dtype_matmul.inc"
}  // namespace sse2
}  // namespace engine
}  // namespace quadd

void dubla_py::matmul::rows_sse2(const args &J, std::size_t begin, std::size_t end, double *acc) {
    quadd::engine::sse2::matmul_rows(J, begin, end, acc);
}
