// The one-word integers at the edge of the heap, against GMP's.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "numbers/integer.h"
#include "numbers/word_modular.h"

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
