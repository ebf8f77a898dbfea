// Differential check: runs every function of two copies of the lower layer
// (old and new headers, see side.cpp) on the same inputs and compares the
// results bit for bit.
//
// Inputs, per function: the hostile set (special values, signed zeros,
// subnormals, the DBL_MAX neighbourhood, the 6.7e299 splitting guard, the
// thresholds of exp, sinh, the trigonometric reduction and the rounding
// functions, each with normalised, tie, gapped and non-normalised low parts),
// all of it for unary functions and hostile x hostile for binary ones; then
// --random seeded random inputs drawn from several mixtures (random bit
// patterns, log-uniform over the whole range, the usual domain, the top of the
// range, neighbours of the thresholds, operands with large quotients or
// products near the overflow limit).
//
// Output: one line per function "name cases diffs nan_payload_only" on
// standard output, and every differing case (up to --max-dump per function)
// as "name | in parts | old parts | new parts" in hex bit patterns to --dump.
// A difference only in the payload or sign of NaN parts (both sides NaN in the
// same places) is counted apart: it depends on the operand order the compiler
// picks for an operation on two NaNs, which the source does not fix.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "diff_table.hpp"

namespace {

uint64_t bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

struct Rng {  // splitmix64: the same stream on every platform
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return (double)(next() >> 11) * 0x1p-53; }            // [0, 1)
    int below(int n) { return (int)(next() % (uint64_t)n); }
    double sign() { return (next() & 1) ? -1.0 : 1.0; }
};

const double kMax = 1.7976931348623157e308;

std::vector<double> hostile_values() {
    const double base[] = {
        0.0, 5e-324, 1.5e-323, 1e-320, 1e-310, 0x0.fffffffffffffp-1022, 0x1p-1022, 0x1.0000000000001p-1022,
        0x1p-969, 0x1p-968, 1e-300, 1e-200, 1e-100, 1e-20, 0x1p-54, 0x1p-53, 1e-5,
        0x1.a36e2eb1c432dp-14 /* 1e-4, series threshold */, 0.001, 0.1, 0.25, 0.49999999999999994, 0.5,
        0.75, 1.0, 0x1.0000000000001p0, 0x1.fffffffffffffp-1, 1.5, 2.0, 2.5, 3.0, 5.0, 6.0, 10.0,
        0x1.921fb54442d18p0 /* pi/2 */, 0x1.921fb54442d18p1 /* pi */, 0x1.921fb54442d18p2 /* 2 pi */, 20.0,
        40.0, 100.0, 700.0, 709.782712893384, 710.0, 710.48, 720.0, 745.1332191019411, 750.0, 800.0,
        1e4, 1e10, 0x1p52, 0x1p53, 0x1.0000000000001p53, 1.4e16, 1e17, 0x1p63, 9e18, 9.1e18, 1e20, 1e22,
        0x1p106, 1e40, 1e100, 0x1p511, 0x1p512, 1e154, 0x1.fffffffffffffp511, 1e200, 1e299, 6.7e299,
        1e300, 1e304, 1e305, 1e307, 1e308, 0x1p1023, 0x1.8p1023, 0x1.fffffffffff2ap+1023, kMax,
        HUGE_VAL, std::nan(""),
    };
    std::vector<double> v;
    for (double x : base) {
        // the value and its two neighbours (thresholds are tested on both sides)
        double xs[3] = {x, std::nextafter(x, 0.0), std::nextafter(x, HUGE_VAL)};
        int n = (std::isnan(x) || std::isinf(x) || x == 0.0) ? 1 : 3;
        for (int i = 0; i < n; ++i) {
            if (std::isinf(xs[i])) continue;
            v.push_back(xs[i]);
            v.push_back(-xs[i]);
        }
        if (std::isinf(x)) {
            v.push_back(x);
            v.push_back(-x);
        }
    }
    v.push_back(kMax - 0x1p970);  // a few ulps further below the top
    v.push_back(-(kMax - 0x1p971));
    return v;
}

// Low parts for a high part: zero of both signs, normalised, exact ties,
// gapped, and non-normalised or non-finite ones.  `full` adds the rarer kinds.
std::vector<double> hostile_lows(double hi, bool full) {
    std::vector<double> v = {0.0, -0.0};
    if (std::isfinite(hi) && hi != 0.0) {
        double ulp = std::fabs(std::nextafter(hi, HUGE_VAL) - hi);
        if (!std::isfinite(ulp)) ulp = 0x1p971;
        v.push_back(ulp * 0.5);   // tie: hi + lo is halfway
        v.push_back(-ulp * 0.5);
        v.push_back(hi * -0x1.6a09e667f3bcdp-54);  // normalised
        if (full) {
            v.push_back(hi * 0x1p-80);   // gapped
            v.push_back(5e-324);
            v.push_back(hi);             // not normalised
        }
    }
    v.push_back(1e300);
    if (full) {
        v.push_back(-1.0);
        v.push_back(std::nan(""));
        v.push_back(-HUGE_VAL);
    }
    return v;
}

std::vector<double> hostile_pairs(bool full) {
    std::vector<double> out;
    for (double hi : hostile_values())
        for (double lo : hostile_lows(hi, full)) {
            out.push_back(hi);
            out.push_back(lo);
        }
    return out;
}

// Random high parts from a mixture of distributions.
double random_hi(Rng &r, const std::vector<double> &hv) {
    switch (r.below(7)) {
        case 0: return from_bits(r.next());  // any bit pattern: NaN, inf, subnormals included
        case 1: return r.sign() * std::ldexp(1.0 + r.unit(), r.below(2098) - 1074);  // whole range
        case 2: return r.sign() * std::ldexp(1.0 + r.unit(), r.below(54) - 40);      // usual domain
        case 3: {  // top of the range
            double x = r.below(4) == 0 ? kMax - std::ldexp((double)r.below(1 << 20), 971)
                                       : std::ldexp(1.0 + r.unit(), 1020 + r.below(4));
            return r.sign() * x;
        }
        case 4: {  // neighbours of the hostile values
            double x = hv[(size_t)r.below((int)hv.size())];
            int k = r.below(64) - 32;
            for (; k > 0; --k) x = std::nextafter(x, HUGE_VAL);
            for (; k < 0; ++k) x = std::nextafter(x, -HUGE_VAL);
            return x;
        }
        case 5: return r.sign() * 0.5 * r.below(400);  // integers and halves
        default: return r.sign() * std::ldexp(1.0 + r.unit(), r.below(200) - 100);
    }
}

double random_lo(Rng &r, double hi) {
    if (!std::isfinite(hi)) return r.below(4) == 0 ? from_bits(r.next()) : 0.0;
    double ulp = std::fabs(std::nextafter(hi, HUGE_VAL) - hi);
    if (!std::isfinite(ulp)) ulp = 0x1p971;
    switch (r.below(20)) {
        case 0: case 1: return 0.0;
        case 2: return r.sign() * ulp * 0.5;                          // tie
        case 3: return hi * r.sign() * std::ldexp(1.0 + r.unit(), -54 - r.below(200));  // gapped
        case 4: return from_bits(r.next());                           // anything, not normalised
        default: {                                                    // normalised
            double lo = hi * (2.0 * r.unit() - 1.0) * 0x1p-53;
            double s = hi + lo;
            double e = lo - (s - hi);
            return std::fabs(s - hi) > 0.0 ? e : lo;                 // keep hi as drawn
        }
    }
}

void random_pair(Rng &r, const std::vector<double> &hv, double *p) {
    p[0] = random_hi(r, hv);
    p[1] = random_lo(r, p[0]);
}

// A second operand related to the first: nearby (cancellation), a power of two
// apart (large or small quotients), or with a product near the overflow limit.
void related_pair(Rng &r, const std::vector<double> &hv, const double *a, double *p) {
    double x = a[0];
    switch (r.below(4)) {
        case 0: p[0] = x * (1.0 + r.sign() * std::ldexp(r.unit(), -r.below(60))); break;
        case 1: p[0] = r.sign() * std::ldexp(std::fabs(x) * (1.0 + r.unit()), -r.below(2100) + 50); break;
        case 2: p[0] = (kMax / x) * (1.0 + r.sign() * std::ldexp(r.unit(), -r.below(60))); break;
        default: p[0] = hv[(size_t)r.below((int)hv.size())]; break;
    }
    if (std::isnan(p[0]) && r.below(2)) p[0] = 1.0;
    p[1] = random_lo(r, p[0]);
}

struct Options {
    long random = 1000000;
    uint64_t seed = 20261214;
    std::string only;
    const char *dump = nullptr;
    long max_dump = 5000000;
    bool dump_nan = false;  // dump the NaN-payload-only differences too (tagged "nan")
};

bool selected(const Options &o, const char *name) {
    if (o.only.empty()) return true;
    std::string list = "," + o.only + ",";
    return list.find("," + std::string(name) + ",") != std::string::npos;
}

void print_parts(FILE *f, const double *p, int n) {
    for (int i = 0; i < n; ++i) std::fprintf(f, " %016" PRIx64, bits(p[i]));
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto val = [&](const char *key) -> const char * {
            size_t n = std::strlen(key);
            return a.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
        };
        if (const char *v = val("--random=")) o.random = std::atol(v);
        else if (const char *v = val("--seed=")) o.seed = std::strtoull(v, nullptr, 10);
        else if (const char *v = val("--only=")) o.only = v;
        else if (const char *v = val("--dump=")) o.dump = v;
        else if (const char *v = val("--max-dump=")) o.max_dump = std::atol(v);
        else if (a == "--dump-nan") o.dump_nan = true;
        else {
            std::fprintf(stderr, "usage: %s [--random=N] [--seed=S] [--only=f,g] [--dump=FILE] [--max-dump=K] [--dump-nan]\n", argv[0]);
            return 2;
        }
    }
    size_t n_old, n_new;
    const diff_entry *t_old = diff_table_old(&n_old);
    const diff_entry *t_new = diff_table_new(&n_new);
    if (n_old != n_new) {
        std::fprintf(stderr, "tables differ in length\n");
        return 2;
    }
    FILE *dump = o.dump ? std::fopen(o.dump, "w") : nullptr;
    const std::vector<double> hv = hostile_values();
    const std::vector<double> full = hostile_pairs(true), small = hostile_pairs(false);
    long total_diffs = 0;
    for (size_t f = 0; f < n_new; ++f) {
        const diff_entry &e = t_new[f];
        if (!selected(o, e.name)) continue;
        const diff_kind k = e.kind;
        const int nin = diff_inputs(k), nout = diff_outputs(k);
        Rng r{o.seed};
        for (const char *c = e.name; *c; ++c) r.s = r.s * 131 + (unsigned char)*c;  // per-function stream
        long cases = 0, diffs = 0, nan_only = 0, dumped = 0;
        double in[8], a[4], b[4];
        auto run = [&]() {
            ++cases;
            t_old[f].fn(in, a);
            e.fn(in, b);
            bool same = true, nan_same = true;
            for (int i = 0; i < nout; ++i) {
                if (bits(a[i]) != bits(b[i])) {
                    same = false;
                    if (!(std::isnan(a[i]) && std::isnan(b[i]))) nan_same = false;
                }
            }
            if (same) return;
            if (nan_same) {
                ++nan_only;
                if (!o.dump_nan) return;
            } else {
                ++diffs;
            }
            if (dump && dumped < o.max_dump) {
                ++dumped;
                std::fprintf(dump, "%s%s |", e.name, nan_same ? " nan" : "");
                print_parts(dump, in, nin);
                std::fprintf(dump, " |");
                print_parts(dump, a, nout);
                std::fprintf(dump, " |");
                print_parts(dump, b, nout);
                std::fprintf(dump, "\n");
            }
        };
        // Hostile set.
        const size_t nf = full.size() / 2, ns = small.size() / 2;
        if (k == diff_unary) {
            for (size_t i = 0; i < nf; ++i) {
                std::memcpy(in, &full[2 * i], 2 * sizeof(double));
                run();
            }
        } else if (k == diff_binary) {
            for (size_t i = 0; i < ns; ++i)
                for (size_t j = 0; j < ns; ++j) {
                    std::memcpy(in, &small[2 * i], 2 * sizeof(double));
                    std::memcpy(in + 2, &small[2 * j], 2 * sizeof(double));
                    run();
                }
        } else if (k == diff_complex_unary || k == diff_complex_real) {
            for (size_t i = 0; i < ns; ++i)
                for (size_t j = 0; j < ns; j += 3) {
                    std::memcpy(in, &small[2 * i], 2 * sizeof(double));
                    std::memcpy(in + 2, &small[2 * j], 2 * sizeof(double));
                    run();
                }
        } else {
            for (long n = 0; n < o.random; ++n) {
                for (int q = 0; q < 4; ++q) std::memcpy(in + 2 * q, &small[2 * (size_t)r.below((int)ns)], 2 * sizeof(double));
                run();
            }
        }
        // Seeded random inputs.
        for (long n = 0; n < o.random; ++n) {
            random_pair(r, hv, in);
            if (k == diff_binary) {
                if (r.below(2)) random_pair(r, hv, in + 2);
                else related_pair(r, hv, in, in + 2);
            } else if (k != diff_unary) {
                for (int q = 1; q < nin / 2; ++q) {
                    if (r.below(2)) random_pair(r, hv, in + 2 * q);
                    else related_pair(r, hv, in, in + 2 * q);
                }
            }
            run();
        }
        std::printf("%-14s %10ld %9ld %6ld\n", e.name, cases, diffs, nan_only);
        std::fflush(stdout);
        total_diffs += diffs;
    }
    if (dump) std::fclose(dump);
    return 0;
}
