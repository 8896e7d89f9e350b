// Certificates of the answers about the first constraints of a Problem.
//
// A true answer comes with a model: one exact value per problem variable at which every
// constraint asserted so far holds, < strictly and <= non-strictly. A false answer comes with
// a Farkas certificate: positive multipliers lambda_k of some of the asserted constraints
// expr_k op_k c_k such that
//     sum_k lambda_k * expr_k  is 0 at every variable, and
//     sum_k lambda_k * c_k < 0,  or  = 0 with at least one strict constraint used.
// Adding the constraints so weighted gives 0 <= negative, or 0 < 0: no assignment meets
// them all.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "numbers/rational.h"
#include "problem/problem.h"

// Value of every problem variable, in index order.
using Model = std::vector<Rational>;

struct FarkasTerm {
    std::uint32_t constraint; // index of the constraint in the problem
    Rational multiplier;      // its weight, positive
};

// The constraints used, in ascending constraint order.
using FarkasCertificate = std::vector<FarkasTerm>;

// "model a=1 b=-1/2": every problem variable by name; "model" alone without variables.
void printModel(std::ostream& os, const Problem& problem, const Model& model);
// "farkas delta1=1 delta3=2/3": every constraint used by the name of its slack variable.
void printFarkas(std::ostream& os, const Problem& problem, const FarkasCertificate& farkas);
