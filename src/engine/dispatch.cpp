// dispatch.cpp - the target in use: the best the CPU supports, chosen once on
// first use and cached, or the one DUBLA_SIMD names ("scalar", "sse2", "avx2",
// "avx512"; a target the CPU lacks, or any other value, gives the best
// available).  The automatic choice stops at AVX2: the AVX-512 kernels compile
// and share every line of their code with the others, but have not yet run on
// an AVX-512 processor, so they are used only when DUBLA_SIMD=avx512 asks for
// them (the tests force every target the processor has, AVX-512 included).  Each target's table starts as the scalar table, and the target
// replaces the entries it has vector kernels for.
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>

#include "engine_internal.hpp"

namespace quadd {
namespace engine {

namespace {

enum target { t_scalar, t_sse2, t_avx2, t_avx512, t_count };
const char *const target_names[t_count] = {"scalar", "sse2", "avx2", "avx512"};

bool cpu_has(target t) {
    switch (t) {
    case t_scalar:
    case t_sse2:  // part of x86-64
        return true;
    case t_avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case t_avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    default:
        return false;
    }
}

struct tables {
    kernel_table t[t_count];
    tables() {
        fill_scalar(t[t_scalar]);
        for (int i = 1; i < t_count; ++i) t[i] = t[t_scalar], t[i].name = target_names[i];
        fill_sse2(t[t_sse2]);
        fill_avx2(t[t_avx2]);
        fill_avx512(t[t_avx512]);
    }
};

const tables &all_tables() {
    static const tables *const tabs = new tables();  // never destroyed: usable during exit
    return *tabs;
}

int find_target(const char *name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < t_count; ++i)
        if (strcmp(name, target_names[i]) == 0) return i;
    return -1;
}

// The best target chosen without being asked: AVX-512 only on request (see top).
target best_target() {
    for (int i = t_avx2; i > 0; --i)
        if (cpu_has(static_cast<target>(i))) return static_cast<target>(i);
    return t_scalar;
}

std::atomic<const kernel_table *> chosen{nullptr};
std::once_flag chosen_once;

void choose() {
    int want = find_target(getenv("DUBLA_SIMD"));
    if (want < 0 || !cpu_has(static_cast<target>(want))) want = best_target();
    chosen.store(&all_tables().t[want], std::memory_order_release);
}

}  // namespace

const kernel_table &current_table() {
    const kernel_table *t = chosen.load(std::memory_order_acquire);
    if (t == nullptr) {
        std::call_once(chosen_once, choose);
        t = chosen.load(std::memory_order_acquire);
    }
    return *t;
}

const kernel_table &scalar_table() { return all_tables().t[t_scalar]; }

const char *target_name() { return current_table().name; }

bool target_supported(const char *name) {
    const int i = find_target(name);
    return i >= 0 && cpu_has(static_cast<target>(i));
}

bool force_target(const char *name) {
    if (!target_supported(name)) return false;
    current_table();  // settle the first choice so that it cannot override this one
    chosen.store(&all_tables().t[find_target(name)], std::memory_order_release);
    return true;
}

}  // namespace engine
}  // namespace quadd
