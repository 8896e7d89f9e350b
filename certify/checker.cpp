#include "certify/checker.h"

#include <sstream>

// Both checks weigh rationals with rationals: the model's values weigh the coefficients of
// a constraint, the multipliers weigh whole constraints. The weights are put over one common
// denominator d > 0 first, w_j = n_j / d, so that a weighted sum becomes d times
// sum_j n_j * a_j: integer multiply-adds for integer a_j (every generated coefficient and
// bound), without a gcd each. Any other a_j is added as a rational. Comparisons with 0 are
// unchanged by the factor d; values shown in reasons are divided by it again.

namespace {

// f(i, a) for every non-zero coefficient a of variable i in a constraint, dense or sparse.
template <class F> void forEachEntryOf(const Constraint& c, F f) {
    for (std::uint32_t i = 0; i < c.expr.coeffs.size(); ++i)
        if (sgn(c.expr.coeffs[i]) != 0)
            f(i, c.expr.coeffs[i]);
}
template <class F> void forEachEntryOf(const SparseConstraint& c, F f) {
    for (const auto& [i, a] : c.entries)
        if (sgn(a) != 0)
            f(i, a);
}

// What the checks read of a problem, a Problem or a SparseProblem: names, and each
// constraint's strictness, bound and non-zero entries.
template <class P> struct View {
    const P& p;
    const std::vector<std::string>& names() const { return p.names; }
    std::uint32_t numVars() const { return p.numVars; }
    bool strict(std::uint32_t k) const { return p.constraints[k].strict; }
    const Rational& bound(std::uint32_t k) const { return p.constraints[k].bound; }
    template <class F> void forEachEntry(std::uint32_t k, F f) const {
        forEachEntryOf(p.constraints[k], f);
    }
};

template <class View> const std::string& slackName(const View& v, std::uint32_t k) {
    return v.names()[v.numVars() + k];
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

namespace {

template <class View>
std::string modelFault(const View& problem, std::uint32_t asserted, const Model& model) {
    std::ostringstream why;
    if (model.size() != problem.numVars()) {
        why << "the model gives " << model.size() << " values for " << problem.numVars()
            << " variables";
        return why.str();
    }
    ScaledWeights x(model, [](const Rational& v) -> const Rational& { return v; });
    for (std::uint32_t k = 0; k < asserted; ++k) {
        ScaledSum lhs;
        // The expression over every variable: a slack coefficient would need a slack value,
        // and the model has none, so it counts as a fault.
        bool fault = false;
        problem.forEachEntry(k, [&](std::uint32_t i, const Rational& a) {
            if (fault)
                return;
            if (i >= x.n.size()) {
                why << slackName(problem, k) << " mentions " << problem.names()[i]
                    << ", which has no value";
                fault = true;
                return;
            }
            lhs.add(x.n[i], a);
        });
        if (fault)
            return why.str();
        Rational value = lhs.value();
        Rational bound = problem.bound(k) * x.d;
        if (problem.strict(k) ? !(value < bound) : !(value <= bound)) {
            why << slackName(problem, k) << " is " << Rational(value / x.d) << ", not "
                << (problem.strict(k) ? "<" : "<=") << ' ' << problem.bound(k);
            return why.str();
        }
    }
    return "";
}

template <class View>
std::string farkasFault(const View& problem, std::uint32_t asserted,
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
        strict = strict || problem.strict(term.constraint);
    }
    ScaledWeights lambda(farkas,
                         [](const FarkasTerm& t) -> const Rational& { return t.multiplier; });
    std::vector<ScaledSum> sum(problem.names().size());
    ScaledSum bound;
    for (std::size_t t = 0; t < farkas.size(); ++t) {
        const std::uint32_t k = farkas[t].constraint;
        problem.forEachEntry(
            k, [&](std::uint32_t i, const Rational& a) { sum[i].add(lambda.n[t], a); });
        bound.add(lambda.n[t], problem.bound(k));
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        Rational left = sum[i].value();
        if (sgn(left) != 0) {
            why << "the sum leaves " << Rational(left / lambda.d) << " at " << problem.names()[i];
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

} // namespace

std::string checkModel(const Problem& problem, std::uint32_t asserted, const Model& model) {
    return modelFault(View<Problem>{problem}, asserted, model);
}

std::string checkModel(const SparseProblem& problem, std::uint32_t asserted, const Model& model) {
    return modelFault(View<SparseProblem>{problem}, asserted, model);
}

std::string checkFarkas(const Problem& problem, std::uint32_t asserted,
                        const FarkasCertificate& farkas) {
    return farkasFault(View<Problem>{problem}, asserted, farkas);
}

std::string checkFarkas(const SparseProblem& problem, std::uint32_t asserted,
                        const FarkasCertificate& farkas) {
    return farkasFault(View<SparseProblem>{problem}, asserted, farkas);
}
