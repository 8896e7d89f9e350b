// Arithmetic modulo primes of up to 62 bits against GMP's integers, and the next prime against
// FLINT's.
#include <flint/ulong_extras.h>
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "numbers/word_modular.h"

namespace {

mp_limb_t reference(const mpz_class& x, mp_limb_t p) { return mpz_fdiv_ui(x.get_mpz_t(), p); }

mpz_class fromWords(mp_limb_t hi, mp_limb_t lo) { return (mpz_class(hi) << 64) + mpz_class(lo); }

} // namespace

// Every operation on the residues at the edges of each prime's range and on random ones, for
// the primes of the factorizations (just above 2^60), one whose top bit is set once shifted by
// one, and small ones; the remainder of two words also for a high word far above the prime.
TEST(WordModular, AgreesWithGmp) {
    const mp_limb_t first = wordNextPrime(mp_limb_t(1) << 60);
    for (const mp_limb_t p :
         {first, wordNextPrime(first), wordNextPrime((mp_limb_t(1) << 62) - 100),
          mp_limb_t(4294967311u), mp_limb_t(65537), mp_limb_t(3)}) {
        SCOPED_TRACE("modulo " + std::to_string(p));
        const mp_limb_t pinv = wordPreinverse(p);
        std::mt19937_64 rng(5);
        std::vector<mp_limb_t> values = {0, 1, 2, p - 1, p - 2, p / 2};
        while (values.size() < 40)
            values.push_back(rng() % p);
        for (const mp_limb_t a : values)
            for (const mp_limb_t b : values) {
                const mpz_class A(a), B(b);
                ASSERT_EQ(wordMulMod(a, b, p, pinv), reference(A * B, p)) << a << " * " << b;
                ASSERT_EQ(wordMulShoup(a, b, wordShoupFactor(a, p), p), reference(A * B, p));
                ASSERT_EQ(wordAddMod(a, b, p), reference(A + B, p));
                ASSERT_EQ(wordSubMod(a, b, p), reference(A - B, p));
            }
        for (const mp_limb_t a : values) {
            if (a != 0) {
                ASSERT_EQ(reference(mpz_class(wordInverseMod(a, p)) * a, p), 1u) << a;
            }
        }
        for (int i = 0; i < 2000; ++i) {
            const mp_limb_t hi = i % 3 == 0 ? ~mp_limb_t(0) - rng() % 4 : rng(), lo = rng();
            ASSERT_EQ(wordReduce(hi, lo, p, pinv), reference(fromWords(hi, lo), p))
                << hi << " " << lo;
        }
    }
}

// The primes after 2^60, where the factorizations start, and after random words, as FLINT
// finds them.
TEST(WordModular, NextPrimeAsFlintFindsIt) {
    mp_limb_t p = mp_limb_t(1) << 60, q = p;
    for (int i = 0; i < 20; ++i) {
        p = wordNextPrime(p);
        q = n_nextprime(q, 1);
        ASSERT_EQ(p, q);
    }
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200; ++i) {
        const mp_limb_t n = rng() >> (2 + i % 50);
        ASSERT_EQ(wordNextPrime(n), n_nextprime(n, 1)) << n;
    }
}
