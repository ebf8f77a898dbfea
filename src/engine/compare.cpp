// compare.cpp - element-wise comparisons and predicates; see compare.hpp.
#include "compare.hpp"

#include <cstring>

#include "dubla_utils.h"
#include "engine.hpp"

namespace quadd {
namespace engine {

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 16;  // elements per pool task

inline dubla load_row(const char *p) {
    double hi, lo;
    std::memcpy(&hi, p, sizeof hi);
    std::memcpy(&lo, p + sizeof hi, sizeof lo);
    return dubla_from_hi_lo(hi, lo);
}

template <int (*Test)(dubla, dubla), bool Negate>
void compare_range(const char *a, std::ptrdiff_t sa, const char *b, std::ptrdiff_t sb,
                   unsigned char *r, std::ptrdiff_t sr, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
        const int t = Test(load_row(a + k * sa), load_row(b + k * sb));
        r[k * sr] = static_cast<unsigned char>(Negate ? t == 0 : t != 0);
    }
}

template <int (*Test)(dubla)>
void predicate_range(const char *a, std::ptrdiff_t sa, unsigned char *r, std::ptrdiff_t sr,
                     std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i);
        r[k * sr] = static_cast<unsigned char>(Test(load_row(a + k * sa)) != 0);
    }
}

struct compare_ctx {
    compare_op op;
    const char *a, *b;
    std::ptrdiff_t sa, sb, sr;
    unsigned char *r;
};

void compare_task(void *c, std::size_t begin, std::size_t end) {
    const compare_ctx &t = *static_cast<compare_ctx *>(c);
    switch (t.op) {
        case compare_op::eq: return compare_range<dubla_eq, false>(t.a, t.sa, t.b, t.sb, t.r, t.sr, begin, end);
        case compare_op::ne: return compare_range<dubla_eq, true>(t.a, t.sa, t.b, t.sb, t.r, t.sr, begin, end);
        case compare_op::lt: return compare_range<dubla_lt, false>(t.a, t.sa, t.b, t.sb, t.r, t.sr, begin, end);
        case compare_op::le: return compare_range<dubla_le, false>(t.a, t.sa, t.b, t.sb, t.r, t.sr, begin, end);
        case compare_op::gt: return compare_range<dubla_gt, false>(t.a, t.sa, t.b, t.sb, t.r, t.sr, begin, end);
        case compare_op::ge: return compare_range<dubla_ge, false>(t.a, t.sa, t.b, t.sb, t.r, t.sr, begin, end);
        case compare_op::count_: break;
    }
}

struct predicate_ctx {
    predicate_op op;
    const char *a;
    std::ptrdiff_t sa, sr;
    unsigned char *r;
};

void predicate_task(void *c, std::size_t begin, std::size_t end) {
    const predicate_ctx &t = *static_cast<predicate_ctx *>(c);
    switch (t.op) {
        case predicate_op::isnan: return predicate_range<dubla_isnan>(t.a, t.sa, t.r, t.sr, begin, end);
        case predicate_op::isinf: return predicate_range<dubla_isinf>(t.a, t.sa, t.r, t.sr, begin, end);
        case predicate_op::count_: break;
    }
}

}  // namespace

void compare(compare_op op, std::size_t n, const char *a, std::ptrdiff_t sa, const char *b,
             std::ptrdiff_t sb, unsigned char *r, std::ptrdiff_t sr) {
    compare_ctx ctx{op, a, b, sa, sb, sr, r};
    parallel_chunks(n, kChunk, compare_task, &ctx);
}

void predicate(predicate_op op, std::size_t n, const char *a, std::ptrdiff_t sa, unsigned char *r,
               std::ptrdiff_t sr) {
    predicate_ctx ctx{op, a, sa, sr, r};
    parallel_chunks(n, kChunk, predicate_task, &ctx);
}

}  // namespace engine
}  // namespace quadd
