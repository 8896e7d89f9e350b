#include "certify/checker.h"

#include <sstream>

// Both checks weigh rationals with rationals: the model's values weigh the coefficients of
// a constraint, the multipliers weigh whole constraints. The weights are put over one common
// denominator d > 0 first, w_j = n_j / d, so that a weighted sum becomes d times
// sum_j n_j * a_j: integer multiply-adds for integer a_j (every generated coefficient and
// bound), without a gcd each. Any other a_j is added as a rational. Comparisons with 0 are
// unchanged by the factor d; values shown in reasons are divided by it again.

namespace {

const std::string& slackName(const Problem& problem, std::uint32_t k) {
    return problem.names[problem.numVars + k];
}

// Integer numerators n_j of weights w_j over their least common denominator d.
struct ScaledWeights {
    mpz_class d = 1;
    std::vector<mpz_class> n;

    template <class Weights, class Get> ScaledWeights(const Weights& weights, Get get) {
        for (const auto& w : weights)
            mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), get(w).get_den_mpz_t());
        n.reserve(weights.size());
        for (const auto& w : weights)
            n.push_back(get(w).get_num() * (d / get(w).get_den()));
    }
};

// sum_j n_j * a_j, integer terms apart from the others.
struct ScaledSum {
    mpz_class integral = 0;
    Rational fractional = 0;

    void add(const mpz_class& n, const Rational& a) {
        if (a.get_den() == 1)
            mpz_addmul(integral.get_mpz_t(), n.get_mpz_t(), a.get_num_mpz_t());
        else
            fractional += a * n;
    }
    Rational value() const { return Rational(integral) + fractional; }
};

} // namespace

std::string checkModel(const Problem& problem, std::uint32_t asserted, const Model& model) {
    std::ostringstream why;
    if (model.size() != problem.numVars) {
        why << "the model gives " << model.size() << " values for " << problem.numVars
            << " variables";
        return why.str();
    }
    ScaledWeights x(model, [](const Rational& v) -> const Rational& { return v; });
    for (std::uint32_t k = 0; k < asserted; ++k) {
        const Constraint& c = problem.constraints[k];
        ScaledSum lhs;
        // The expression over every variable: a slack coefficient would need a slack value,
        // and the model has none, so it counts as a fault.
        for (std::uint32_t i = 0; i < c.expr.coeffs.size(); ++i) {
            if (sgn(c.expr.coeffs[i]) == 0)
                continue;
            if (i >= x.n.size()) {
                why << slackName(problem, k) << " mentions " << problem.names[i]
                    << ", which has no value";
                return why.str();
            }
            lhs.add(x.n[i], c.expr.coeffs[i]);
        }
        Rational value = lhs.value();
        Rational bound = c.bound * x.d;
        if (c.strict ? !(value < bound) : !(value <= bound)) {
            why << slackName(problem, k) << " is " << Rational(value / x.d) << ", not "
                << (c.strict ? "<" : "<=") << ' ' << c.bound;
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
        strict = strict || problem.constraints[term.constraint].strict;
    }
    ScaledWeights lambda(farkas,
                         [](const FarkasTerm& t) -> const Rational& { return t.multiplier; });
    std::vector<ScaledSum> sum(problem.names.size());
    ScaledSum bound;
    for (std::size_t t = 0; t < farkas.size(); ++t) {
        const Constraint& c = problem.constraints[farkas[t].constraint];
        for (std::size_t i = 0; i < c.expr.coeffs.size(); ++i)
            if (sgn(c.expr.coeffs[i]) != 0)
                sum[i].add(lambda.n[t], c.expr.coeffs[i]);
        bound.add(lambda.n[t], c.bound);
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        Rational left = sum[i].value();
        if (sgn(left) != 0) {
            why << "the sum leaves " << Rational(left / lambda.d) << " at " << problem.names[i];
            return why.str();
        }
    }
    Rational total = bound.value() / lambda.d;
    if (sgn(total) > 0) {
        why << "the bounds sum to " << total << ", not below 0";
        return why.str();
    }
    if (sgn(total) == 0 && !strict)
        return "the bounds sum to 0 and no constraint used is strict";
    return "";
}
