#include "hybrid/extract_certificate.h"

namespace {

bool canIncrease(const EpsValue<Rational>& v, const ExactBound& upper) {
    return upper.infinite || v < upper.value;
}

bool canDecrease(const EpsValue<Rational>& v, const ExactBound& lower) {
    return lower.infinite || lower.value < v;
}

// Whether basic i lies outside a bound (above its upper one when tooLarge, else below its
// lower one) and no nonbasic variable of its row can move the way that would bring it back:
// the check loop's conflict rule.
bool isConflictRow(const ExactSimplex& engine, std::uint32_t i, bool tooLarge) {
    const ExactBound& bound = tooLarge ? engine.upperBound(i) : engine.lowerBound(i);
    const EpsValue<Rational>& v = engine.currentValue(i);
    if (bound.infinite || !(tooLarge ? bound.value < v : v < bound.value))
        return false;
    const std::vector<Rational>& row = engine.row(i).coeffs;
    for (std::uint32_t j = 0; j < engine.variableCount(); ++j) {
        if (!engine.isNonbasic(j) || sgn(row[j]) == 0)
            continue;
        // j would have to go down when its coefficient has the sign of the needed change.
        bool down = (sgn(row[j]) > 0) == tooLarge;
        bool room = down ? canDecrease(engine.currentValue(j), engine.lowerBound(j))
                         : canIncrease(engine.currentValue(j), engine.upperBound(j));
        if (room)
            return false;
    }
    return true;
}

} // namespace

Rational chooseEpsilon(const Problem& problem, std::uint32_t asserted,
                       const std::vector<EpsValue<Rational>>& lhs) {
    return chooseEpsilon(
        lhs, asserted, [&](std::uint32_t k) -> const Rational& { return problem.constraints[k].bound; },
        [&](std::uint32_t k) { return problem.constraints[k].strict; });
}

// The slack variable of constraint k holds the value of its expression at the problem
// variables' values, so the epsilon is chosen from the slack values; the model itself is
// checked against the expressions.
Model extractModel(const ExactSimplex& engine, const Problem& problem, std::uint32_t asserted) {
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
std::vector<BoundUse> extractBoundConflict(const ExactSimplex& engine) {
    const std::uint32_t n = engine.variableCount();
    std::uint32_t i = 0;
    bool tooLarge = false;
    for (; i < n; ++i) {
        if (!engine.isBasic(i))
            continue;
        if (isConflictRow(engine, i, true)) {
            tooLarge = true;
            break;
        }
        if (isConflictRow(engine, i, false))
            break;
    }
    std::vector<BoundUse> uses;
    if (i == n)
        return uses;
    const std::vector<Rational>& row = engine.row(i).coeffs;
    for (std::uint32_t j = 0; j < n; ++j) {
        if (j == i) {
            uses.push_back(BoundUse{j, tooLarge, Rational(1)});
        } else if (engine.isNonbasic(j) && sgn(row[j]) != 0) {
            bool positive = sgn(row[j]) > 0;
            uses.push_back(BoundUse{j, positive != tooLarge, positive ? row[j] : Rational(-row[j])});
        }
    }
    return uses;
}

// Only upper bounds are asserted, on slack variables, so the conflict row is a basic slack
// above its bound and every bound it uses is the upper bound of a slack, constraint
// variable - firstSlack.
FarkasCertificate extractFarkas(const ExactSimplex& engine, std::uint32_t firstSlack) {
    FarkasCertificate farkas;
    for (BoundUse& use : extractBoundConflict(engine))
        farkas.push_back(FarkasTerm{use.variable - firstSlack, std::move(use.multiplier)});
    return farkas;
}
