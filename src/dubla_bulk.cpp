// dubla_bulk.cpp - the bulk functions of dubla_bulk.hpp: each one call into
// the array engine with 16-byte elements.
#include "dubla_bulk.hpp"

#include "engine.hpp"

namespace quadd {
namespace bulk {

namespace {

static_assert(sizeof(float128) == 16, "a float128 is one (hi, lo) row");

template <class T>
const char *in(const T *p) { return reinterpret_cast<const char *>(p); }
template <class T>
char *out(T *p) { return reinterpret_cast<char *>(p); }

}  // namespace

#define DUBLA_BULK_UNARY_(name)                                                                   \
    void name(const float128 *a, float128 *r, std::size_t n) {                                    \
        engine::unary(engine::unary_op::name, n, in(a), 16, out(r), 16);                          \
    }                                                                                             \
    void name(const double *a, double *r, std::size_t n) {                                        \
        engine::unary(engine::unary_op::name, n, in(a), 16, out(r), 16);                          \
    }
#define DUBLA_BULK_BINARY_(name)                                                                  \
    void name(const float128 *a, const float128 *b, float128 *r, std::size_t n) {                 \
        engine::binary(engine::binary_op::name, n, in(a), 16, in(b), 16, out(r), 16);             \
    }                                                                                             \
    void name(const double *a, const double *b, double *r, std::size_t n) {                       \
        engine::binary(engine::binary_op::name, n, in(a), 16, in(b), 16, out(r), 16);             \
    }

DUBLA_BULK_BINARY_(add)
DUBLA_BULK_BINARY_(sub)
DUBLA_BULK_BINARY_(mul)
DUBLA_BULK_BINARY_(div)
DUBLA_BULK_BINARY_(pow)
DUBLA_BULK_BINARY_(fmod)
DUBLA_BULK_BINARY_(atan2)
DUBLA_BULK_UNARY_(neg)
DUBLA_BULK_UNARY_(abs)
DUBLA_BULK_UNARY_(sqrt)
DUBLA_BULK_UNARY_(exp)
DUBLA_BULK_UNARY_(log)
DUBLA_BULK_UNARY_(sin)
DUBLA_BULK_UNARY_(cos)
DUBLA_BULK_UNARY_(tan)
DUBLA_BULK_UNARY_(atan)
DUBLA_BULK_UNARY_(asin)
DUBLA_BULK_UNARY_(acos)
DUBLA_BULK_UNARY_(sinh)
DUBLA_BULK_UNARY_(cosh)
DUBLA_BULK_UNARY_(tanh)
DUBLA_BULK_UNARY_(floor)
DUBLA_BULK_UNARY_(ceil)
DUBLA_BULK_UNARY_(trunc)
DUBLA_BULK_UNARY_(round)

const char *simd_target() { return engine::target_name(); }
int get_num_threads() { return engine::get_num_threads(); }
void set_num_threads(int n) { engine::set_num_threads(n); }

}  // namespace bulk
}  // namespace quadd
