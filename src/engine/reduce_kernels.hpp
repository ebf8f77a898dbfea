// reduce_kernels.hpp - the block kernels behind reduce.hpp, one table per
// instruction set (internal to the engine).
#ifndef DUBLA_ENGINE_REDUCE_KERNELS_HPP
#define DUBLA_ENGINE_REDUCE_KERNELS_HPP

#include <cstddef>

namespace quadd {
namespace engine {
namespace detail {

constexpr std::size_t kBlock = 1024;  // elements per block
constexpr std::size_t kLanes = 8;     // accumulators per block

struct pair2 {
    double hi, lo;
};

// Each reduces one block of count <= kBlock elements, packed: (hi, lo) rows
// as 2 * count doubles, binary64 vectors as count doubles.  Every table gives
// the same bits for every input.
struct reduce_kernels {
    pair2 (*sum_rows)(const double *x, std::size_t count);
    pair2 (*dot_rows)(const double *x, const double *y, std::size_t count);
    pair2 (*sum_float64)(const double *x, std::size_t count);
    pair2 (*dot_float64)(const double *x, const double *y, std::size_t count);
};

const reduce_kernels &reduce_kernels_baseline();  // reduce.cpp: SSE2, Dekker products
const reduce_kernels &reduce_kernels_avx2();      // reduce_avx2.cpp: AVX2, FMA products
const reduce_kernels &reduce_kernels_avx512();    // reduce_avx512.cpp: AVX-512, FMA products

}  // namespace detail
}  // namespace engine
}  // namespace quadd

#endif  // DUBLA_ENGINE_REDUCE_KERNELS_HPP
