/*
 * Adds up squared column norms row by row and turns the largest of them into a bound on minors.
 */
#include "numbers/hadamard.h"

#include <algorithm>

void addEquationNorms(std::vector<mpz_class>& squaredNorms, std::uint32_t i,
                      const std::vector<Rational>& coeffs) {
    mpz_class m;
    for (std::uint32_t j = 0; j < squaredNorms.size(); ++j) {
        m = (j == i ? 1 : 0) - coeffs[j].get_num();
        squaredNorms[j] += m * m;
    }
}

mpz_class hadamardBound(const std::vector<mpz_class>& squaredNorms, std::size_t m) {
    std::vector<mpz_class> sorted(squaredNorms);
    std::sort(sorted.begin(), sorted.end(),
              [](const mpz_class& a, const mpz_class& b) { return a > b; });
    mpz_class product = 1;
    for (std::size_t k = 0; k < m && k < sorted.size(); ++k)
        if (sorted[k] > 1)
            product *= sorted[k];
    mpz_class bound;
    // An integral determinant at most sqrt(product) is at most its floor: squared norms 5, 3 and 0
    // with m = 2 give 15, hence 3.
    mpz_sqrt(bound.get_mpz_t(), product.get_mpz_t());
    return bound;
}
