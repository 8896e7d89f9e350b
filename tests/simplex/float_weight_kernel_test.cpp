// The weighed float row update: its update is the plain kernel's bit for bit, and its sum of
// masked squares is the same double on every variant, for every length and alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "simplex/float_row_kernel.h"
#include "simplex/float_weight_kernel.h"

namespace {

std::uint64_t bitsOf(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

struct Lcg {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Mostly ordinary values of very different sizes, now and then a zero of either sign,
    // an infinity or a NaN.
    double value() {
        const double inf = std::numeric_limits<double>::infinity();
        const double specials[] = {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
        if (next() % 8 == 0)
            return specials[next() % 5];
        return (static_cast<double>(next()) - 2147483648.0) / static_cast<double>(next() | 1);
    }
};

// The order every variant must follow, written out: partial sums by k mod 8, then the
// fixed tree.
double sumInOrder(const std::vector<double>& row, const std::vector<std::uint64_t>& mask,
                  std::uint32_t offset, std::uint32_t count) {
    double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint32_t k = 0; k < count; ++k)
        if (mask[offset + k] != 0)
            p[k % 8] = p[k % 8] + row[offset + k] * row[offset + k];
    return ((p[0] + p[4]) + (p[2] + p[6])) + ((p[1] + p[5]) + (p[3] + p[7]));
}

TEST(FloatWeightKernel, EveryVariantUpdatesAsThePlainKernelAndSumsInOneOrder) {
    const auto kernels = supportedFloatWeightKernels();
    ASSERT_EQ(std::string(kernels.back().name()), "scalar");
    Lcg rng{11};
    for (const FloatWeightKernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name());
        for (std::uint32_t count = 0; count <= 40; ++count)
            for (std::uint32_t offset = 0; offset < 3; ++offset) {
                const std::uint32_t size = count + offset + 9;
                std::vector<double> target(size), source(size);
                std::vector<std::uint64_t> mask(size);
                for (std::uint32_t k = 0; k < size; ++k) {
                    target[k] = rng.value();
                    source[k] = rng.value();
                    mask[k] = rng.next() % 3 == 0 ? 0 : ~std::uint64_t(0);
                }
                const double y = rng.value();
                std::vector<double> plain = target;
                addMultiple(plain.data() + offset, y, source.data() + offset, count);
                const double weight = kernel.code(target.data() + offset, y, source.data() + offset,
                                                  mask.data() + offset, count);
                for (std::uint32_t k = 0; k < size; ++k)
                    ASSERT_EQ(bitsOf(target[k]), bitsOf(plain[k])) << count << " at " << k;
                // Which NaN a sum of two NaNs keeps decides no comparison: any NaN will do.
                const double expected = sumInOrder(plain, mask, offset, count);
                const double unchanged =
                    maskedSquares(plain.data() + offset, mask.data() + offset, count);
                for (double got : {weight, unchanged}) {
                    if (std::isnan(expected))
                        ASSERT_TRUE(std::isnan(got)) << "count " << count;
                    else
                        ASSERT_EQ(bitsOf(got), bitsOf(expected)) << "count " << count;
                }
            }
    }
}

// Worked by hand: slots 0..9 hold 1, 2, ..., 10 after the update, slots 3 and 7 unmasked:
// 385 - 9 - 49 = 327, exactly, whatever the order.
TEST(FloatWeightKernel, MaskedSlotsAddNothing) {
    std::vector<double> target(10, 0.0), source(10);
    std::vector<std::uint64_t> mask(10, ~std::uint64_t(0));
    for (int k = 0; k < 10; ++k)
        source[k] = k + 1;
    mask[2] = mask[6] = 0;
    for (const FloatWeightKernel& kernel : supportedFloatWeightKernels()) {
        std::vector<double> t = target;
        EXPECT_EQ(kernel.code(t.data(), 1.0, source.data(), mask.data(), 10), 327.0)
            << kernel.name();
    }
}

} // namespace
