#include "certify/checker.h"

#include <sstream>

namespace {

const std::string& slackName(const Problem& problem, std::uint32_t k) {
    return problem.names[problem.numVars + k];
}

} // namespace

std::string checkModel(const Problem& problem, std::uint32_t asserted, const Model& model) {
    std::ostringstream why;
    if (model.size() != problem.numVars) {
        why << "the model gives " << model.size() << " values for " << problem.numVars
            << " variables";
        return why.str();
    }
    for (std::uint32_t k = 0; k < asserted; ++k) {
        const Constraint& c = problem.constraints[k];
        // The expression over every variable: a slack coefficient would need a slack value,
        // and the model has none, so it counts as a fault.
        Rational lhs = 0;
        for (std::uint32_t i = 0; i < c.expr.coeffs.size(); ++i) {
            if (c.expr.coeffs[i] == 0)
                continue;
            if (i >= model.size()) {
                why << slackName(problem, k) << " mentions " << problem.names[i]
                    << ", which has no value";
                return why.str();
            }
            lhs += c.expr.coeffs[i] * model[i];
        }
        bool holds = c.strict ? lhs < c.bound : lhs <= c.bound;
        if (!holds) {
            why << slackName(problem, k) << " is " << lhs << ", not " << (c.strict ? "<" : "<=")
                << ' ' << c.bound;
            return why.str();
        }
    }
    return "";
}

std::string checkFarkas(const Problem& problem, std::uint32_t asserted,
                        const FarkasCertificate& farkas) {
    std::ostringstream why;
    if (farkas.empty())
        return "no constraint used";
    std::vector<Rational> sum(problem.names.size(), Rational(0));
    Rational bound = 0;
    bool strict = false;
    for (std::size_t t = 0; t < farkas.size(); ++t) {
        const FarkasTerm& term = farkas[t];
        if (term.constraint >= asserted) {
            why << "constraint " << term.constraint + 1 << " is not asserted (" << asserted
                << " are)";
            return why.str();
        }
        if (t > 0 && term.constraint <= farkas[t - 1].constraint) {
            why << slackName(problem, term.constraint) << " is out of ascending order";
            return why.str();
        }
        if (sgn(term.multiplier) <= 0) {
            why << "the multiplier of " << slackName(problem, term.constraint) << " is "
                << term.multiplier << ", not positive";
            return why.str();
        }
        const Constraint& c = problem.constraints[term.constraint];
        for (std::size_t i = 0; i < c.expr.coeffs.size(); ++i)
            if (c.expr.coeffs[i] != 0)
                sum[i] += term.multiplier * c.expr.coeffs[i];
        bound += term.multiplier * c.bound;
        strict = strict || c.strict;
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        if (sum[i] != 0) {
            why << "the sum leaves " << sum[i] << " at " << problem.names[i];
            return why.str();
        }
    }
    if (sgn(bound) > 0) {
        why << "the bounds sum to " << bound << ", not below 0";
        return why.str();
    }
    if (sgn(bound) == 0 && !strict)
        return "the bounds sum to 0 and no constraint used is strict";
    return "";
}
