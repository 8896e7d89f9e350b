// Fractions from their residues against FLINT's reconstruction, and the Integer words at the
// edge of the heap.
#include <flint/fmpq.h>
#include <flint/fmpz.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "numbers/integer.h"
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

// Values at the edge of a word (2^62 - 1) and past it, either sign: kept exactly through copies
// and moves, in a word exactly when within it, with the residues GMP gives.
TEST(Integer, WordsAndHeapValues) {
    const mpz_class edge = (mpz_class(1) << 62) - 1;
    const mp_limb_t p = wordNextPrime(mp_limb_t(1) << 60);
    const std::vector<mpz_class> values = {
        0, -1, 7, edge, -edge, edge + 1, -edge - 1, mpz_class(1) << 200, -(mpz_class(3) << 90)};
    for (const mpz_class& x : values) {
        SCOPED_TRACE(x.get_str());
        Integer a(x);
        EXPECT_EQ(a.isWord(), abs(x) <= edge);
        Integer b = a, c(std::move(b));
        b = c;
        a = std::move(c);
        for (const Integer* i : {&a, &b}) {
            mpz_class back;
            i->toMpz(back.get_mpz_t());
            EXPECT_EQ(back, x);
            EXPECT_EQ(i->residue(p), mpz_fdiv_ui(x.get_mpz_t(), p));
            EXPECT_EQ(i->residue(5), mpz_fdiv_ui(x.get_mpz_t(), 5));
            mpz_class sum = 11;
            i->addProductTo(sum.get_mpz_t(), mpz_class(-3).get_mpz_t());
            EXPECT_EQ(sum, 11 - 3 * x);
            i->subProductFrom(sum.get_mpz_t(), mpz_class(-3).get_mpz_t());
            EXPECT_EQ(sum, 11);
        }
    }
}
