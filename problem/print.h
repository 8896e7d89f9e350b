// Prefix text forms: (+ (* 3 a)(* -2 c)) for an expression, (< (+ ...)5) for a constraint,
// and the block listing of a whole problem. Zero coefficients are left out; no operation
// changes the stream's flags.
#pragma once

#include <ostream>

#include "problem/problem.h"

std::ostream& operator<<(std::ostream& os, const LinearExpr<Rational>& e);
std::ostream& operator<<(std::ostream& os, const LinearExpr<double>& e);
std::ostream& operator<<(std::ostream& os, const Constraint& c);
std::ostream& operator<<(std::ostream& os, const Problem& p);
