// One side of the differential check: the lower-layer functions of one copy
// of the headers, behind a table with a uniform signature.
//
// differential.py compiles this file twice, once against the old headers and
// once against the new ones, with DIFF_SIDE_TABLE naming the table function
// and `quadd` renamed by a macro so that the two copies of the inline C++
// classes cannot be merged by the linker (the C functions are static inline,
// so each copy stays in its own translation unit anyway).
#include <cstddef>

#include "complex128.hpp"
#include "dubla.h"
#include "dubla_complex.h"
#include "dubla_math.h"
#include "dubla_utils.h"
#include "diff_table.hpp"

namespace {

dubla in(const double *p, int i) { return dubla_from_hi_lo(p[2 * i], p[2 * i + 1]); }
void out(double *o, int i, dubla x) { dubla_extract(x, &o[2 * i], &o[2 * i + 1]); }
dubla_complex cin(const double *p, int i) { return dubla_complex{in(p, 2 * i), in(p, 2 * i + 1)}; }
void cout_(double *o, dubla_complex z) {
    out(o, 0, z.real);
    out(o, 1, z.imag);
}

template <dubla (*F)(dubla)>
void u(const double *p, double *o) { out(o, 0, F(in(p, 0))); }
template <dubla (*F)(dubla, dubla)>
void b(const double *p, double *o) { out(o, 0, F(in(p, 0), in(p, 1))); }
template <quadd::complex128 (*F)(const quadd::complex128 &)>
void cu(const double *p, double *o) { cout_(o, F(quadd::complex128(cin(p, 0))).data); }
template <dubla (*F)(dubla_complex)>
void cr(const double *p, double *o) { out(o, 0, F(cin(p, 0))); }
template <dubla_complex (*F)(dubla_complex, dubla_complex)>
void cb(const double *p, double *o) { cout_(o, F(cin(p, 0), cin(p, 1))); }

// The exact product error of the two high parts (its precondition: the
// rounded product is finite).
void exact_mul_err(const double *p, double *o) {
    double prod = p[0] * p[2];
    o[0] = prod > -1.7976931348623157e308 && prod < 1.7976931348623157e308 ? dubla_exact_mul_err(p[0], p[2], prod) : 0.0;
    o[1] = 0.0;
}

void cmp(const double *p, double *o) {
    o[0] = dubla_cmp(in(p, 0), in(p, 1));
    o[1] = 0.0;
}

const diff_entry table[] = {
    {"add", diff_binary, b<dubla_add>},
    {"sub", diff_binary, b<dubla_sub>},
    {"mul", diff_binary, b<dubla_mul>},
    {"div", diff_binary, b<dubla_div>},
    {"sqrt", diff_unary, u<dubla_sqrt>},
    {"exact_mul_err", diff_binary, exact_mul_err},
    {"cmp", diff_binary, cmp},
    {"abs", diff_unary, u<dubla_abs>},
    {"neg", diff_unary, u<dubla_neg>},
    {"exp", diff_unary, u<dubla_exp>},
    {"log", diff_unary, u<dubla_log>},
    {"pow", diff_binary, b<dubla_pow>},
    {"sinh", diff_unary, u<dubla_sinh>},
    {"cosh", diff_unary, u<dubla_cosh>},
    {"tanh", diff_unary, u<dubla_tanh>},
    {"floor", diff_unary, u<dubla_floor>},
    {"ceil", diff_unary, u<dubla_ceil>},
    {"trunc", diff_unary, u<dubla_trunc>},
    {"round", diff_unary, u<dubla_round>},
    {"fmod", diff_binary, b<dubla_fmod>},
    {"sin", diff_unary, u<dubla_sin>},
    {"cos", diff_unary, u<dubla_cos>},
    {"tan", diff_unary, u<dubla_tan>},
    {"atan", diff_unary, u<dubla_atan>},
    {"atan2", diff_binary, b<dubla_atan2>},
    {"asin", diff_unary, u<dubla_asin>},
    {"acos", diff_unary, u<dubla_acos>},
    {"cadd", diff_complex_binary, cb<dubla_complex_add>},
    {"csub", diff_complex_binary, cb<dubla_complex_sub>},
    {"cmul", diff_complex_binary, cb<dubla_complex_mul>},
    {"cdiv", diff_complex_binary, cb<dubla_complex_div>},
    {"cabs", diff_complex_real, cr<dubla_complex_abs>},
    {"cabs_sqr", diff_complex_real, cr<dubla_complex_abs_sqr>},
    {"csin", diff_complex_unary, cu<quadd::sin>},
    {"ccos", diff_complex_unary, cu<quadd::cos>},
    {"ctan", diff_complex_unary, cu<quadd::tan>},
    {"csinh", diff_complex_unary, cu<quadd::sinh>},
    {"ccosh", diff_complex_unary, cu<quadd::cosh>},
    {"ctanh", diff_complex_unary, cu<quadd::tanh>},
};

}  // namespace

const diff_entry *DIFF_SIDE_TABLE(size_t *count) {
    *count = sizeof table / sizeof table[0];
    return table;
}
