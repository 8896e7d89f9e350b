// A fraction from its residue: given a modulo m, the n / d with |n| <= N, 0 < d <= D,
// gcd(n, d) = 1 and n = a d (mod m). When 2 N D < m there is at most one: two such fractions
// n/d and n'/d' have n d' - n' d divisible by m and below it in size.
//
// Euclid's algorithm on (m, a), stopped at the first remainder within N, finds it: each
// remainder r_i = t_i a (mod m) with its cofactor t_i, and every solution is a multiple of the
// pair (r_i, t_i) at which it stops (von zur Gathen and Gerhard, Modern Computer Algebra,
// theorem 5.26). So the fraction is r_i / t_i when |t_i| <= D and the two are coprime, and
// there is none otherwise.
#pragma once

#include <gmpxx.h>

class RationalReconstruction {
  public:
    // n / d for the residue a of m, 0 <= a < m, 2 N D < m; false when there is none.
    bool operator()(mpz_class& n, mpz_class& d, const mpz_class& a, const mpz_class& m,
                    const mpz_class& N, const mpz_class& D);

  private:
    mpz_class r0_, r1_, t0_, t1_, q_, r_; // scratch, kept from call to call
};
