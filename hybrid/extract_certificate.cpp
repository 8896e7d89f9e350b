#include "hybrid/extract_certificate.h"

Rational chooseEpsilon(const Problem& problem, std::uint32_t asserted,
                       const std::vector<EpsValue<Rational>>& lhs) {
    return chooseEpsilon(
        lhs, asserted,
        [&](std::uint32_t k) -> const Rational& { return problem.constraints[k].bound; },
        [&](std::uint32_t k) { return problem.constraints[k].strict; });
}

// The slack variable of constraint k holds the value of its expression at the problem
// variables' values, so the epsilon is chosen from the slack values; the model itself is
// checked against the expressions.
template <class Engine>
Model extractModel(const Engine& engine, const Problem& problem, std::uint32_t asserted) {
    std::vector<EpsValue<Rational>> lhs;
    lhs.reserve(asserted);
    for (std::uint32_t k = 0; k < asserted; ++k)
        lhs.push_back(engine.currentValue(problem.numVars + k));
    Rational e = chooseEpsilon(problem, asserted, lhs);
    Model model;
    model.reserve(problem.numVars);
    for (std::uint32_t j = 0; j < problem.numVars; ++j) {
        const EpsValue<Rational>& v = engine.currentValue(j);
        model.push_back(v.real + v.eps * e);
    }
    return model;
}

// For basic i = sum_j c_j * j above its upper bound u_i, every nonbasic j of c_j != 0 sits on
// the bound it cannot leave: its lower bound when c_j > 0, its upper bound when c_j < 0.
// Weighting x_i <= u_i by 1, -j <= -l_j by c_j and j <= u_j by -c_j sums the identity
// x_i - sum_j c_j * j = 0 on the left and u_i - (the value of i) < 0 on the right. Below its
// lower bound, the signs swap: -x_i <= -l_i by 1, j <= u_j by c_j > 0, -j <= -l_j by -c_j.
// These are the entries of alphaRow(i) as well; they are read from the row, as the conflict
// rule reads it.
template <class Engine> std::vector<BoundUse> extractBoundConflict(const Engine& engine) {
    const std::uint32_t n = engine.variableCount();
    std::uint32_t i = 0;
    while (i < n && !(engine.isBasic(i) && engine.isConflictRow(i)))
        ++i;
    std::vector<BoundUse> uses;
    if (i == n)
        return uses;
    const ExactBound& upper = engine.upperBound(i);
    const bool tooLarge = !upper.infinite && upper.value < engine.currentValue(i);
    const std::vector<Rational>& row = engine.row(i).coeffs;
    for (std::uint32_t j = 0; j < n; ++j) {
        if (j == i) {
            uses.push_back(BoundUse{j, tooLarge, Rational(1)});
        } else if (engine.isNonbasic(j) && sgn(row[j]) != 0) {
            bool positive = sgn(row[j]) > 0;
            uses.push_back(
                BoundUse{j, positive != tooLarge, positive ? row[j] : Rational(-row[j])});
        }
    }
    return uses;
}

// Only upper bounds are asserted, on slack variables, so the conflict row is a basic slack
// above its bound and every bound it uses is the upper bound of a slack, constraint
// variable - firstSlack.
template <class Engine>
FarkasCertificate extractFarkas(const Engine& engine, std::uint32_t firstSlack) {
    FarkasCertificate farkas;
    for (BoundUse& use : extractBoundConflict(engine))
        farkas.push_back(FarkasTerm{use.variable - firstSlack, std::move(use.multiplier)});
    return farkas;
}

template Model extractModel(const ExactSimplex&, const Problem&, std::uint32_t);
template Model extractModel(const FactorizedSimplex&, const Problem&, std::uint32_t);
template std::vector<BoundUse> extractBoundConflict(const ExactSimplex&);
template std::vector<BoundUse> extractBoundConflict(const FactorizedSimplex&);
template FarkasCertificate extractFarkas(const ExactSimplex&, std::uint32_t);
template FarkasCertificate extractFarkas(const FactorizedSimplex&, std::uint32_t);
