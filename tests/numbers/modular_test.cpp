// Word arithmetic modulo primes against plain 64-bit arithmetic, and the way back to integers
// against integers chosen at the edges of the bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numbers/modular.h"
#include "tests/support/vector_variants.h"

namespace {

// (t + y * x) mod p in 64 bits: every operand lies below 2^31.
std::uint32_t reference(std::uint64_t t, std::uint64_t y, std::uint64_t x, std::uint32_t p) {
    return static_cast<std::uint32_t>((t + y * x) % p);
}

bool isPrimeSlow(std::uint32_t n) {
    for (std::uint32_t d = 2; static_cast<std::uint64_t>(d) * d <= n; ++d)
        if (n % d == 0)
            return false;
    return n >= 2;
}

} // namespace

// The kernels at the extremes of each prime's range, and on random words, for the largest
// prime below 2^31 and a small one: every variant the processor runs, on lengths around its
// vector widths, against 64-bit arithmetic, leaving the word past the end alone; and the
// inverses.
TEST(Modular, EveryKernelVariantAgreesWithWideArithmetic) {
    const std::vector<ResidueKernelVariant> variants = supportedResidueKernels();
    for (const ResidueKernelVariant& variant : variants)
        for (std::uint32_t p : {2147483647u, 2147483629u, 65521u, 3u}) {
            SCOPED_TRACE(std::string(variant.name()) + " modulo " + std::to_string(p));
            std::mt19937 rng(7);
            std::vector<std::uint32_t> source = {0, 1, p - 1, p / 2};
            while (source.size() < 37)
                source.push_back(rng() % p);
            for (std::uint32_t n : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 36u})
                for (std::uint32_t y : {0u, 1u, p - 1, static_cast<std::uint32_t>(rng() % p)}) {
                    std::vector<std::uint32_t> target(source.rbegin(), source.rend());
                    std::vector<std::uint32_t> scaled = source;
                    const std::vector<std::uint32_t> before = target;
                    variant.code.addMultiple(target.data(), source.data(), n, y, shoupFactor(y, p),
                                             p);
                    variant.code.scaleMod(scaled.data(), n, y, shoupFactor(y, p), p);
                    for (std::uint32_t i = 0; i <= n; ++i) {
                        const bool inside = i < n;
                        EXPECT_EQ(target[i],
                                  inside ? reference(before[i], y, source[i], p) : before[i])
                            << "n " << n << " y " << y << " entry " << i;
                        EXPECT_EQ(scaled[i], inside ? reference(0, y, source[i], p) : source[i])
                            << "n " << n << " y " << y << " entry " << i;
                    }
                }
        }
    std::mt19937 rng(7);
    for (std::uint32_t p : {2147483647u, 2147483629u, 65521u, 3u})
        for (std::uint32_t x : {1u, 2u, p - 1, static_cast<std::uint32_t>(rng() % (p - 1) + 1)})
            EXPECT_EQ(mulMod(inverseMod(x % p, p), x % p, p), 1u % p) << x;
}

// The engine's residue rows run the widest variant that this processor has.
TEST(Modular, TheChosenKernelsAreTheWidestTheProcessorRuns) {
    expectWidestVariants(supportedResidueKernels(), chosenResidueKernels());
}

TEST(Modular, ChosenPrimesCoverTheBoundAndAvoidDivisors) {
    const mpz_class bound = mpz_class(1) << 200;
    const mpz_class avoid = mpz_class(2147483647) * 2147483629; // the two largest primes
    const std::vector<std::uint32_t> primes = choosePrimes(bound, 1u << 31, {avoid, 0});
    mpz_class product = 1;
    for (std::size_t i = 0; i < primes.size(); ++i) {
        EXPECT_TRUE(isPrimeSlow(primes[i])) << primes[i];
        EXPECT_NE(primes[i], 2147483647u);
        EXPECT_NE(primes[i], 2147483629u);
        if (i > 0) {
            EXPECT_LT(primes[i], primes[i - 1]);
        }
        product *= primes[i];
    }
    EXPECT_GT(product, 2 * bound + 1);
    EXPECT_LE(product / primes.back(), 2 * bound + 1); // no prime more than needed
    const std::vector<std::uint32_t> small = choosePrimes(mpz_class(1000), 50, {});
    EXPECT_EQ(small, (std::vector<std::uint32_t>{47, 43}));
}

// Every integer of [-H, H] comes back, the ends included.
TEST(Modular, LiftRecoversEveryIntegerWithinTheBound) {
    std::mt19937 rng(3);
    for (int bits : {1, 30, 31, 62, 500}) {
        SCOPED_TRACE(bits);
        const mpz_class bound = (mpz_class(1) << bits) - 1;
        const CrtBasis crt(choosePrimes(bound, 1u << 31, {}), bound);
        gmp_randclass random(gmp_randinit_default);
        random.seed(rng());
        std::vector<mpz_class> values = {0, 1, -1, bound, -bound};
        for (int i = 0; i < 20; ++i)
            values.push_back(random.get_z_range(2 * bound + 1) - bound);
        std::vector<std::uint32_t> residues(crt.primes.size());
        mpz_class out;
        for (const mpz_class& v : values) {
            for (std::size_t k = 0; k < crt.primes.size(); ++k)
                residues[k] = residueOf(v.get_mpz_t(), crt.primes[k]);
            crt.lift(out.get_mpz_t(), residues.data());
            EXPECT_EQ(out, v);
        }
    }
}

// Primes whose product does not exceed 2H + 1 could confuse R with R - P: refused loudly.
TEST(ModularDeathTest, TooFewPrimesForTheBoundAbort) {
    const mpz_class bound = mpz_class(2147483647) * 2147483629;
    EXPECT_DEATH(CrtBasis({2147483647u, 2147483629u}, bound), "cannot hold integers");
    // the product of 7 and 5 is 35 = 2 * 17 + 1: one short of enough for H = 17
    EXPECT_DEATH(CrtBasis({7u, 5u}, mpz_class(17)), "cannot hold integers");
    EXPECT_DEATH(choosePrimes(mpz_class(1) << 40, 8, {}), "too few primes");
}
