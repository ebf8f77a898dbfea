// text_exact.cpp - exact decimal, hexadecimal and ratio text of a float128.
//
// Every conversion goes through the exact value: a pair (hi, lo) is the
// integer M times 2^E, a decimal text is D times 10^X, and each rounding is
// decided by one big-integer division whose remainder tells below, at or
// above the halfway point.  The big integers are a small in-house type
// (base 2^32 limbs); they never need more than a few thousand bits, because
// the parser keeps only the first 1400 significant digits (plus whether any
// later digit is non-zero), and a finite pair spans at most 2^-1074 to 2^1024.
//
// Build rule: binary64 steps appear only in ldexp of an exact integer and in
// the comparisons; compile with -ffp-contract=off like the rest of the
// library.
#include "dubla_text_exact.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quadd {
namespace {

// ---------------------------------------------------------------------------
// Natural numbers in base 2^32, little-endian, no leading zero limb (zero is
// the empty vector).
// ---------------------------------------------------------------------------
struct big {
    std::vector<uint32_t> d;

    big() = default;
    explicit big(uint64_t v) {
        while (v) {
            d.push_back((uint32_t)v);
            v >>= 32;
        }
    }
    bool zero() const { return d.empty(); }
    void trim() {
        while (!d.empty() && d.back() == 0) d.pop_back();
    }
    // Number of significant bits (0 for zero).
    int64_t bits() const {
        if (d.empty()) return 0;
        return (int64_t)(d.size() - 1) * 32 + (32 - __builtin_clz(d.back()));
    }
    // Trailing zero bits (of a non-zero number).
    int64_t ctz() const {
        size_t i = 0;
        while (d[i] == 0) i++;
        return (int64_t)i * 32 + __builtin_ctz(d[i]);
    }
    bool odd() const { return !d.empty() && (d[0] & 1); }
    // The value, when below 2^64.
    uint64_t low64() const {
        uint64_t v = 0;
        if (d.size() > 0) v = d[0];
        if (d.size() > 1) v |= (uint64_t)d[1] << 32;
        return v;
    }
};

int cmp(const big &a, const big &b) {
    if (a.d.size() != b.d.size()) return a.d.size() < b.d.size() ? -1 : 1;
    for (size_t i = a.d.size(); i-- > 0;)
        if (a.d[i] != b.d[i]) return a.d[i] < b.d[i] ? -1 : 1;
    return 0;
}

void mul_small_add(big &a, uint32_t m, uint32_t add = 0) {
    uint64_t carry = add;
    for (auto &limb : a.d) {
        uint64_t t = (uint64_t)limb * m + carry;
        limb = (uint32_t)t;
        carry = t >> 32;
    }
    if (carry) a.d.push_back((uint32_t)carry);
    a.trim();
}

big mul(const big &a, const big &b) {
    if (a.zero() || b.zero()) return big();
    big r;
    r.d.assign(a.d.size() + b.d.size(), 0);
    for (size_t i = 0; i < a.d.size(); i++) {
        uint64_t carry = 0;
        const uint64_t ai = a.d[i];
        for (size_t j = 0; j < b.d.size(); j++) {
            uint64_t t = ai * b.d[j] + r.d[i + j] + carry;
            r.d[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        r.d[i + b.d.size()] = (uint32_t)carry;
    }
    r.trim();
    return r;
}

big add(const big &a, const big &b) {
    const big &x = a.d.size() >= b.d.size() ? a : b;
    const big &y = a.d.size() >= b.d.size() ? b : a;
    big r;
    r.d.resize(x.d.size() + 1);
    uint64_t carry = 0;
    for (size_t i = 0; i < x.d.size(); i++) {
        uint64_t t = (uint64_t)x.d[i] + (i < y.d.size() ? y.d[i] : 0) + carry;
        r.d[i] = (uint32_t)t;
        carry = t >> 32;
    }
    r.d[x.d.size()] = (uint32_t)carry;
    r.trim();
    return r;
}

// a - b, assumes a >= b.
big sub(const big &a, const big &b) {
    big r;
    r.d.resize(a.d.size());
    int64_t borrow = 0;
    for (size_t i = 0; i < a.d.size(); i++) {
        int64_t t = (int64_t)a.d[i] - (i < b.d.size() ? b.d[i] : 0) - borrow;
        borrow = t < 0;
        r.d[i] = (uint32_t)(t + (borrow << 32));
    }
    r.trim();
    return r;
}

big shl(const big &a, int64_t n) {
    if (a.zero() || n == 0) return a;
    const size_t limbs = (size_t)(n / 32);
    const int s = (int)(n % 32);
    big r;
    r.d.assign(limbs + a.d.size() + 1, 0);
    if (s == 0) {
        std::copy(a.d.begin(), a.d.end(), r.d.begin() + (std::ptrdiff_t)limbs);
    } else {
        uint32_t carry = 0;
        for (size_t i = 0; i < a.d.size(); i++) {
            r.d[limbs + i] = (a.d[i] << s) | carry;
            carry = a.d[i] >> (32 - s);
        }
        r.d[limbs + a.d.size()] = carry;
    }
    r.trim();
    return r;
}

// Quotient and remainder of a / b (b non-zero): Knuth's algorithm D.
void divmod(const big &a, const big &b, big &q, big &r) {
    if (cmp(a, b) < 0) {
        q = big();
        r = a;
        return;
    }
    const size_t n = b.d.size();
    if (n == 1) {
        const uint64_t v = b.d[0];
        q.d.assign(a.d.size(), 0);
        uint64_t rem = 0;
        for (size_t i = a.d.size(); i-- > 0;) {
            const uint64_t cur = (rem << 32) | a.d[i];
            q.d[i] = (uint32_t)(cur / v);
            rem = cur % v;
        }
        q.trim();
        r = big(rem);
        return;
    }
    const int s = __builtin_clz(b.d.back());
    const big vb = shl(b, s);
    big ub = shl(a, s);
    const std::vector<uint32_t> &v = vb.d;
    std::vector<uint32_t> u = std::move(ub.d);
    u.resize(a.d.size() + 1, 0);
    const size_t m = u.size() - n - 1;
    q.d.assign(m + 1, 0);
    const uint64_t B = (uint64_t)1 << 32;
    for (size_t j = m + 1; j-- > 0;) {
        const uint64_t num = ((uint64_t)u[j + n] << 32) | u[j + n - 1];
        uint64_t qhat = num / v[n - 1];
        uint64_t rhat = num % v[n - 1];
        while (qhat >= B || qhat * v[n - 2] > ((rhat << 32) | u[j + n - 2])) {
            qhat--;
            rhat += v[n - 1];
            if (rhat >= B) break;
        }
        // u[j .. j+n] -= qhat * v
        int64_t borrow = 0;
        uint64_t carry = 0;
        for (size_t i = 0; i < n; i++) {
            const uint64_t p = qhat * v[i] + carry;
            carry = p >> 32;
            const int64_t t = (int64_t)u[i + j] - (int64_t)(uint32_t)p - borrow;
            u[i + j] = (uint32_t)t;
            borrow = t < 0;
        }
        const int64_t t = (int64_t)u[j + n] - (int64_t)carry - borrow;
        u[j + n] = (uint32_t)t;
        if (t < 0) {
            // qhat was one too large: add v back.
            qhat--;
            uint64_t c = 0;
            for (size_t i = 0; i < n; i++) {
                const uint64_t s2 = (uint64_t)u[i + j] + v[i] + c;
                u[i + j] = (uint32_t)s2;
                c = s2 >> 32;
            }
            u[j + n] = (uint32_t)((uint64_t)u[j + n] + c);
        }
        q.d[j] = (uint32_t)qhat;
    }
    q.trim();
    // Remainder: u[0 .. n-1] >> s.
    r.d.assign(n, 0);
    for (size_t i = 0; i < n; i++) {
        uint32_t lo = u[i] >> s;
        uint32_t hi = (s && i + 1 < u.size()) ? u[i + 1] << (32 - s) : 0;
        r.d[i] = s ? (lo | hi) : u[i];
    }
    r.trim();
}

// 5^k.  Powers up to 5^2047 (all that finite pairs and 32-digit texts
// need) are kept per thread once computed; larger ones are built by squaring.
constexpr int64_t kPow5Cached = 2048;

const big &pow5_cached(int64_t k) {
    static thread_local std::vector<big> cache{big(1)};
    while ((int64_t)cache.size() <= k) {
        big next = cache.back();
        mul_small_add(next, 5);
        cache.push_back(std::move(next));
    }
    return cache[(size_t)k];
}

// a * 5^k without copying a cached power.
big mul_pow5(const big &a, int64_t k);

big pow5(int64_t k) {
    if (k < kPow5Cached) return pow5_cached(k);
    big r(1), base(5);
    while (k) {
        if (k & 1) r = mul(r, base);
        k >>= 1;
        if (k) base = mul(base, base);
    }
    return r;
}

big mul_pow5(const big &a, int64_t k) { return k < kPow5Cached ? mul(a, pow5_cached(k)) : mul(a, pow5(k)); }

// Decimal digits of a (no leading zeros; "0" for zero).
std::string to_decimal(big a) {
    if (a.zero()) return "0";
    std::vector<uint32_t> chunks;  // base 10^9, least significant first
    chunks.reserve(a.d.size() * 32 / 29 + 1);
    while (!a.zero()) {
        uint64_t rem = 0;
        for (size_t i = a.d.size(); i-- > 0;) {
            const uint64_t cur = (rem << 32) | a.d[i];
            a.d[i] = (uint32_t)(cur / 1000000000u);
            rem = cur % 1000000000u;
        }
        a.trim();
        chunks.push_back((uint32_t)rem);
    }
    std::string s(chunks.size() * 9, '0');
    size_t pos = s.size();
    for (uint32_t c : chunks)
        for (int k = 0; k < 9; k++, c /= 10) s[--pos] = (char)('0' + c % 10);
    const size_t first = s.find_first_not_of('0');
    return s.substr(first);
}

// A run of decimal digits (nothing else) as a big integer.
big from_decimal(const char *p, size_t n) {
    big r;
    size_t i = 0;
    const size_t head = n % 9;
    uint32_t chunk = 0;
    for (; i < head; i++) chunk = chunk * 10 + (uint32_t)(p[i] - '0');
    r = big(chunk);
    while (i < n) {
        chunk = 0;
        for (int k = 0; k < 9; k++, i++) chunk = chunk * 10 + (uint32_t)(p[i] - '0');
        mul_small_add(r, 1000000000u, chunk);
    }
    return r;
}

// ---------------------------------------------------------------------------
// binary64 pieces
// ---------------------------------------------------------------------------
uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// |d| = m * 2^e for finite d (m = 0 for zero, then e = 0).
void decompose(double d, uint64_t &m, int &e) {
    const uint64_t b = bits_of(d);
    const int be = (int)((b >> 52) & 0x7FF);
    m = b & ((UINT64_C(1) << 52) - 1);
    if (be == 0) {
        e = -1074;
    } else {
        m |= UINT64_C(1) << 52;
        e = be - 1075;
    }
    if (m == 0) e = 0;
}

// A signed exact value: (-1)^neg * mag * 2^exp.
struct exact_value {
    bool neg = false;
    big mag;
    int64_t exp = 0;
};

// The exact value hi + lo of a finite pair.
exact_value exact_of(double hi, double lo) {
    uint64_t mh, ml;
    int eh, el;
    decompose(hi, mh, eh);
    decompose(lo, ml, el);
    exact_value v;
    if (mh == 0 && ml == 0) {
        v.neg = std::signbit(hi);  // a zero carries the sign of its high part
        return v;
    }
    if (ml == 0) {
        v.neg = std::signbit(hi);
        v.mag = big(mh);
        v.exp = eh;
        return v;
    }
    if (mh == 0) {
        v.neg = std::signbit(lo);
        v.mag = big(ml);
        v.exp = el;
        return v;
    }
    const int e = std::min(eh, el);
    const big a = shl(big(mh), eh - e), b = shl(big(ml), el - e);
    const bool nh = std::signbit(hi), nl = std::signbit(lo);
    v.exp = e;
    if (nh == nl) {
        v.neg = nh;
        v.mag = add(a, b);
    } else {
        const int c = cmp(a, b);
        if (c == 0) return exact_value{};  // exactly zero: +0
        v.neg = c > 0 ? nh : nl;
        v.mag = c > 0 ? sub(a, b) : sub(b, a);
    }
    return v;
}

// The binary64 nearest to (-1)^neg * num / den * 2^b2 (num, den non-zero),
// ties to even, with overflow to infinity and gradual underflow.
double round_ratio(bool neg, const big &num, const big &den, int64_t b2) {
    const double sign = neg ? -1.0 : 1.0;
    const int64_t bn = num.bits(), bd = den.bits();
    const int64_t s = bn - bd + b2;  // value in [2^(s-1), 2^(s+1))
    if (s - 1 >= 1024) return sign * HUGE_VAL;
    if (s + 1 <= -1075) return sign * 0.0;
    // q = floor(num * 2^t / den) lies in [2^55, 2^57).
    const int64_t t = 56 - (bn - bd);
    big q, r;
    if (t >= 0)
        divmod(shl(num, t), den, q, r);
    else
        divmod(num, shl(den, -t), q, r);
    const uint64_t qv = q.low64();
    const bool sticky = !r.zero();
    const int qbits = 64 - __builtin_clzll(qv);
    const int64_t ev = qbits - 1 + b2 - t;  // exponent of the leading bit
    const int64_t u = std::max<int64_t>(ev - 52, -1074);  // exponent of the unit in the last place
    const int64_t shift = u - (b2 - t);
    if (shift >= 60) return sign * 0.0;  // below a quarter of the smallest unit
    uint64_t m = qv >> shift;
    const uint64_t rest = qv & ((UINT64_C(1) << shift) - 1);
    const uint64_t half = UINT64_C(1) << (shift - 1);
    if (rest > half || (rest == half && (sticky || (m & 1)))) m++;
    return sign * std::ldexp((double)m, (int)u);
}

// The nearest pair to (-1)^neg * num / den * 2^b2 (num non-zero).
float128 nearest_pair(bool neg, const big &num, const big &den, int64_t b2) {
    const double hi = round_ratio(neg, num, den, b2);
    if (std::isinf(hi)) return dubla_from_hi_lo(hi, 0.0);
    uint64_t mh;
    int eh;
    decompose(hi, mh, eh);
    // v - hi = (num * 2^(b2-c) - mh * den * 2^(eh-c)) * 2^c / den, c = min(b2, eh),
    // with the sign of v (mh = 0 when hi rounded to zero).
    const int64_t c = std::min<int64_t>(b2, eh);
    const big a = shl(num, b2 - c);
    const big b = mh ? shl(mul(big(mh), den), eh - c) : big();
    const int k = cmp(a, b);
    if (k == 0) return dubla_from_hi_lo(hi, 0.0);
    const double lo = k > 0 ? round_ratio(neg, sub(a, b), den, c) : round_ratio(!neg, sub(b, a), den, c);
    // A low part that rounds to zero is +0.0, whatever the sign of the remainder.
    return dubla_from_hi_lo(hi, lo == 0.0 ? 0.0 : lo);
}

// The nearest pair to (-1)^neg * D * 10^x.
float128 pair_from_decimal(bool neg, const big &D, int64_t x) {
    if (D.zero()) return dubla_from_hi_lo(neg ? -0.0 : 0.0, 0.0);
    // Far outside the range: leave before building huge powers of five.
    const int64_t bits = D.bits();
    if (x > 400) return dubla_from_hi_lo(neg ? -HUGE_VAL : HUGE_VAL, 0.0);  // D >= 1
    if ((double)(bits + 1) * 0.30103 + (double)x < -330.0) return dubla_from_hi_lo(neg ? -0.0 : 0.0, 0.0);
    if (x >= 0) return nearest_pair(neg, mul_pow5(D, x), big(1), x);
    if (-x < kPow5Cached) return nearest_pair(neg, D, pow5_cached(-x), x);
    return nearest_pair(neg, D, pow5(-x), x);
}

// ---------------------------------------------------------------------------
// Rounding an exact value to decimal digits
// ---------------------------------------------------------------------------

// q = floor(|v| * 10^p) and whether rounding to nearest, ties to even, adds
// one to it, for v = mag * 2^exp; `inexact` tells whether there was a fraction.
void scaled_divide(const exact_value &v, int64_t p, big &q, bool &round_up, bool *inexact = nullptr) {
    big num = v.mag, den(1);
    if (p > 0) num = mul_pow5(num, p);
    if (p < 0) den = pow5(-p);
    const int64_t b = v.exp + p;
    if (b >= 0)
        num = shl(num, b);
    else
        den = shl(den, -b);
    big r;
    divmod(num, den, q, r);
    if (inexact) *inexact = !r.zero();
    round_up = false;
    if (r.zero()) return;
    const int c = cmp(shl(r, 1), den);
    round_up = c > 0 || (c == 0 && q.odd());
}

// round(|v| * 10^p), ties to even.
big scaled_round(const exact_value &v, int64_t p) {
    big q;
    bool up;
    scaled_divide(v, p, q, up);
    return up ? add(q, big(1)) : q;
}

// floor(log10(|v|)) estimated from the binary exponent; off by at most one.
int64_t log10_estimate(const exact_value &v) {
    const int64_t nb = v.mag.bits();
    // Leading 64 bits as a double times 2^(nb - 64 + exp).
    const big top = nb > 64 ? [&] {
        big t;
        t.d.assign(v.mag.d.end() - 2, v.mag.d.end());
        return t;
    }() : v.mag;
    const int64_t topbits = top.bits();
    const double lead = (double)top.low64();
    const double lg = std::log10(lead) + (double)(nb - topbits + v.exp) * 0.30102999566398120;
    return (int64_t)std::floor(lg);
}

decimal_digits digits_of(bool neg, const big &q, int64_t point_after) {
    decimal_digits out;
    out.negative = neg;
    if (q.zero()) return out;
    out.digits = to_decimal(q);
    out.point = (int)(point_after + (int64_t)out.digits.size());
    // Trailing zeros carry no information in this form.
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

// The exact value of a finite pair, with its sign.
exact_value finite_exact(const float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    return exact_of(hi, lo);
}

// n significant digits of a non-zero exact value: (q, k) with q in
// [10^(n-1), 10^n) and |v| ~ q * 10^(k - n + 1).
void significant(const exact_value &v, int n, big &q, int64_t &k) {
    k = log10_estimate(v);
    const big lowlim = shl(pow5(n - 1), n - 1);  // 10^(n-1)
    const big highlim = shl(pow5(n), n);         // 10^n
    bool up;
    for (;;) {
        scaled_divide(v, n - 1 - k, q, up);
        if (cmp(q, highlim) >= 0) {
            k++;
            continue;
        }
        if (cmp(q, lowlim) < 0) {
            k--;
            continue;
        }
        break;
    }
    if (up) q = add(q, big(1));
    if (cmp(q, highlim) == 0) {
        q = lowlim;
        k++;
    }
}

// All digits of the exact (non-zero) value: (digit string, k) with the first
// digit worth 10^k.
void exact_digits(const exact_value &v, std::string &digits, int64_t &k) {
    big q = v.mag;
    int64_t x = 0;  // v = q * 10^x
    if (v.exp >= 0)
        q = shl(q, v.exp);
    else {
        q = mul_pow5(q, -v.exp);
        x = v.exp;
    }
    digits = to_decimal(q);
    k = x + (int64_t)digits.size() - 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

constexpr int kExactDigitsMax = 1500;
constexpr int kExactDecimalsMax = 1100;

decimal_digits exact_decimal(const exact_value &v) {
    std::string digits;
    int64_t k;
    exact_digits(v, digits, k);
    return decimal_digits{v.neg, digits, (int)(k + 1)};
}

bool same_pair(const float128 &a, double hi, double lo) {
    double ah, al;
    a.extract(ah, al);
    return bits_of(ah) == bits_of(hi) && bits_of(al) == bits_of(lo);
}

// ---------------------------------------------------------------------------
// Text assembly
// ---------------------------------------------------------------------------
std::string exponent_text(int64_t e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "e%c%02lld", e < 0 ? '-' : '+', (long long)(e < 0 ? -e : e));
    return buf;
}

// Digits d (no leading zeros, or empty for zero) worth 0.d * 10^point, laid
// out in fixed notation with exactly `decimals` digits after the point
// (digits beyond are assumed zero; d must not reach further).
std::string layout_fixed(const std::string &d, int64_t point, int64_t decimals, bool keep_point) {
    std::string s;
    if (d.empty() || point <= 0) {
        s = "0";
    } else {
        s = d.substr(0, (size_t)std::min<int64_t>(point, (int64_t)d.size()));
        if (point > (int64_t)d.size()) s.append((size_t)(point - (int64_t)d.size()), '0');
    }
    if (decimals > 0 || keep_point) s += '.';
    for (int64_t i = 0; i < decimals; i++) {
        const int64_t idx = point + i;  // digit index in d
        s += (idx >= 0 && idx < (int64_t)d.size() && !d.empty()) ? d[(size_t)idx] : '0';
    }
    return s;
}

std::string layout_scientific(const std::string &d, int64_t point, int64_t n, bool keep_point) {
    std::string s(1, d.empty() ? '0' : d[0]);
    if (n > 1 || keep_point) s += '.';
    for (int64_t i = 1; i < n; i++) s += i < (int64_t)d.size() ? d[(size_t)i] : '0';
    return s + exponent_text(d.empty() ? 0 : point - 1);
}

std::string special_text(double hi, double lo, bool &special) {
    special = true;
    const double s = hi + lo;
    if (std::isnan(hi) || (std::isfinite(hi) && std::isnan(s))) return "nan";
    if (std::isinf(hi)) return hi < 0 ? "-inf" : "inf";
    if (!std::isfinite(lo)) return std::isnan(s) ? "nan" : (s < 0 ? "-inf" : "inf");
    special = false;
    return std::string();
}

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------
constexpr size_t kMaxDigits = 1400;

[[noreturn]] void bad_text(std::string_view text, const char *what) {
    std::string shown;
    for (char c : text.substr(0, 200)) {
        if ((unsigned char)c < 0x20 || (unsigned char)c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", (unsigned)(unsigned char)c);
            shown += buf;
        } else {
            shown += c;
        }
    }
    if (text.size() > 200) shown += "...";
    throw std::invalid_argument(std::string("could not convert text to float128 (") + what + "): '" + shown + "'");
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool equal_nocase(std::string_view a, const char *word) {
    const size_t n = std::strlen(word);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// A cursor over the text being read; every reader either consumes a complete
// token or reports where the text stops being a number.
struct reader {
    std::string_view s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    char peek() const { return i < s.size() ? s[i] : '\0'; }
};

// A run of digits with single underscores between them; each digit goes to
// `take`.  Returns the number of digits (0 when there is no digit here); a
// misplaced underscore is an error.
template <class Digit, class Take>
size_t digit_run(reader &r, std::string_view text, Digit is_d, Take take) {
    size_t n = 0;
    while (!r.done()) {
        const char c = r.peek();
        if (is_d(c)) {
            take(c);
            n++;
            r.i++;
        } else if (c == '_' && n > 0 && r.i + 1 < r.s.size() && is_d(r.s[r.i + 1])) {
            r.i++;
        } else if (c == '_') {
            bad_text(text, "misplaced underscore");
        } else {
            break;
        }
    }
    return n;
}

// A decimal exponent value, saturated far beyond any meaningful range.
int64_t exponent_run(reader &r, std::string_view text) {
    bool neg = false;
    if (r.peek() == '+' || r.peek() == '-') {
        neg = r.peek() == '-';
        r.i++;
    }
    int64_t e = 0;
    const size_t n = digit_run(r, text, is_digit, [&](char c) {
        if (e < 1000000000) e = e * 10 + (c - '0');
    });
    if (n == 0) bad_text(text, "exponent without digits");
    return neg ? -e : e;
}

// Significant digits gathered from a decimal text: the first kMaxDigits
// after leading zeros, whether any later digit is non-zero, and the decimal
// exponent of the digit after the last kept one.
struct digit_sink {
    std::string kept;
    bool sticky = false;
    int64_t dropped_int = 0;  // integer-part digits not kept (each worth a factor 10)
    int64_t frac_kept = 0;    // fraction digits kept (each worth a factor 1/10)
};

float128 parse_decimal(reader &r, std::string_view text, bool neg) {
    digit_sink g;
    auto take_int = [&](char c) {
        if (g.kept.empty() && c == '0') return;
        if (g.kept.size() < kMaxDigits) {
            g.kept += c;
        } else {
            g.dropped_int++;
            g.sticky |= c != '0';
        }
    };
    auto take_frac = [&](char c) {
        if (g.kept.empty() && c == '0') {
            g.frac_kept++;  // a leading zero after the point only moves the exponent
            return;
        }
        if (g.kept.size() < kMaxDigits) {
            g.kept += c;
            g.frac_kept++;
        } else {
            g.sticky |= c != '0';
        }
    };
    const size_t n_int = digit_run(r, text, is_digit, take_int);
    size_t n_frac = 0;
    if (r.peek() == '.') {
        r.i++;
        n_frac = digit_run(r, text, is_digit, take_frac);
    }
    if (n_int == 0 && n_frac == 0) bad_text(text, "no digits");
    int64_t e = 0;
    if (r.peek() == 'e' || r.peek() == 'E') {
        r.i++;
        e = exponent_run(r, text);
    }
    if (g.kept.empty()) return dubla_from_hi_lo(neg ? -0.0 : 0.0, 0.0);
    if (g.sticky) g.kept += '1', g.frac_kept++;  // stands for the non-zero tail
    const big D = from_decimal(g.kept.data(), g.kept.size());
    int64_t x = e + g.dropped_int - g.frac_kept;
    // frac_kept is bounded by the text length; clamp x so that huge texts of
    // zeros cannot overflow (pair_from_decimal saturates far before).
    x = std::max<int64_t>(std::min<int64_t>(x, 4000000000LL), -4000000000LL);
    return pair_from_decimal(neg, D, x);
}

// Hexadecimal significand: bits gathered as a big integer and a binary exponent.
float128 parse_hex_body(reader &r, std::string_view text, bool neg) {
    big m;
    int64_t shift = 0;  // value = m * 2^shift
    bool sticky = false;
    size_t sig = 0;  // significant hex digits kept
    auto take = [&](char c, bool frac) {
        const int v = hex_value(c);
        if (sig == 0 && v == 0) {
            if (frac) shift -= 4;
            return;
        }
        if (sig < kMaxDigits) {
            mul_small_add(m, 16, (uint32_t)v);
            sig++;
            if (frac) shift -= 4;
        } else {
            sticky |= v != 0;
            if (!frac) shift += 4;
        }
    };
    auto is_hex = [](char c) { return hex_value(c) >= 0; };
    const size_t n_int = digit_run(r, text, is_hex, [&](char c) { take(c, false); });
    size_t n_frac = 0;
    if (r.peek() == '.') {
        r.i++;
        n_frac = digit_run(r, text, is_hex, [&](char c) { take(c, true); });
    }
    if (n_int == 0 && n_frac == 0) bad_text(text, "no hexadecimal digits");
    int64_t e = 0;
    if (r.peek() == 'p' || r.peek() == 'P') {
        r.i++;
        e = exponent_run(r, text);
    }
    if (m.zero()) return dubla_from_hi_lo(neg ? -0.0 : 0.0, 0.0);
    if (sticky) {
        m = add(shl(m, 1), big(1));
        shift -= 1;
    }
    int64_t b2 = e + shift;
    b2 = std::max<int64_t>(std::min<int64_t>(b2, 8000000000LL), -8000000000LL);
    return nearest_pair(neg, m, big(1), b2);
}

// inf, infinity or nan at the cursor (any case); false when none is there.
bool parse_word(reader &r, bool neg, float128 &out) {
    const std::string_view rest = r.s.substr(r.i);
    size_t len = 0;
    while (len < rest.size() && ((rest[len] >= 'a' && rest[len] <= 'z') || (rest[len] >= 'A' && rest[len] <= 'Z')))
        len++;
    const std::string_view word = rest.substr(0, len);
    if (equal_nocase(word, "inf") || equal_nocase(word, "infinity")) {
        out = dubla_from_hi_lo(neg ? -HUGE_VAL : HUGE_VAL, 0.0);
    } else if (equal_nocase(word, "nan")) {
        out = dubla_from_hi_lo(neg ? -std::numeric_limits<double>::quiet_NaN()
                                   : std::numeric_limits<double>::quiet_NaN(),
                               0.0);
    } else {
        return false;
    }
    r.i += len;
    return true;
}

bool read_sign(reader &r) {
    if (r.peek() == '+' || r.peek() == '-') return r.s[r.i++] == '-';
    return false;
}

void skip_space(reader &r) {
    while (!r.done() && is_space(r.peek())) r.i++;
}

void check_no_nul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) bad_text(text, "NUL byte in the text");
}

// One hexadecimal term of the pair form: [sign] [0x] body, or a word.
float128 hex_term(reader &r, std::string_view text) {
    const bool neg = read_sign(r);
    float128 out;
    if (parse_word(r, neg, out)) return out;
    if (r.peek() == '0' && r.i + 1 < r.s.size() && (r.s[r.i + 1] == 'x' || r.s[r.i + 1] == 'X')) r.i += 2;
    return parse_hex_body(r, text, neg);
}

// Python float.hex() of one binary64.
std::string hex_of(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    const uint64_t b = bits_of(d);
    std::string s = (b >> 63) ? "-" : "";
    const int be = (int)((b >> 52) & 0x7FF);
    const uint64_t frac = b & ((UINT64_C(1) << 52) - 1);
    char buf[48];
    if (be == 0 && frac == 0) return s + "0x0.0p+0";
    if (be == 0)
        std::snprintf(buf, sizeof buf, "0x0.%013llxp-1022", (unsigned long long)frac);
    else
        std::snprintf(buf, sizeof buf, "0x1.%013llxp%+d", (unsigned long long)frac, be - 1023);
    return s + buf;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------
bool is_canonical(const float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    if (!std::isfinite(hi) || !std::isfinite(lo)) return false;
    if (lo == 0.0) return !std::signbit(lo);
    if (hi == 0.0) return false;
    // |lo| at most half the gap from hi to its neighbour on lo's side (the
    // gap below a power of two is half the one above).
    uint64_t m;
    int e;
    decompose(hi, m, e);
    double gap = std::ldexp(1.0, e);
    if (m == (UINT64_C(1) << 52) && (lo < 0) != (hi < 0) && e > -1074) gap *= 0.5;
    return std::fabs(lo) <= gap * 0.5;
}

decimal_digits round_significant(const float128 &x, int n) {
    const exact_value v = finite_exact(x);
    if (n < 1) n = 1;
    if (v.mag.zero()) return decimal_digits{v.neg, std::string(), 0};
    // A finite pair has at most 1400 significant digits (10^308 down to
    // 2^-1074, which has 1074 decimals): more digits are the exact ones.
    if (n > kExactDigitsMax) return exact_decimal(v);
    big q;
    int64_t k;
    significant(v, n, q, k);
    return digits_of(v.neg, q, k - n + 1);
}

decimal_digits round_decimals(const float128 &x, int decimals) {
    const exact_value v = finite_exact(x);
    if (decimals < 0) decimals = 0;
    if (v.mag.zero()) return decimal_digits{v.neg, std::string(), 0};
    if (decimals > kExactDecimalsMax) return exact_decimal(v);  // 2^-1074 has 1074 decimals
    return digits_of(v.neg, scaled_round(v, decimals), -(int64_t)decimals);
}

namespace {
// Lower bounds of the distances from the exact value (digits `all`, no
// trailing zeros) to its n-digit floor and ceiling, in units of 10^-18 of the
// n-th digit, from the next 18 digits; exact when nothing is dropped.
struct tail_bounds {
    double floor_lb, ceil_lb;
    bool exact;
};

tail_bounds tail_of(const std::string &all, size_t n) {
    uint64_t t = 0;
    for (size_t i = n; i < n + 18; i++) t = t * 10 + (i < all.size() ? (uint64_t)(all[i] - '0') : 0);
    const bool more = all.size() > n + 18;  // a non-zero digit beyond (the last digit is non-zero)
    return tail_bounds{(double)t, (double)(UINT64_C(1000000000000000000) - t - (more ? 1 : 0)), all.size() <= n};
}

// Whether a distance of at least lb * 10^-18 units of 10^log_unit is beyond log_far.
bool beyond(double lb, double log_unit, double log_far) { return lb > 0.0 && std::log10(lb) - 18.0 + log_unit > log_far; }

// Shortest digits of a canonical pair whose exact value v is a midpoint (lo
// is half the gap to the neighbour of an odd hi): v itself reads back as the
// even neighbour, the numbers just on hi's side of v read back as the pair.
// So the candidate with n digits is the nearest n-digit decimal strictly on
// that side; `all` (the digits of v, worth 0.d * 10^(k+1)) is extended with
// zeros as far as needed.
decimal_digits shortest_inside_tie(const exact_value &v, const std::string &all, int64_t k, double hi, double lo,
                                   double log_far) {
    const bool down = (lo > 0) == (hi > 0);  // towards hi the magnitude decreases
    std::string digits = all;
    for (size_t n = 1; n < all.size() + 400; n++) {
        if (digits.size() < n + 1) digits.resize(n + 1, '0');
        const tail_bounds t = tail_of(all, n);
        const double lb = down ? (t.exact ? 1e18 : t.floor_lb) : t.ceil_lb;
        if (beyond(lb, (double)(k - (int64_t)n + 1), log_far)) continue;
        big c = from_decimal(digits.data(), n);
        if (down && t.exact)
            c = sub(c, big(1));
        else if (!down)
            c = add(c, big(1));
        const int64_t x10 = k - (int64_t)n + 1;
        if (same_pair(pair_from_decimal(v.neg, c, x10), hi, lo)) return digits_of(v.neg, c, x10);
    }
    // Not reached for a canonical pair: the side of v next to hi holds
    // numbers that read back as the pair within about 2^-108 |v| of v.
    return decimal_digits{v.neg, all, (int)(k + 1)};
}
}  // namespace

decimal_digits shortest_digits(const float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    const exact_value v = exact_of(hi, lo);
    if (v.mag.zero()) return decimal_digits{v.neg, std::string(), 0};
    std::string all;
    int64_t k;
    exact_digits(v, all, k);
    decimal_digits exact{v.neg, all, (int)(k + 1)};
    if (!is_canonical(x)) return exact;
    // Every value within half an ulp of lo (2^-1075 when lo is zero) of the
    // exact value can read back as this pair, none further away; a candidate
    // clearly further (a lower bound of its distance above twice that) is
    // skipped without parsing it.  Distances are compared as decimal
    // logarithms, so that they never underflow.
    uint64_t ml;
    int el;
    decompose(lo, ml, el);
    const double log_ulp_lo =
        lo == 0.0 ? -1074 * 0.30102999566398120
                  : std::max(el + 64 - __builtin_clzll(ml) - 53, -1074) * 0.30102999566398120;
    const double log_far = log_ulp_lo + 0.30103;
    if (hi + lo != hi) return shortest_inside_tie(v, all, k, hi, lo, log_far);
    for (size_t n = 1; n < all.size(); n++) {
        // The dropped tail as a fraction of one unit in the n-th digit.
        const tail_bounds t = tail_of(all, n);
        const double log_unit = (double)(k - (int64_t)n + 1);
        const bool floor_far = beyond(t.floor_lb, log_unit, log_far);
        const bool ceil_far = beyond(t.ceil_lb, log_unit, log_far);
        if (floor_far && ceil_far) continue;
        // Candidates: the nearest n-digit decimal first (ties to even), then the other neighbour.
        big f = from_decimal(all.data(), n);
        big c = add(f, big(1));
        const char first = all[n];
        bool after = false;
        for (size_t i = n + 1; i < all.size() && !after; i++) after = all[i] != '0';
        const bool up = first > '5' || (first == '5' && (after || f.odd()));
        const big *order[2] = {up ? &c : &f, up ? &f : &c};
        const bool far[2] = {up ? ceil_far : floor_far, up ? floor_far : ceil_far};
        for (int j = 0; j < 2; j++) {
            if (far[j]) continue;
            const int64_t x10 = k - (int64_t)n + 1;
            if (same_pair(pair_from_decimal(v.neg, *order[j], x10), hi, lo)) return digits_of(v.neg, *order[j], x10);
        }
    }
    return exact;
}

std::string to_string_exact(const float128 &x, int digits, text_format mode) {
    double hi, lo;
    x.extract(hi, lo);
    bool special;
    std::string sp = special_text(hi, lo, special);
    if (special) return sp;
    decimal_digits r;
    std::string body;
    switch (mode) {
    case text_format::scientific: {
        const int n = std::max(digits, 1);
        r = round_significant(x, n);
        body = layout_scientific(r.digits, r.point, n, false);
        break;
    }
    case text_format::fixed: {
        const int n = std::max(digits, 0);
        r = round_decimals(x, n);
        body = layout_fixed(r.digits, r.point, n, false);
        break;
    }
    case text_format::general: {
        const int p = std::max(digits, 1);
        r = round_significant(x, p);
        const int64_t e = r.digits.empty() ? 0 : r.point - 1;
        if (e >= -4 && e < p) {
            const int64_t dec = std::max<int64_t>((int64_t)r.digits.size() - r.point, 0);
            body = layout_fixed(r.digits, r.point, dec, false);
        } else {
            body = layout_scientific(r.digits, r.point, std::max<int64_t>((int64_t)r.digits.size(), 1), false);
        }
        break;
    }
    case text_format::shortest: {
        r = shortest_digits(x);
        const int64_t e = r.digits.empty() ? 0 : r.point - 1;
        if (e >= -4 && e < 32) {
            const int64_t dec = std::max<int64_t>((int64_t)r.digits.size() - r.point, 1);
            body = layout_fixed(r.digits, r.point, dec, false);
        } else {
            body = layout_scientific(r.digits, r.point, std::max<int64_t>((int64_t)r.digits.size(), 1), false);
        }
        break;
    }
    }
    return (r.negative ? "-" : "") + body;
}

std::string to_string_exact(const float128 &x, int digits) {
    if (digits < 0) return to_string_exact(x, 0, text_format::shortest);
    double hi, lo;
    x.extract(hi, lo);
    bool special;
    std::string sp = special_text(hi, lo, special);
    if (special) return sp;
    const int p = std::max(digits, 1);
    const decimal_digits r = round_significant(x, p);
    const int64_t e = r.digits.empty() ? 0 : r.point - 1;
    std::string body;
    if (e >= -4 && e < p)
        body = layout_fixed(r.digits, r.point, p - 1 - e, false);
    else
        body = layout_scientific(r.digits, r.point, p, false);
    return (r.negative ? "-" : "") + body;
}

float128 from_string_exact(std::string_view text) {
    check_no_nul(text);
    reader r{text};
    skip_space(r);
    const bool neg = read_sign(r);
    float128 out;
    if (!parse_word(r, neg, out)) {
        if (r.peek() == '0' && r.i + 1 < text.size() && (text[r.i + 1] == 'x' || text[r.i + 1] == 'X')) {
            r.i += 2;
            out = parse_hex_body(r, text, neg);
        } else {
            out = parse_decimal(r, text, neg);
        }
    }
    skip_space(r);
    if (!r.done()) bad_text(text, "unexpected character");
    return out;
}

std::string to_hex_exact(const float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    if (!std::isfinite(hi)) return hex_of(hi);
    std::string s = hex_of(hi);
    if (bits_of(lo) == 0) return s;
    const std::string l = hex_of(lo);
    return s + (l[0] == '-' ? l : "+" + l);
}

float128 from_hex_exact(std::string_view text) {
    check_no_nul(text);
    reader r{text};
    skip_space(r);
    if (r.done()) bad_text(text, "empty");
    const float128 a = hex_term(r, text);
    if (r.peek() == '+' || r.peek() == '-') {
        // Pair form: each term rounded to binary64 on its own.
        const float128 b = hex_term(r, text);
        skip_space(r);
        if (!r.done()) bad_text(text, "unexpected character");
        double ah, al, bh, bl;
        a.extract(ah, al);
        b.extract(bh, bl);
        if (!std::isfinite(ah) || !std::isfinite(bh)) bad_text(text, "a pair of non-finite terms");
        return dubla_from_hi_lo(ah, bh);
    }
    skip_space(r);
    if (!r.done()) bad_text(text, "unexpected character");
    return a;
}

integer_ratio to_ratio_exact(const float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    if (!std::isfinite(hi) || !std::isfinite(lo) || !std::isfinite(hi + lo))
        throw std::domain_error(std::isnan(hi + lo) ? "cannot convert NaN to an integer ratio"
                                                    : "cannot convert infinity to an integer ratio");
    exact_value v = exact_of(hi, lo);
    if (v.mag.zero()) return integer_ratio{"0", "1"};
    big num = v.mag, den(1);
    if (v.exp >= 0) {
        num = shl(num, v.exp);
    } else {
        const int64_t tz = std::min<int64_t>(num.ctz(), -v.exp);
        big q, r;
        divmod(num, shl(big(1), tz), q, r);
        num = q;
        den = shl(den, -v.exp - tz);
    }
    return integer_ratio{(v.neg ? "-" : "") + to_decimal(num), to_decimal(den)};
}

namespace {
bool parse_int_text(std::string_view s, bool &neg, big &mag) {
    size_t i = 0;
    neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); j++)
        if (!is_digit(s[j])) return false;
    mag = from_decimal(s.data() + i, s.size() - i);
    return true;
}

big from_bytes(const unsigned char *p, size_t n) {
    big r;
    if (p == nullptr) return r;
    r.d.assign((n + 3) / 4, 0);
    for (size_t i = 0; i < n; i++) r.d[i / 4] |= (uint32_t)p[i] << (8 * (i % 4));
    r.trim();
    return r;
}

float128 ratio_pair(bool nn, const big &num, bool dn, const big &den) {
    if (den.zero()) throw std::domain_error("zero denominator");
    const bool neg = nn != dn;
    if (num.zero()) return dubla_from_hi_lo(neg ? -0.0 : 0.0, 0.0);
    return nearest_pair(neg, num, den, 0);
}
}  // namespace

float128 from_ratio(std::string_view num, std::string_view den) {
    bool nn, dn;
    big a, b;
    if (!parse_int_text(num, nn, a)) throw std::invalid_argument("numerator is not a decimal integer");
    if (!parse_int_text(den, dn, b)) throw std::invalid_argument("denominator is not a decimal integer");
    return ratio_pair(nn, a, dn, b);
}

float128 from_ratio_bytes(const unsigned char *num, std::size_t num_len, bool num_negative, const unsigned char *den,
                          std::size_t den_len, bool den_negative) {
    return ratio_pair(num_negative, from_bytes(num, num_len), den_negative, from_bytes(den, den_len));
}

bool is_integer(const float128 &x) {
    double hi, lo;
    x.extract(hi, lo);
    if (!std::isfinite(hi) || !std::isfinite(lo)) return false;
    const exact_value v = exact_of(hi, lo);
    if (v.mag.zero() || v.exp >= 0) return true;
    return v.mag.ctz() >= -v.exp;
}

}  // namespace quadd
