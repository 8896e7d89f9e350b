// Small problems written by hand, for tests whose point is a particular set of constraints.
//
//   Problem p = blankProblem(numVars, m);   the shape of a generated problem, one block of m
//   setConstraints(p, {{{1, 1}, false, 1},  a + b <= 1
//                      {{0, -1}, true, 0}}); -b < 0
//
// A Problem is only made by generate and never copied, so the shape is generated and then
// overwritten: coefficients of the problem variables, strictness and bound of every
// constraint.
#pragma once

#include <cstdint>
#include <vector>

#include "problem/problem.h"

struct ConstraintRow {
    std::vector<Rational> coeffs; // of the problem variables a, b, ...; the rest are zero
    bool strict;                  // expr < bound, or expr <= bound
    Rational bound;
};

inline Problem blankProblem(std::uint32_t numVars, std::uint32_t numConstraints) {
    return generate(numVars, numConstraints, 1, 1);
}

inline void setConstraints(Problem& p, const std::vector<ConstraintRow>& specs) {
    for (std::size_t k = 0; k < specs.size(); ++k) {
        Constraint& c = p.constraints[k];
        for (std::uint32_t j = 0; j < p.numVars; ++j)
            c.expr.coeffs[j] = j < specs[k].coeffs.size() ? specs[k].coeffs[j] : Rational(0);
        c.strict = specs[k].strict;
        c.bound = specs[k].bound;
    }
}
