#include "hybrid/extract_certificate.h"

// For constraint expr op c with expr = (R, E), R + E * e must meet c. When E <= 0 and (R, E)
// meets c in the order of epsilon numbers, every e > 0 does. When E > 0 and R < c, exactly
// e <= (c - R) / E does (e < for a strict constraint): halving e from 1 until it holds finds
// the largest power of two, and halving never undoes an earlier constraint. Any other (R, E)
// breaks the constraint for every e; e is left as it is, and the check of the model reports
// it.
Rational chooseEpsilon(const Problem& problem, std::uint32_t asserted,
                       const std::vector<EpsValue<Rational>>& lhs) {
    Rational e = 1;
    Rational v;
    for (std::uint32_t k = 0; k < asserted; ++k) {
        const Constraint& c = problem.constraints[k];
        if (sgn(lhs[k].eps) <= 0 || !(lhs[k].real < c.bound))
            continue;
        for (;;) {
            v = lhs[k].real + lhs[k].eps * e;
            if (c.strict ? v < c.bound : v <= c.bound)
                break;
            e /= 2;
        }
    }
    return e;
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

// Only upper bounds are asserted, on slack variables, so the conflict row is a basic slack i
// above its bound, i = sum_j c_j * j, with every nonbasic j of c_j != 0 a slack on its upper
// bound and c_j < 0. Then i - sum_j c_j * j = 0 is an identity in the problem variables, and
// weighting the bound of i by 1 and that of j by -c_j sums to u_i - sum_j c_j * u_j, which
// is below 0 in the order of epsilon numbers since the value sum_j c_j * u_j of i exceeds u_i.
// These are the entries of alphaRow(i) as well; they are read from the row, as the conflict
// rule reads it.
FarkasCertificate extractFarkas(const ExactSimplex& engine, std::uint32_t firstSlack) {
    const std::uint32_t n = engine.variableCount();
    std::uint32_t i = firstSlack;
    while (i < n && !(engine.isBasic(i) && engine.isConflictRow(i)))
        ++i;
    FarkasCertificate farkas;
    if (i == n)
        return farkas;
    const std::vector<Rational>& row = engine.row(i).coeffs;
    for (std::uint32_t j = firstSlack; j < n; ++j) {
        if (j == i)
            farkas.push_back(FarkasTerm{j - firstSlack, Rational(1)});
        else if (engine.isNonbasic(j) && sgn(row[j]) != 0)
            farkas.push_back(FarkasTerm{j - firstSlack, Rational(-row[j])});
    }
    return farkas;
}
