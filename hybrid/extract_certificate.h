// Certificates read off the exact engine after its check has answered, from its public state
// alone: nothing in the engine works for them, so a run that is not certified pays nothing.
// The checker (certify/checker.h) then judges them against the problem, not the tableau.
#pragma once

#include <cstdint>

#include "certify/certificate.h"
#include "problem/problem.h"
#include "simplex/simplex.h"

// After a true answer: the engine's values of the problem variables, each (real, eps) taken
// as real + eps * e for one concrete positive e at which constraints 0 .. asserted-1 hold.
Model extractModel(const ExactSimplex& engine, const Problem& problem, std::uint32_t asserted);

// The largest e = 1/2^k, k >= 0, at which every constraint 0 .. asserted-1 holds when its
// expression has the epsilon value lhs[k]; 1 when no constraint limits it.
Rational chooseEpsilon(const Problem& problem, std::uint32_t asserted,
                       const std::vector<EpsValue<Rational>>& lhs);

// After a false answer: the multipliers of the conflict row, the row of the smallest basic
// slack that lies above its upper bound with no nonbasic variable able to bring it down.
// Empty when the engine holds no such row.
FarkasCertificate extractFarkas(const ExactSimplex& engine, std::uint32_t firstSlack);
