// bench_text_exact.cpp - the exact text (dubla_text_exact.hpp) against the
// 32-digit text of dubla_io.h, on the same values and texts.
//
//   to_string/lenient       dubla_to_string_prec(buf, n, x, 32): truncated digits
//   to_string/exact       quadd::to_string_exact(x, 32, scientific): correctly rounded
//   from_string/lenient     dubla_from_string of a 32-digit scientific text
//   from_string/exact     quadd::from_string_exact of the same text: nearest pair
//
// Two sets of 1024 normalised values with a fixed seed: "narrow", |hi| in
// 2^[-10, 10] (the values of bench_scalar's text rows), and "wide", |hi|
// log-uniform in [1e-300, 1e300]; texts are "d.ddd…de±XX" with 32 digits
// and the exponents of each set.  Throughput loops over the whole buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dubla_io.h"
#include "dubla_text_exact.hpp"

namespace {

constexpr size_t N = 1024;

std::vector<quadd::float128> make_values(bool wide) {
    std::mt19937_64 rng(wide ? 91 : 77);
    std::uniform_real_distribution<double> u01(0.0, 1.0), usym(-0.5, 0.5);
    std::vector<quadd::float128> v;
    while (v.size() < N) {
        const double mag = wide ? std::pow(10.0, 600.0 * u01(rng) - 300.0)
                                : std::ldexp(1.0 + u01(rng), int(rng() % 21) - 10);
        const double hi = rng() & 1 ? -mag : mag;
        const double lo = usym(rng) * (std::nextafter(mag, INFINITY) - mag);
        if (hi + lo != hi) continue;
        v.push_back(dubla_from_hi_lo(hi, lo));
    }
    return v;
}

std::vector<std::string> make_texts(bool wide) {
    std::mt19937_64 rng(wide ? 92 : 78);
    std::vector<std::string> v(N);
    for (auto &s : v) {
        s.clear();
        if (rng() & 1) s += '-';
        s += char('1' + rng() % 9);
        s += '.';
        for (int i = 0; i < 31; ++i) s += char('0' + rng() % 10);
        char e[8];
        std::snprintf(e, sizeof e, "e%+d", wide ? int(rng() % 601) - 300 : int(rng() % 41) - 20);
        s += e;
    }
    return v;
}

void set_counters(benchmark::State &st) {
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(N));
    st.counters["ns_per_value"] =
        benchmark::Counter(double(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void to_string_lenient(benchmark::State &st, bool wide) {
    const auto v = make_values(wide);
    char buf[96];
    for (auto _ : st) {
        for (const auto &x : v) {
            dubla_to_string_prec(buf, sizeof buf, x.data, 32);
            benchmark::DoNotOptimize(buf[0]);
        }
    }
    set_counters(st);
}

void to_string_exact(benchmark::State &st, bool wide) {
    const auto v = make_values(wide);
    for (auto _ : st) {
        for (const auto &x : v) {
            std::string s = quadd::to_string_exact(x, 32, quadd::text_format::scientific);
            benchmark::DoNotOptimize(s.data());
        }
    }
    set_counters(st);
}

void from_string_lenient(benchmark::State &st, bool wide) {
    const auto texts = make_texts(wide);
    std::vector<dubla> out(N);
    for (auto _ : st) {
        for (size_t i = 0; i < N; ++i) out[i] = dubla_from_string(texts[i].c_str());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

void from_string_exact(benchmark::State &st, bool wide) {
    const auto texts = make_texts(wide);
    std::vector<quadd::float128> out(N);
    for (auto _ : st) {
        for (size_t i = 0; i < N; ++i) out[i] = quadd::from_string_exact(texts[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    set_counters(st);
}

}  // namespace

BENCHMARK_CAPTURE(to_string_lenient, narrow, false);
BENCHMARK_CAPTURE(to_string_exact, narrow, false);
BENCHMARK_CAPTURE(from_string_lenient, narrow, false);
BENCHMARK_CAPTURE(from_string_exact, narrow, false);
BENCHMARK_CAPTURE(to_string_lenient, wide, true);
BENCHMARK_CAPTURE(to_string_exact, wide, true);
BENCHMARK_CAPTURE(from_string_lenient, wide, true);
BENCHMARK_CAPTURE(from_string_exact, wide, true);

BENCHMARK_MAIN();
