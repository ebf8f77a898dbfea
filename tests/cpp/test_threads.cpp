// Every lower-layer function from 8 threads at once, on the same inputs, gives
// bit for bit the results of a single thread: the library keeps no state of
// its own, so nothing one call does may change another's result.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "complex128.hpp"
#include "dubla_complex.h"
#include "dubla_io.h"
#include "dubla_math.h"
#include "dubla_utils.h"

namespace {

struct Pair {
    double hi, lo;
};

// Special values first, then normalised pairs over a wide range (fixed seed),
// then a few non-normalised pairs.
std::vector<Pair> inputs() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Pair> v = {{0.0, 0.0},    {-0.0, 0.0},   {1.0, 0.0},     {-1.0, 0.0},   {0.5, 1e-17},
                           {inf, 0.0},    {-inf, 0.0},   {std::nan(""), 0.0}, {5e-324, 0.0}, {1.7976931348623157e308, 0.0},
                           {709.78, 0.0}, {-745.0, 0.0}, {9e18, 0.0},    {1e20, 0.0},   {1.0, 1e300}};
    std::mt19937_64 rng(20241214);
    std::uniform_real_distribution<double> mant(1.0, 2.0);
    std::uniform_int_distribution<int> expo(-60, 60);
    for (int i = 0; i < 150; i++) {
        const double hi = std::ldexp(mant(rng), expo(rng)) * (i % 2 ? -1.0 : 1.0);
        const double lo = std::ldexp(mant(rng) - 1.5, std::ilogb(hi) - 54);
        v.push_back({hi, lo});
    }
    return v;
}

// The bits of every result for input pair i (with pair i+1 as second operand),
// appended to out: each value function, the predicates, the text at three
// precisions read back, the byte form, and the complex record and class.
void run_all(const std::vector<Pair> &in, std::vector<uint64_t> &out) {
    auto put = [&out](dubla r) {
        double hi, lo;
        dubla_extract(r, &hi, &lo);
        uint64_t b[2];
        std::memcpy(&b[0], &hi, 8);
        std::memcpy(&b[1], &lo, 8);
        out.push_back(b[0]);
        out.push_back(b[1]);
    };
    char buf[128];
    for (size_t i = 0; i < in.size(); i++) {
        const dubla x = dubla_from_hi_lo(in[i].hi, in[i].lo);
        const dubla y = dubla_from_hi_lo(in[(i + 1) % in.size()].hi, in[(i + 1) % in.size()].lo);
        for (dubla (*f)(dubla) : {dubla_neg, dubla_abs, dubla_sqrt, dubla_exp, dubla_log, dubla_sinh, dubla_cosh,
                                  dubla_tanh, dubla_floor, dubla_ceil, dubla_trunc, dubla_round, dubla_sin, dubla_cos,
                                  dubla_tan, dubla_atan, dubla_asin, dubla_acos})
            put(f(x));
        for (dubla (*f)(dubla, dubla) : {dubla_add, dubla_sub, dubla_mul, dubla_div, dubla_pow, dubla_fmod, dubla_atan2})
            put(f(x, y));
        dubla s, c;
        dubla_sincos(x, &s, &c);
        put(s);
        put(c);
        out.push_back((uint64_t)(dubla_cmp(x, y) + 1) | (uint64_t)dubla_eq(x, y) << 2 | (uint64_t)dubla_lt(x, y) << 3 |
                      (uint64_t)dubla_gt(x, y) << 4 | (uint64_t)dubla_le(x, y) << 5 | (uint64_t)dubla_ge(x, y) << 6 |
                      (uint64_t)dubla_isnan(x) << 7 | (uint64_t)dubla_isinf(x) << 8);
        for (int digits : {1, 17, 32, 60}) {
            dubla_to_string_prec(buf, sizeof buf, x, digits);
            for (const char *p = buf; *p; p++) out.push_back((unsigned char)*p);
            put(dubla_from_string(buf));
        }
        uint8_t bytes[16];
        dubla_to_bytes(bytes, x);
        put(dubla_from_bytes(bytes));
        const dubla_complex z = {x, y}, w = {y, x};
        put(dubla_complex_mul(z, w).imag);
        put(dubla_complex_div(z, w).real);
        put(dubla_complex_abs(z));
        const quadd::complex128 q{z};
        for (const quadd::complex128 &r : {quadd::sin(q), quadd::cos(q), quadd::tan(q), quadd::sinh(q),
                                           quadd::cosh(q), quadd::tanh(q)}) {
            put(r.data.real);
            put(r.data.imag);
        }
        const std::string t = q.to_string();
        for (char ch : t) out.push_back((unsigned char)ch);
    }
}

TEST(Threads, EightThreadsMatchOneThreadBitForBit) {
    const std::vector<Pair> in = inputs();
    std::vector<uint64_t> reference;
    run_all(in, reference);
    ASSERT_GT(reference.size(), in.size() * 60);

    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::vector<std::vector<uint64_t>> got(kThreads * kRounds);
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; t++) {
        pool.emplace_back([&, t] {
            // Start together, so the calls overlap.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int r = 0; r < kRounds; r++) run_all(in, got[t * kRounds + r]);
        });
    }
    for (std::thread &th : pool) th.join();
    for (size_t k = 0; k < got.size(); k++) {
        ASSERT_EQ(got[k].size(), reference.size()) << "thread " << k / kRounds;
        EXPECT_TRUE(got[k] == reference) << "thread " << k / kRounds << " round " << k % kRounds;
    }
}

}  // namespace
