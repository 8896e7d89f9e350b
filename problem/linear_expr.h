// A dense linear expression: coeffs[i] is the coefficient of variable i, zero when the
// variable does not occur. The names vector is shared, never owned: copies copy the
// coefficients deeply and only the pointer to the names.
#pragma once

#include <string>
#include <vector>

#include "numbers/rational.h"

template <class T> struct LinearExpr {
    std::vector<T> coeffs;                 // one coefficient per name
    const std::vector<std::string>* names; // the names of the variables, not owned

    // All coefficients zero, one per name.
    explicit LinearExpr(const std::vector<std::string>* n) : coeffs(n->size(), T(0)), names(n) {}
};

// The expression on doubles: every coefficient converted by mpq_get_d, toward zero, over the
// same names.
inline LinearExpr<double> toFloat(const LinearExpr<Rational>& e) {
    LinearExpr<double> result(e.names);
    for (std::size_t k = 0; k < e.coeffs.size(); ++k)
        result.coeffs[k] = mpq_get_d(e.coeffs[k].get_mpq_t());
    return result;
}
