// fuzz_common.hpp - small helpers shared by the libFuzzer targets.
#ifndef DUBLA_FUZZ_COMMON_HPP
#define DUBLA_FUZZ_COMMON_HPP

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dubla.h"

namespace dubla_fuzz {

// Stops the run with a message; libFuzzer keeps the input as a crash file.
[[noreturn]] inline void fail(const char *what) {
    std::fprintf(stderr, "dubla fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char *what) {
    if (!ok) fail(what);
}

// The pair stored in 16 bytes as two host-order binary64 fields.
inline dubla load_pair(const uint8_t *p) {
    double hi, lo;
    std::memcpy(&hi, p, 8);
    std::memcpy(&lo, p + 8, 8);
    return dubla_from_hi_lo(hi, lo);
}

// Keeps results alive so the calls are not optimised away.
inline volatile double sink;

inline void use(dubla r) {
    double hi, lo;
    dubla_extract(r, &hi, &lo);
    sink = hi;
    sink = lo;
}

// Bitwise equality of both parts (NaN payloads and zero signs included).
inline bool same_bits(dubla a, dubla b) {
    double ah, al, bh, bl;
    dubla_extract(a, &ah, &al);
    dubla_extract(b, &bh, &bl);
    return std::memcmp(&ah, &bh, 8) == 0 && std::memcmp(&al, &bl, 8) == 0;
}

// A finite pair whose low part is within half an ulp of the high part (so
// hi + lo rounds to hi); zero high parts only with a zero low part.
inline bool is_normalised(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    if (!(hi - hi == 0.0) || !(lo - lo == 0.0)) return false;
    return hi + lo == hi && (hi != 0.0 || lo == 0.0);
}

inline bool is_finite_pair(dubla x) {
    double hi, lo;
    dubla_extract(x, &hi, &lo);
    return hi - hi == 0.0 && lo - lo == 0.0;
}

}  // namespace dubla_fuzz

#endif  // DUBLA_FUZZ_COMMON_HPP
