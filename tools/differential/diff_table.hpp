// The table each side of the differential check exports: every function takes
// its arguments as consecutive binary64 parts (hi, lo of each dubla; a complex
// value is re.hi, re.lo, im.hi, im.lo) and writes its result the same way.
#ifndef DUBLA_DIFF_TABLE_HPP
#define DUBLA_DIFF_TABLE_HPP

#include <cstddef>

enum diff_kind {
    diff_unary,           // 1 dubla -> 1 dubla
    diff_binary,          // 2 dubla -> 1 dubla
    diff_complex_unary,   // 1 complex -> 1 complex
    diff_complex_real,    // 1 complex -> 1 dubla
    diff_complex_binary,  // 2 complex -> 1 complex
};

struct diff_entry {
    const char *name;
    diff_kind kind;
    void (*fn)(const double *in, double *out);
};

inline int diff_inputs(diff_kind k) {
    return k == diff_unary ? 2 : k == diff_binary ? 4 : k == diff_complex_binary ? 8 : 4;
}
inline int diff_outputs(diff_kind k) { return k == diff_complex_unary || k == diff_complex_binary ? 4 : 2; }

const diff_entry *diff_table_old(size_t *count);
const diff_entry *diff_table_new(size_t *count);

#endif
