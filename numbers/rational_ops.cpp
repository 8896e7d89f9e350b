/*
 * Adds a product to a rational, working in the caller's temporaries.
 */
#include "numbers/rational_ops.h"

void addProduct(Rational& acc, const Rational& y, const Rational& x, ProductScratch& s) {
    if (sgn(x) == 0 || sgn(y) == 0)
        return;
    mpz_ptr an = mpq_numref(acc.get_mpq_t());
    mpz_ptr ad = mpq_denref(acc.get_mpq_t());
    mpz_srcptr yn = mpq_numref(y.get_mpq_t());
    mpz_srcptr yd = mpq_denref(y.get_mpq_t());
    mpz_srcptr xn = mpq_numref(x.get_mpq_t());
    mpz_srcptr xd = mpq_denref(x.get_mpq_t());
    mpz_ptr num = s.numerator.get_mpz_t();
    mpz_ptr den = s.denominator.get_mpz_t();
    mpz_ptr term = s.term.get_mpz_t();
    mpz_ptr g = s.gcd.get_mpz_t();
    mpz_mul(den, yd, xd);
    mpz_mul(num, an, den);
    mpz_mul(term, yn, xn);
    mpz_addmul(num, term, ad);
    mpz_mul(den, den, ad);
    // For 1/6 + 1/2 * 1/3 the fraction is 12/36, and the gcd 12 leaves 1/3.
    mpz_gcd(g, num, den);
    // acc is first written here, after the last read of x and y, so it may alias either.
    mpz_divexact(an, num, g);
    mpz_divexact(ad, den, g);
}
