// The check loop under a rule other than Bland's (simplex/pivot_rule.h). It repairs broken
// basic variables as Bland's loop does, one pivotAndUpdate each, and ends the same way: with
// nothing broken (true) or with a violated variable whose row has no suitable partner (a
// conflict, false). Only the choice of the two variables differs, and from the switch on it is
// Bland's choice again. A hint, a row another engine ended its check on, is tried first as a
// conflict.
#pragma once

#include <gmp.h>

#include <cmath>

#include "simplex/simplex.h"

namespace rule_detail {

// |a| > |b|.
inline bool largerMagnitude(double a, double b) { return std::fabs(a) > std::fabs(b); }
inline bool largerMagnitude(const Rational& a, const Rational& b) {
    thread_local mpz_class left, right;
    mpz_mul(left.get_mpz_t(), mpq_numref(a.get_mpq_t()), mpq_denref(b.get_mpq_t()));
    mpz_mul(right.get_mpz_t(), mpq_numref(b.get_mpq_t()), mpq_denref(a.get_mpq_t()));
    return mpz_cmpabs(left.get_mpz_t(), right.get_mpz_t()) > 0;
}

// The row weights of the rule, when the engine's row update keeps them; null otherwise.
template <class Kind> const double* rowWeights(Simplex<Kind>& e) {
    if constexpr (requires { e.rowUpdate.startWeights(e); }) {
        if (e.choice.rule == PivotRule::Steepest) {
            e.rowUpdate.startWeights(e);
            if (e.rowUpdate.weighing)
                return e.rowUpdate.weights.data();
        }
    }
    return nullptr;
}

// f(i, violation) for every member i of `broken` that violates a bound, in ascending order,
// violation being its distance to that bound (positive); the members that violate nothing
// are dropped on the way.
template <class Kind, class F> void forEachViolation(Simplex<Kind>& e, F f) {
    for (std::uint32_t i = e.broken.first(); i != e.numVars; i = e.broken.next(i)) {
        bool increase;
        const typename Kind::Bound* target = e.violatedBound(i, increase);
        if (!target) {
            e.broken.erase(i);
            continue;
        }
        const typename Kind::Value& bound = Kind::valueOf(*target);
        f(i, increase ? bound - e.values[i] : e.values[i] - bound);
    }
}

// The broken variable farthest outside its bound, the smaller index on a tie; the order of
// epsilon numbers puts a violation in the epsilon part alone below every real one.
template <class Kind> std::uint32_t leavingByViolation(Simplex<Kind>& e) {
    std::uint32_t best = e.numVars;
    typename Kind::Value largest;
    forEachViolation(e, [&](std::uint32_t i, const typename Kind::Value& v) {
        if (best == e.numVars || largest < v) {
            best = i;
            largest = v;
        }
    });
    return best;
}

// The broken variable of the largest violation^2 / weight, real parts compared first, then
// epsilon parts; the smaller index on a tie.
template <class Kind> std::uint32_t leavingByWeight(Simplex<Kind>& e, const double* weights) {
    std::uint32_t best = e.numVars;
    double bestReal = 0, bestEps = 0;
    forEachViolation(e, [&](std::uint32_t i, const EpsValue<double>& v) {
        const double real = v.real * v.real / weights[i];
        const double eps = v.eps * v.eps / weights[i];
        if (best == e.numVars || real > bestReal || (real == bestReal && eps > bestEps)) {
            best = i;
            bestReal = real;
            bestEps = eps;
        }
    });
    return best;
}

// The leaving variable by the rule: by weight where the row update keeps weights, by
// violation otherwise. numVars when nothing violates a bound.
template <class Kind> std::uint32_t leavingByRule(Simplex<Kind>& e, const double* weights) {
    if constexpr (requires { e.rowUpdate.startWeights(e); }) {
        if (weights)
            return leavingByWeight(e, weights);
    }
    return leavingByViolation(e);
}

// Bland's leaving variable: the smallest member of `broken` that violates a bound; the
// members before it, which violate nothing, are dropped.
template <class Kind> std::uint32_t leavingByBland(Simplex<Kind>& e) {
    bool increase;
    for (std::uint32_t i = e.broken.first(); i != e.numVars; i = e.broken.next(i)) {
        if (e.violatedBound(i, increase))
            return i;
        e.broken.erase(i);
    }
    return e.numVars;
}

// The entering variable for basic i by the rule: the suitable partner with the largest
// |coefficient|, the smaller index on a tie; numVars when there is none.
template <class Kind>
std::uint32_t largestPartner(const Simplex<Kind>& e, std::uint32_t i, bool increase) {
    const std::uint32_t n = e.numVars;
    std::uint32_t best = n;
    const typename Kind::Number* bestCoefficient = nullptr;
    for (std::uint32_t j = e.nonbasic.first(); j != n; j = e.nonbasic.next(j)) {
        if (!e.mentions(i, j))
            continue;
        const typename Kind::Number& c = e.coefficient(i, j);
        if (!e.suitable(j, c, increase))
            continue;
        if (best == n || largerMagnitude(c, *bestCoefficient)) {
            best = j;
            bestCoefficient = &c;
        }
    }
    return best;
}

} // namespace rule_detail

template <class Kind> bool checkByRule(Simplex<Kind>& e) {
    using namespace rule_detail;
    PivotChoice& choice = e.choice;
    const std::uint32_t n = e.numVars;
    choice.conflict = noVariable;
    const std::uint32_t hint = choice.hint;
    choice.hint = noVariable;
    if (!e.satisfied || e.broken.first() == n)
        return e.satisfied;
    choice.hasLeft.assign(n, 0);
    choice.repeats = 0;
    const std::uint64_t limit = choice.repeatLimit(n);
    choice.fallback = limit == 0;
    if (choice.fallback)
        ++choice.switches;
    const double* weights = rowWeights(e);

    if (hint < n && e.basic.contains(hint) && e.broken.contains(hint) && e.isConflictRow(hint)) {
        e.broken.erase(hint);
        e.satisfied = false;
        choice.conflict = hint;
        return false;
    }
    while (e.satisfied) {
        const std::uint32_t i = choice.fallback ? leavingByBland(e) : leavingByRule(e, weights);
        if (i == n)
            break;
        e.broken.erase(i);
        bool increase;
        const typename Kind::Bound* target = e.violatedBound(i, increase);
        const std::uint32_t j =
            choice.fallback ? e.suitablePartner(i, increase) : largestPartner(e, i, increase);
        if (j == n) {
            e.satisfied = false;
            choice.conflict = i;
            break;
        }
        if (choice.fallback) {
            ++choice.blandPivots;
        } else if (choice.hasLeft[i] && ++choice.repeats >= limit) {
            choice.fallback = true;
            ++choice.switches;
        }
        choice.hasLeft[i] = 1;
        e.pivotAndUpdate(i, j, Kind::valueOf(*target));
    }
    return e.satisfied;
}
