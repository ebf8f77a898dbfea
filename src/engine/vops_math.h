// vops_math.h - the vector operations the elementary-function kernels need
// beyond dd_vec.h, written over the named operations of vops_<target>.h.
//
// Include after dd_vec.h; the code lands in that target's namespace.
//
//   round_away(y)        the C library's round(y) for |y| < 2^51: nearest
//                        integer, halfway cases away from zero, the sign of a
//                        zero result that of y
//   floor_small(y)       floor(y) for |y| < 2^51 (a zero result is +0)
//   mod_small(k, n, r)   k - n*floor(k*r) for integral |k| < 2^51, n a power of
//                        two and r = 1/n: k mod n in [0, n), as the integer
//                        remainder made non-negative
//   c_hi(p), c_lo(p)     the two parts of a raw (hi, lo) constant, broadcast
#ifndef DUBLA_ENGINE_VOPS_MATH_H
#define DUBLA_ENGINE_VOPS_MATH_H

#ifndef DUBLA_ENGINE_DD_VEC_H
#error "include dd_vec.h before vops_math.h"
#endif

namespace quadd {
namespace engine {
namespace DUBLA_VNS {

DUBLA_VOP_ vd c_hi(const double *p) { return set1(p[0]); }
DUBLA_VOP_ vd c_lo(const double *p) { return set1(p[1]); }

// round_away: n = round_even(y) is exact for |y| < 2^51, so d = y - n is
// exact too (n = 0, or n and y within a factor of two of each other: Sterbenz)
// and |d| <= 1/2.  The two differ from round() only at a tie that went toward
// zero: d = +1/2 with y > 0 (y = n + 1/2) or d = -1/2 with y < 0, that is
// 2d == copysign(1, y); there n moves one step away from zero.  round() keeps
// the sign of y also for a zero result (round(-0.3) = -0), where round_even
// gives +0: a non-zero n already has the sign of y, so OR-ing y's sign bit in
// changes only a zero.
DUBLA_VOP_ vd round_away(vd y) {
    const vd sign = bit_and(y, set1(-0.0));
    const vd one = bit_or(set1(1.0), sign);
    vd n = round_even(y);
    const vd d = sub(y, n);
    n = select(cmp_eq(add(d, d), one), add(n, one), n);
    return bit_or(n, sign);
}

DUBLA_VOP_ vd floor_small(vd y) {
    const vd n = round_even(y);
    return select(cmp_gt(n, y), sub(n, set1(1.0)), n);
}

// k*r, floor and n*floor are exact (|k| < 2^51, r and n powers of two), and so
// is the difference of two integers below 2^52.
DUBLA_VOP_ vd mod_small(vd k, double n, double r) {
    return sub(k, mul(floor_small(mul(k, set1(r))), set1(n)));
}

}  // namespace DUBLA_VNS
}  // namespace engine
}  // namespace quadd

#endif  // DUBLA_ENGINE_VOPS_MATH_H
