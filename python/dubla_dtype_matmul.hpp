// dubla_dtype_matmul.hpp - the matmul kernel of Float128DType, written once
// over the engine's named vector operations (dubla_dtype_matmul.inc) and built
// per instruction set (dubla_dtype_matmul_<target>.cpp), plus the choice of
// kernel for the engine's target.  Each target's kernel is part of that
// target's self-check (dubla_engine_py.cpp): it must give rows_scalar's bytes.
//
// Output element (i, j) is acc = a[i,0]*b[0,j], then acc = acc + a[i,k]*b[k,j]
// for k = 1, 2, ... with the steps of dubla_mul and dubla_add: every lane of
// every target runs exactly those binary64 steps (the product error by one
// fused multiply-subtract where the engine has shown it to give the same
// bits), and a lane that leaves their common path (the splitting guard, tiny
// products under a fused operation, a non-finite result) is redone by
// dubla_mul and dubla_add themselves.  So every element has the bits of the
// scalar functions, for every target and thread count.
#ifndef DUBLA_PYTHON_DTYPE_MATMUL_HPP
#define DUBLA_PYTHON_DTYPE_MATMUL_HPP

#include <cstddef>

namespace dubla_py {
namespace matmul {

// One outer index of (m, n) @ (n, p) -> (m, p).
struct args {
    const char *a;      // a[i, k] at a + i * a_m + k * a_n (16-byte elements, any alignment)
    char *c;            // c[i, j] at c + i * o_m + j * o_p
    const double *bh;   // b packed: high parts of b[k, j] at bh[k * ld + j], zero past p
    const double *bl;   // low parts, the same way
    std::ptrdiff_t ld;  // a multiple of 8, at least p
    std::ptrdiff_t n, p;
    std::ptrdiff_t a_m, a_n, o_m, o_p;
};

// Output rows [begin, end); acc is scratch of 4 * ld doubles.
using rows_fn = void (*)(const args &, std::size_t begin, std::size_t end, double *acc);

void rows_scalar(const args &, std::size_t, std::size_t, double *);
void rows_sse2(const args &, std::size_t, std::size_t, double *);
void rows_avx2(const args &, std::size_t, std::size_t, double *);
void rows_avx512(const args &, std::size_t, std::size_t, double *);

// One output element's step with dubla_mul and dubla_add: (ch, cl) becomes
// a*b (first) or (ch, cl) + a*b.  Compiled for the baseline instruction set
// (dubla_dtype.cpp), so that even the NaNs it passes on are the scalar
// functions' own; the vector kernels call it for their rare lanes.
void step_scalar(double ah, double al, double bh, double bl, double *ch, double *cl, bool first);

}  // namespace matmul
}  // namespace dubla_py

#endif  // DUBLA_PYTHON_DTYPE_MATMUL_HPP
