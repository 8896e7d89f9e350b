// The independent check of a certificate: it reads the Problem itself, the constraints as
// generated, and computes with GMP rationals alone. Nothing of the solver takes part, so a
// certificate that passes proves its answer whatever the solver did to find it.
//
// Each check returns the empty string when the certificate holds for constraints
// 0 .. asserted-1, and otherwise the reason why it does not, naming the first fault found.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "certify/certificate.h"
#include "problem/problem.h"

// The same constraints by their non-zero entries, for a file's problem, whose dense rows would
// not fit: the names of the numVars variables and then of the constraints, as in a Problem.
struct SparseConstraint {
    std::vector<std::pair<std::uint32_t, Rational>> entries; // (variable, coefficient)
    bool strict;                                             // expr < bound, else expr <= bound
    Rational bound;
};
struct SparseProblem {
    std::vector<std::string> names;
    std::uint32_t numVars = 0;
    std::vector<SparseConstraint> constraints;
};

// Every asserted constraint holds at the model: expr < c strictly, expr <= c otherwise.
std::string checkModel(const Problem& problem, std::uint32_t asserted, const Model& model);
std::string checkModel(const SparseProblem& problem, std::uint32_t asserted, const Model& model);

// The terms name asserted constraints in ascending order, each once, with positive
// multipliers; their weighted sum cancels every variable and leaves c < 0, or c = 0 with a
// strict constraint among them.
std::string checkFarkas(const Problem& problem, std::uint32_t asserted,
                        const FarkasCertificate& farkas);
std::string checkFarkas(const SparseProblem& problem, std::uint32_t asserted,
                        const FarkasCertificate& farkas);
