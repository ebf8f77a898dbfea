// The bulk API of libdubla (dubla_bulk.hpp), linked like a user links it:
// float128 arrays and (hi, lo) rows give the scalar functions' bits, in
// place too, and large arrays on several threads give the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bit_test_support.hpp"
#include "dubla_bulk.hpp"

namespace {

using dubla_test::bits;
using quadd::float128;

std::vector<float128> values(std::size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-4.0, 4.0);
    std::vector<float128> v;
    for (std::size_t i = 0; i < n; ++i) {
        const double hi = u(rng);
        v.push_back(dubla_from_hi_lo(hi, hi * u(rng) * 0x1p-56));
    }
    v[0] = dubla_from_hi_lo(0.0, 0.0);  // log and div of zero
    v[1] = dubla_from_hi_lo(6.7e299, 1e283);
    return v;
}

bool same(const float128 &x, dubla want) { return bits(x.data) == bits(want); }

TEST(Bulk, Float128AndRowsGiveTheScalarBits) {
    const std::size_t n = 70001;  // several pool chunks and a tail
    const std::vector<float128> a = values(n, 1), b = values(n, 2);
    for (int threads : {1, 4}) {
        quadd::bulk::set_num_threads(threads);
        EXPECT_EQ(quadd::bulk::get_num_threads(), threads);
        std::vector<float128> r(n), e(n), q(n);
        quadd::bulk::mul(a.data(), b.data(), r.data(), n);
        quadd::bulk::exp(a.data(), e.data(), n);
        // Rows: the same memory read as n pairs of doubles, divided in place.
        std::vector<double> rows(2 * n);
        std::memcpy(rows.data(), a.data(), 16 * n);
        quadd::bulk::div(rows.data(), reinterpret_cast<const double *>(b.data()), rows.data(), n);
        for (std::size_t i = 0; i < n; ++i) q[i] = dubla_from_hi_lo(rows[2 * i], rows[2 * i + 1]);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(same(r[i], dubla_mul(a[i].data, b[i].data))) << i;
            ASSERT_TRUE(same(e[i], dubla_exp(a[i].data))) << i;
            ASSERT_TRUE(same(q[i], dubla_div(a[i].data, b[i].data))) << i;
        }
    }
    const std::string target = quadd::bulk::simd_target();
    EXPECT_TRUE(target == "scalar" || target == "sse2" || target == "avx2" || target == "avx512");
    quadd::bulk::add(static_cast<const float128 *>(nullptr), nullptr, nullptr, 0);  // n == 0: nothing read
}

}  // namespace
