// Dense integer matrices for the tests of the exact factorizations, and the plain Gaussian
// elimination on rationals they are checked against.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "numbers/rational.h"

using Matrix = std::vector<std::vector<mpz_class>>; // dense, by row

// x with a x = b by elimination on rationals; false when a is singular.
inline bool gauss(const Matrix& a, const std::vector<mpz_class>& b, std::vector<Rational>& x) {
    const std::size_t k = a.size();
    std::vector<std::vector<Rational>> m(k, std::vector<Rational>(k + 1));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < k; ++j)
            m[i][j] = Rational(a[i][j]);
        m[i][k] = Rational(b[i]);
    }
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t p = c;
        while (p < k && sgn(m[p][c]) == 0)
            ++p;
        if (p == k)
            return false;
        std::swap(m[p], m[c]);
        for (std::size_t i = 0; i < k; ++i) {
            if (i == c || sgn(m[i][c]) == 0)
                continue;
            const Rational f = m[i][c] / m[c][c];
            for (std::size_t j = c; j <= k; ++j)
                m[i][j] -= f * m[c][j];
        }
    }
    x.resize(k);
    for (std::size_t i = 0; i < k; ++i)
        x[i] = m[i][k] / m[i][i];
    return true;
}

inline Matrix transposed(const Matrix& a) {
    Matrix t(a.size(), std::vector<mpz_class>(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j)
            t[j][i] = a[i][j];
    return t;
}

// An entry from -range to range, by std::rand.
inline mpz_class randomEntry(long range) {
    return mpz_class(std::rand() % (2 * range + 1) - range);
}
