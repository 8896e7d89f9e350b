// Fractions from their residues against FLINT's reconstruction.
#include <flint/fmpq.h>
#include <flint/fmpz.h>
#include <gtest/gtest.h>

#include <random>

#include "numbers/rational_reconstruction.h"

namespace {

struct Flint {
    fmpz_t n, d, a, m, N, D;
    Flint() {
        for (fmpz* f : {n, d, a, m, N, D})
            fmpz_init(f);
    }
    ~Flint() {
        for (fmpz* f : {n, d, a, m, N, D})
            fmpz_clear(f);
    }
    bool operator()(mpz_class& num, mpz_class& den, const mpz_class& x, const mpz_class& mod,
                    const mpz_class& nb, const mpz_class& db) {
        fmpz_set_mpz(a, x.get_mpz_t());
        fmpz_set_mpz(m, mod.get_mpz_t());
        fmpz_set_mpz(N, nb.get_mpz_t());
        fmpz_set_mpz(D, db.get_mpz_t());
        const bool ok = _fmpq_reconstruct_fmpz_2(n, d, a, m, N, D);
        fmpz_get_mpz(num.get_mpz_t(), n);
        fmpz_get_mpz(den.get_mpz_t(), d);
        return ok;
    }
};

} // namespace

// Residues of fractions within the bounds (found), of fractions just past them and of random
// numbers (mostly none), for moduli of 61 to 3 000 bits and bounds from balanced to lopsided:
// the same answer as FLINT's, and a found fraction is within its bounds and congruent.
TEST(RationalReconstruction, AgreesWithFlint) {
    gmp_randclass random(gmp_randinit_default);
    random.seed(3);
    RationalReconstruction mine;
    Flint flint;
    int found = 0, none = 0;
    for (const unsigned bits : {61u, 122u, 300u, 1000u, 3000u})
        for (const unsigned nShare : {1u, 2u, 3u}) // the numerator's share of the bits, in quarters
            for (int t = 0; t < 40; ++t) {
                const mpz_class m = random.get_z_bits(bits) | (mpz_class(1) << (bits - 1)) | 1;
                const mpz_class N = mpz_class(1) << ((bits - 2) * nShare / 4);
                mpz_class D = (m - 1) / (2 * N);
                mpz_class a;
                if (t % 4 == 3) {
                    a = random.get_z_range(m);
                } else {
                    const mpz_class scale = t % 4 == 2 ? mpz_class(4) : mpz_class(1);
                    mpz_class n = random.get_z_range(N * scale + 1), d = random.get_z_range(D) + 1;
                    if (t % 2)
                        n = -n;
                    mpz_class inverse;
                    if (mpz_invert(inverse.get_mpz_t(), d.get_mpz_t(), m.get_mpz_t()) == 0)
                        continue;
                    a = n * inverse % m;
                    if (a < 0)
                        a += m;
                }
                mpz_class n1, d1, n2, d2;
                const bool ok = mine(n1, d1, a, m, N, D);
                ASSERT_EQ(ok, flint(n2, d2, a, m, N, D)) << a << " mod " << m;
                if (!ok) {
                    ++none;
                    continue;
                }
                ++found;
                EXPECT_EQ(n1, n2);
                EXPECT_EQ(d1, d2);
                EXPECT_TRUE(abs(n1) <= N && d1 > 0 && d1 <= D);
                EXPECT_EQ((n1 - a * d1) % m, 0);
            }
    EXPECT_GT(found, 100);
    EXPECT_GT(none, 50);
}
