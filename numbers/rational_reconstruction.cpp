/*
 * Recovers a fraction n/d from its residue a modulo m by running Euclid's algorithm on m and a
 * until the remainder is at most N, then checking the denominator against D.
 */
#include "numbers/rational_reconstruction.h"

bool RationalReconstruction::operator()(mpz_class& n, mpz_class& d, const mpz_class& a,
                                        const mpz_class& m, const mpz_class& N,
                                        const mpz_class& D) {
    r0_ = m;
    r1_ = a;
    t0_ = 0;
    t1_ = 1;
    // (r0, r1) <- (r1, r0 - q r1), (t0, t1) <- (t1, t0 - q t1), q = floor(r0 / r1)
    while (mpz_cmp(r1_.get_mpz_t(), N.get_mpz_t()) > 0) {
        // Each step keeps r1 congruent to t1 * a modulo m: for a = 68, m = 101 and N = 7, r1 runs
        // 68, 33, 2 and t1 runs 1, -1, 3, giving 2/3.
        mpz_tdiv_qr(q_.get_mpz_t(), r_.get_mpz_t(), r0_.get_mpz_t(), r1_.get_mpz_t());
        mpz_swap(r0_.get_mpz_t(), r1_.get_mpz_t());
        mpz_swap(r1_.get_mpz_t(), r_.get_mpz_t());
        mpz_submul(t0_.get_mpz_t(), q_.get_mpz_t(), t1_.get_mpz_t());
        mpz_swap(t0_.get_mpz_t(), t1_.get_mpz_t());
    }
    if (sgn(t1_) == 0 || mpz_cmpabs(t1_.get_mpz_t(), D.get_mpz_t()) > 0)
        return false;
    mpz_gcd(r_.get_mpz_t(), r1_.get_mpz_t(), t1_.get_mpz_t());
    if (r_ != 1)
        return false;
    // The sign moves to the numerator, so d is always positive.
    if (sgn(t1_) < 0) {
        n = -r1_;
        d = -t1_;
    } else {
        n = r1_;
        d = t1_;
    }
    return true;
}
