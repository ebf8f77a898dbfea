// Helpers shared by the C++ tests: binary64 bit patterns, the two parts of a
// dubla, and a GoogleTest assertion that compares both parts bit for bit
// (so -0.0 differs from +0.0 and NaN payloads count).
#ifndef DUBLA_BIT_TEST_SUPPORT_HPP
#define DUBLA_BIT_TEST_SUPPORT_HPP

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "dubla.h"

namespace dubla_test {

inline uint64_t bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

inline double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// The NaN every special-value test returns.
inline const double kQuietNan = from_bits(UINT64_C(0x7FF8000000000000));

struct Pair {
    double hi, lo;
};

inline Pair parts(dubla x) {
    Pair p;
    dubla_extract(x, &p.hi, &p.lo);
    return p;
}

inline dubla dd(double hi, double lo = 0.0) { return dubla_from_hi_lo(hi, lo); }

inline std::string show(Pair p) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%a, %a) = (0x%016" PRIx64 ", 0x%016" PRIx64 ")", p.hi, p.lo, bits(p.hi),
                  bits(p.lo));
    return buf;
}

inline ::testing::AssertionResult SameBits(dubla got, Pair want) {
    Pair g = parts(got);
    if (bits(g.hi) == bits(want.hi) && bits(g.lo) == bits(want.lo)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << show(g) << ", want " << show(want);
}

inline ::testing::AssertionResult SameBits(dubla got, dubla want) { return SameBits(got, parts(want)); }

// The two bit patterns of a value, for EXPECT_EQ tables written in hex.
struct Bits {
    uint64_t hi, lo;
    bool operator==(const Bits &o) const { return hi == o.hi && lo == o.lo; }
    bool operator!=(const Bits &o) const { return !(*this == o); }
};

inline std::ostream &operator<<(std::ostream &os, const Bits &b) {
    return os << std::hex << "(0x" << b.hi << ", 0x" << b.lo << ")" << std::dec;
}

inline Bits bits(dubla x) {
    Pair p = parts(x);
    return {bits(p.hi), bits(p.lo)};
}

inline Bits bits(double hi, double lo) { return {bits(hi), bits(lo)}; }

}  // namespace dubla_test

#endif  // DUBLA_BIT_TEST_SUPPORT_HPP
