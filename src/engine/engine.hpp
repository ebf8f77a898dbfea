// engine.hpp - the array engine's loop interface (internal, C++ linkage only).
//
// TEMPORARY COPY: this header is the agreed interface of the array engine,
// which lands separately.  Until it does, engine_shim.cpp implements it
// serially; when the engine is merged this file is replaced by the real one
// and the shim is deleted.
#ifndef DUBLA_ENGINE_ENGINE_HPP
#define DUBLA_ENGINE_ENGINE_HPP

#include <cstddef>

namespace quadd {
namespace engine {

enum class unary_op : int { neg, abs, sqrt, exp, log, sin, cos, tan, atan, asin, acos,
                            sinh, cosh, tanh, floor, ceil, trunc, round, count_ };
enum class binary_op : int { add, sub, mul, div, pow, fmod, atan2, count_ };

// n elements. An element is a (hi, lo) pair of doubles at byte offsets 0 and 8
// from its address (any alignment). Consecutive elements are `s*` bytes apart
// (any value, 0 and negative included). Results are bit-identical to the
// scalar dubla_* function of each element, for any target and thread count.
// Output may not overlap input except exactly (r == a, same stride).
// The caller must not hold the Python GIL if it wants parallelism.
void unary(unary_op op, std::size_t n, const char *a, std::ptrdiff_t sa, char *r, std::ptrdiff_t sr);
void binary(binary_op op, std::size_t n, const char *a, std::ptrdiff_t sa,
            const char *b, std::ptrdiff_t sb, char *r, std::ptrdiff_t sr);

// Thread pool: fixed chunking, so results never depend on the thread count.
int get_num_threads();
void set_num_threads(int n);
// Runs fn(ctx, begin, end) over [0, n) split into consecutive chunks of
// `chunk` items (the last may be shorter); chunks may run on any thread in any
// order; returns when all are done.
void parallel_chunks(std::size_t n, std::size_t chunk,
                     void (*fn)(void *ctx, std::size_t begin, std::size_t end), void *ctx);

const char *target_name();

}  // namespace engine
}  // namespace quadd

#endif  // DUBLA_ENGINE_ENGINE_HPP
