// Arithmetic modulo word-sized primes, and the way back to integers.
//
// Every prime here lies below 2^31, so a residue fits in 32 bits, a sum of two residues does
// not overflow, and a product by a fixed factor y reduces without division by Shoup's method:
// with y' = floor(y * 2^32 / p), the quotient q = floor(y' * x / 2^32) falls short of
// floor(y * x / p) by at most one, so y * x - q * p, computed modulo 2^32, lies in [0, 2p).
//
// An integer R with |R| <= H is fixed by its residues modulo primes whose product P exceeds
// 2H + 1: among the integers congruent to R modulo P, R is the only one in (-P/2, P/2].
// `CrtBasis` lifts residues to that integer; it refuses a prime set too small for its bound.
#pragma once

#include <cstdint>
#include <vector>

#include <gmpxx.h>

#include "numbers/vector_variant.h"

// x^-1 modulo p, for 0 < x < p and p prime.
std::uint32_t inverseMod(std::uint32_t x, std::uint32_t p);

// (a * b) mod p.
inline std::uint32_t mulMod(std::uint32_t a, std::uint32_t b, std::uint32_t p) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) * b % p);
}

// (a + b) mod p for a, b < p.
inline std::uint32_t addMod(std::uint32_t a, std::uint32_t b, std::uint32_t p) {
    const std::uint32_t t = a + b;
    return t >= p ? t - p : t;
}

// floor(y * 2^32 / p): the companion of a fixed factor y < p in Shoup's product.
inline std::uint32_t shoupFactor(std::uint32_t y, std::uint32_t p) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(y) << 32) / p);
}

// (x * y) mod p by Shoup's method, with yShoup = shoupFactor(y, p).
inline std::uint32_t mulShoup(std::uint32_t x, std::uint32_t y, std::uint32_t yShoup,
                              std::uint32_t p) {
    const std::uint32_t q =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(yShoup) * x) >> 32);
    const std::uint32_t r = y * x - q * p;
    return r >= p ? r - p : r;
}

// The residue of z modulo p, in [0, p).
std::uint32_t residueOf(mpz_srcptr z, std::uint32_t p);

// target[i] = (target[i] + y * source[i]) mod p for i < n, with yShoup = shoupFactor(y, p).
// Entries lie in [0, p) before and after.
void addMultiple(std::uint32_t* target, const std::uint32_t* source, std::uint32_t n,
                 std::uint32_t y, std::uint32_t yShoup, std::uint32_t p);

// row[i] = (y * row[i]) mod p for i < n, with yShoup = shoupFactor(y, p).
void scaleMod(std::uint32_t* row, std::uint32_t n, std::uint32_t y, std::uint32_t yShoup,
              std::uint32_t p);

// The two row kernels above come in one variant per instruction set, chosen together once.
// Their arithmetic is on integers, so every variant gives the same words.
struct ResidueKernels {
    void (*addMultiple)(std::uint32_t* target, const std::uint32_t* source, std::uint32_t n,
                        std::uint32_t y, std::uint32_t yShoup, std::uint32_t p);
    void (*scaleMod)(std::uint32_t* row, std::uint32_t n, std::uint32_t y, std::uint32_t yShoup,
                     std::uint32_t p);
};
using ResidueKernelVariant = VectorVariant<ResidueKernels>;

// The variants this processor runs, widest first; the last one is plain scalar code.
std::vector<ResidueKernelVariant> supportedResidueKernels();

// The variant addMultiple and scaleMod use.
const ResidueKernelVariant& chosenResidueKernels();

// The primes below limit (at most 2^31), in descending order, skipping every prime that
// divides one of avoid, until their product exceeds 2 * bound + 1.
std::vector<std::uint32_t> choosePrimes(const mpz_class& bound, std::uint32_t limit,
                                        const std::vector<mpz_class>& avoid);

// The Chinese remainder map for one set of distinct primes: lifts residues to the integer of
// least absolute value. Built for a bound H, it aborts unless the product exceeds 2H + 1.
struct CrtBasis {
    std::vector<std::uint32_t> primes;  // p_0 .. p_{s-1}
    std::vector<mpz_class> cofactors;   // P / p_i
    std::vector<std::uint32_t> weights; // (P / p_i)^-1 mod p_i
    mpz_class product;                  // P
    mpz_class half;                     // floor(P / 2)

    CrtBasis() = default;
    CrtBasis(const std::vector<std::uint32_t>& primes, const mpz_class& bound);

    // out = the integer in (-P/2, P/2] with residue residues[i] modulo p_i.
    void lift(mpz_ptr out, const std::uint32_t* residues) const;
};

// v mod p in [0, p); a v smaller than p in size needs no division.
inline std::uint32_t residueOfLong(long v, std::uint32_t p) {
    const long modulus = static_cast<long>(p);
    const long m = (v < modulus && v > -modulus) ? v : v % modulus;
    return static_cast<std::uint32_t>(m < 0 ? m + modulus : m);
}

// q mod p, for a rational q whose denominator p does not divide.
std::uint32_t residueOfRational(const mpq_class& q, std::uint32_t p);
