// dubla_eval: evaluates lower-layer functions on exact inputs for the accuracy
// tests and tools/accuracy.py, which compare the results against mpmath.
//
// Reads lines "<function> <hi> <lo> [<hi> <lo>]" from standard input, each
// part given as the 16 hexadecimal digits of its binary64 bit pattern, and
// writes one line "<hi> <lo>" per input line in the same form.  Input is read
// through fixed-size fields: an unknown function name or a malformed line
// writes "error" for that line and reading goes on.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "dubla.h"
#include "dubla_math.h"
#include "dubla_utils.h"

namespace {

using unary_fn = dubla (*)(dubla);
using binary_fn = dubla (*)(dubla, dubla);

struct unary_entry {
    const char *name;
    unary_fn fn;
};
struct binary_entry {
    const char *name;
    binary_fn fn;
};

const unary_entry unary_functions[] = {
    {"sqrt", dubla_sqrt},   {"exp", dubla_exp},     {"log", dubla_log},     {"sinh", dubla_sinh},
    {"cosh", dubla_cosh},   {"tanh", dubla_tanh},   {"floor", dubla_floor}, {"ceil", dubla_ceil},
    {"trunc", dubla_trunc}, {"round", dubla_round}, {"sin", dubla_sin},     {"cos", dubla_cos},
    {"tan", dubla_tan},     {"atan", dubla_atan},   {"asin", dubla_asin},   {"acos", dubla_acos},
    {"abs", dubla_abs},     {"neg", dubla_neg},
};

const binary_entry binary_functions[] = {
    {"add", dubla_add}, {"sub", dubla_sub},   {"mul", dubla_mul},     {"div", dubla_div},
    {"pow", dubla_pow}, {"fmod", dubla_fmod}, {"atan2", dubla_atan2},
};

unary_fn find_unary(const char *name) {
    for (const auto &e : unary_functions)
        if (std::strcmp(e.name, name) == 0) return e.fn;
    return nullptr;
}

binary_fn find_binary(const char *name) {
    for (const auto &e : binary_functions)
        if (std::strcmp(e.name, name) == 0) return e.fn;
    return nullptr;
}

double from_bits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

uint64_t to_bits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

}  // namespace

int main() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char name[32];
        uint64_t p[4];
        int n = std::sscanf(line, "%31s %16" SCNx64 " %16" SCNx64 " %16" SCNx64 " %16" SCNx64, name, &p[0], &p[1],
                            &p[2], &p[3]);
        dubla a = dubla_from_hi_lo(from_bits(p[0]), from_bits(p[1]));
        dubla r;
        unary_fn u = n == 3 ? find_unary(name) : nullptr;
        binary_fn b = n == 5 ? find_binary(name) : nullptr;
        if (u) {
            r = u(a);
        } else if (b) {
            r = b(a, dubla_from_hi_lo(from_bits(p[2]), from_bits(p[3])));
        } else {
            std::puts("error");
            continue;
        }
        double hi, lo;
        dubla_extract(r, &hi, &lo);
        std::printf("%016" PRIx64 " %016" PRIx64 "\n", to_bits(hi), to_bits(lo));
    }
    return 0;
}
