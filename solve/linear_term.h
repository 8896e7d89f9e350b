// A sparse linear term over the variables of a solve session: sum of coefficient * variable
// plus a constant, kept with the variables in ascending order and no zero coefficient, so
// that two equal terms are equal entry by entry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "numbers/rational.h"

struct LinearTerm {
    std::vector<std::pair<std::uint32_t, Rational>> coeffs; // variable, coefficient != 0
    Rational constant = 0;

    bool isConstant() const { return coeffs.empty(); }
};

// a + f * b, entry by entry.
LinearTerm addScaled(const LinearTerm& a, const LinearTerm& b, const Rational& f);
// parts[0] + f * (parts[1] + ... + parts[n-1]) for f = 1 or -1, in one sort of every entry
// rather than one merge per part; the parts are consumed.
LinearTerm sumOf(std::vector<LinearTerm>& parts, int f);
// f * a; f may be zero.
LinearTerm scaled(const LinearTerm& a, const Rational& f);
// a becomes f * a, its rationals multiplied where they stand; f may be zero.
void scale(LinearTerm& a, const Rational& f);
// The term c * x.
LinearTerm variableTerm(std::uint32_t x, const Rational& c = 1);
// A text that is equal for two terms exactly when their coefficients are (the constant is
// left out): the key under which a term's slack variable is found.
std::string coefficientKey(const LinearTerm& t);
