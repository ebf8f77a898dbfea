/* Bits of the header library under a consumer's compiler flags.
 *
 * About 200,000 operations of the header library (the kernel and the
 * elementary functions) on pseudo-random arguments, the bits of both parts
 * of every result folded into one 64-bit checksum, printed in hex.  Built
 * with the flags a consumer might use (-march=native, -mfma with
 * -ffp-contract=fast, GNU and ISO modes, C and C++), the program must print
 * the checksum of the plain build: a multiply-add contracted into a fused
 * one inside the headers changes low parts, and so the checksum.
 *
 * Valid C11 and C++17.  As C++ it goes through quadd::float128 (operators
 * and free functions), as C through the dubla_ functions.  The arguments
 * come from an integer generator: no floating-point operation of this file
 * other than exact ones feeds the library.
 */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#ifdef __cplusplus
#include "float128.hpp"
typedef quadd::float128 num;
static num mk(double hi, double lo) { return num(dubla_from_hi_lo(hi, lo)); }
static dubla raw(num x) { return x.data; }
#define ADD(a, b) ((a) + (b))
#define SUB(a, b) ((a) - (b))
#define MUL(a, b) ((a) * (b))
#define DIV(a, b) ((a) / (b))
#define SQRT(a) quadd::sqrt(a)
#define EXP(a) quadd::exp(a)
#define LOG(a) quadd::log(a)
#define POW(a, b) quadd::pow(a, b)
#define SIN(a) quadd::sin(a)
#define COS(a) quadd::cos(a)
#define TAN(a) quadd::tan(a)
#define ATAN2(a, b) quadd::atan2(a, b)
#define ASIN(a) quadd::asin(a)
#define TANH(a) quadd::tanh(a)
#define FMOD(a, b) quadd::fmod(a, b)
#else
#include "dubla_math.h"
typedef dubla num;
static num mk(double hi, double lo) { return dubla_from_hi_lo(hi, lo); }
static dubla raw(num x) { return x; }
#define ADD dubla_add
#define SUB dubla_sub
#define MUL dubla_mul
#define DIV dubla_div
#define SQRT dubla_sqrt
#define EXP dubla_exp
#define LOG dubla_log
#define POW dubla_pow
#define SIN dubla_sin
#define COS dubla_cos
#define TAN dubla_tan
#define ATAN2 dubla_atan2
#define ASIN dubla_asin
#define TANH dubla_tanh
#define FMOD dubla_fmod
#endif

static uint64_t state = UINT64_C(0x9E3779B97F4A7C15);

/* xorshift64*: the next 64 pseudo-random bits. */
static uint64_t next(void) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * UINT64_C(0x2545F4914F6CDD1D);
}

/* A binary64 with the given biased exponent, a random significand and a
   random sign. */
static double draw(unsigned exponent) {
    uint64_t r = next();
    uint64_t bits = (r & UINT64_C(0x800FFFFFFFFFFFFF)) | ((uint64_t)exponent << 52);
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

/* A normalised pair with |hi| in [2^(e-1023), 2^(e-1022)): the low part is
   a random binary64 below half an ulp of the high part (exponent 53 lower). */
static num pair(unsigned exponent) {
    double hi = draw(exponent);
    double lo = draw(exponent - 54);
    return mk(hi, lo);
}

static double absd(double d) { return d < 0 ? -d : d; }
static num positive(unsigned exponent) {
    double hi, lo;
    dubla_extract(raw(pair(exponent)), &hi, &lo);
    return mk(absd(hi), lo);
}

static uint64_t sum = UINT64_C(0xCBF29CE484222325);

/* Folds both parts of x into the checksum (FNV-1a over the two words). */
static void fold(num x) {
    double part[2];
    int i, k;
    dubla_extract(raw(x), &part[0], &part[1]);
    for (i = 0; i < 2; i++) {
        uint64_t bits;
        memcpy(&bits, &part[i], sizeof bits);
        for (k = 0; k < 8; k++) {
            sum ^= (bits >> (8 * k)) & 0xFF;
            sum *= UINT64_C(0x100000001B3);
        }
    }
}

int main(void) {
    int i;
    /* 12,500 rounds of 16 operations: 200,000 in all. */
    for (i = 0; i < 12500; i++) {
        num a = pair(1023 + (unsigned)(next() % 16) - 8); /* |a| in [2^-8, 2^8) */
        num b = pair(1023 + (unsigned)(next() % 16) - 8);
        num p = positive(1023 + (unsigned)(next() % 40) - 20); /* [2^-20, 2^20) */
        num s = pair(1023 + (unsigned)(next() % 6) - 3);        /* [2^-3, 2^3) */
        num u = pair(1022 - (unsigned)(next() % 4));            /* [2^-4, 1) */
        num x = mk(0.0, 0.0);
        fold(ADD(a, b));
        fold(SUB(a, b));
        fold(MUL(a, b));
        fold(DIV(a, b));
        fold(SQRT(p));
        fold(EXP(s));
        fold(LOG(p));
        fold(POW(p, s));
        fold(SIN(a));
        fold(COS(a));
        fold(TAN(s));
        fold(ATAN2(a, b));
        fold(ASIN(u));
        fold(TANH(s));
        fold(FMOD(a, u));
        /* A chain: the products and sums of one expression kept in the
           registers of the loop. */
        x = ADD(MUL(a, b), MUL(s, u));
        fold(DIV(x, ADD(p, mk(1.0, 0.0))));
    }
    printf("%016" PRIx64 "\n", sum);
    return 0;
}
