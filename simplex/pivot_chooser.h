// The choice of the pivots of one check: which broken variable leaves, which partner enters,
// and what each pivot tells the rule. The check loop (simplex/check_impl.h) makes one chooser
// per check and asks it for both variables before every pivot; the chooser holds the state
// of that check (the rule in force, the repeats, the variables that have left) and counts
// into the engine's RuleStats. Every rule drops, on its way, the members of `broken` that
// violate nothing.
//
// Under Bland's rule the chooser keeps no state and counts nothing: the smallest broken
// variable leaves and the smallest suitable partner enters (Simplex::suitablePartner). Under
// the others it counts repeats, and at the limit of the engine's RuleSettings it switches,
// for the rest of the check, to Bland's choice of both variables (simplex/pivot_rule.h).
// Under the others, in the float engine, a violation within floatViolationTolerance is met
// (it stays in `broken` but never leaves) and a partner below floatPivotTolerance of its
// row's largest entry is none (pivot_rule.h); after the switch every test is exact again.
#pragma once

#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "simplex/repair_impl.h"
#include "simplex/simplex.h"

template <class Kind> class PivotChooser {
  public:
    using Engine = Simplex<Kind>;
    using Number = typename Kind::Number;
    using Value = typename Kind::Value;

    // A check of engine begins under its ruleSettings: nothing has left the basis yet, and under a
    // repeat limit of 0 the check follows Bland's rule from the start (a switch). The
    // steepest rule starts the weights of a row update that keeps them.
    explicit PivotChooser(Engine& engine);

    // Whether the rule tries a conflict hint before its first pivot: every rule but Bland's,
    // whose pivots stay those of its definition.
    bool triesHint() const { return rule != PivotRule::Bland; }

    // The variable that leaves next: a member of `broken` that violates a bound, numVars when
    // none does.
    std::uint32_t leaving();
    // The nonbasic variable that enters for basic i, which must rise (increase) or fall:
    // a suitable partner, numVars when there is none.
    std::uint32_t entering(std::uint32_t i, bool increase) const;
    // Basic i leaves in the pivot that follows: a repeat, when it has left before in this
    // check, which may reach the limit and switch the check to Bland's rule.
    void pivoted(std::uint32_t i);

  private:
    static constexpr bool keepsWeights = requires(Engine & x) { x.rowUpdate.startWeights(x); };
    static constexpr bool tolerant = std::is_same_v<typename Kind::Number, double>;

    Engine& e;
    const PivotRule rule;               // the engine's rule
    bool fallback = false;              // this check follows Bland's rule from now on
    std::uint64_t limit = 0;            // repeats before the switch
    std::uint32_t repeats = 0;          // second and later leaves in this check
    std::vector<unsigned char> hasLeft; // by variable: left the basis in this check
    bool weighs = false;                // the row update keeps the steepest rule's weights

    PivotRule inForce() const { return fallback ? PivotRule::Bland : rule; }
    std::uint32_t smallestViolated();
    std::uint32_t largestViolation();
    std::uint32_t largestWeighedViolation();
    std::uint32_t largestPartner(std::uint32_t i, bool increase) const;
    template <class F> void forEachViolation(F f);
};

namespace pivot_chooser_detail {

// |a| > |b|.
inline bool largerMagnitude(double a, double b) { return std::fabs(a) > std::fabs(b); }
inline bool largerMagnitude(const Rational& a, const Rational& b) {
    thread_local mpz_class left, right;
    mpz_mul(left.get_mpz_t(), mpq_numref(a.get_mpq_t()), mpq_denref(b.get_mpq_t()));
    mpz_mul(right.get_mpz_t(), mpq_numref(b.get_mpq_t()), mpq_denref(a.get_mpq_t()));
    return mpz_cmpabs(left.get_mpz_t(), right.get_mpz_t()) > 0;
}

inline double toDouble(double a) { return a; }
inline double toDouble(const Rational& a) { return a.get_d(); }

// Whether a float violation v (positive) of bound is a rounding error: its real part at
// most floatViolationTolerance * max(1, |bound.real|), or zero with its epsilon part at most
// floatViolationTolerance * max(1, |bound.eps|).
inline bool withinTolerance(const EpsValue<double>& v, const EpsValue<double>& bound) {
    const auto tolerance = [](double b) {
        return floatViolationTolerance * std::fmax(1.0, std::fabs(b));
    };
    if (v.real != 0.0)
        return v.real <= tolerance(bound.real);
    return v.eps <= tolerance(bound.eps);
}

} // namespace pivot_chooser_detail

template <class Kind>
PivotChooser<Kind>::PivotChooser(Engine& engine) : e(engine), rule(engine.ruleSettings.rule) {
    if (rule == PivotRule::Bland)
        return;
    hasLeft.assign(e.numVars, 0);
    limit = e.ruleSettings.repeatLimit(e.numVars);
    fallback = limit == 0;
    if (fallback)
        ++e.ruleStats.switches;
    if constexpr (keepsWeights) {
        if (rule == PivotRule::Steepest) {
            e.rowUpdate.startWeights(e);
            weighs = e.rowUpdate.weighing;
        }
    }
}

template <class Kind> std::uint32_t PivotChooser<Kind>::leaving() {
    switch (inForce()) {
    case PivotRule::Bland:
        return smallestViolated();
    case PivotRule::Steepest:
        if constexpr (keepsWeights) {
            if (weighs)
                return largestWeighedViolation();
        }
        return largestViolation();
    default:
        return largestViolation();
    }
}

template <class Kind>
std::uint32_t PivotChooser<Kind>::entering(std::uint32_t i, bool increase) const {
    return inForce() == PivotRule::Bland ? e.suitablePartner(i, increase)
                                         : largestPartner(i, increase);
}

template <class Kind> void PivotChooser<Kind>::pivoted(std::uint32_t i) {
    if (fallback) {
        ++e.ruleStats.blandPivots;
        return;
    }
    if (rule == PivotRule::Bland)
        return;
    if (hasLeft[i] && ++repeats >= limit) {
        fallback = true;
        ++e.ruleStats.switches;
    }
    hasLeft[i] = 1;
}

// The smallest member of `broken` that violates a bound; the members before it, which
// violate nothing, are dropped.
template <class Kind> std::uint32_t PivotChooser<Kind>::smallestViolated() {
    bool increase;
    for (std::uint32_t i = e.broken.first(); i != e.numVars; i = e.broken.next(i)) {
        if (e.violatedBound(i, increase))
            return i;
        e.broken.erase(i);
    }
    return e.numVars;
}

// f(i, violation) for every member i of `broken` that violates a bound, in ascending order,
// violation being its distance to that bound (positive); the members that violate nothing
// are dropped on the way, and in the float engine those within the tolerance are passed over.
template <class Kind> template <class F> void PivotChooser<Kind>::forEachViolation(F f) {
    for (std::uint32_t i = e.broken.first(); i != e.numVars; i = e.broken.next(i)) {
        bool increase;
        const typename Kind::Bound* target = e.violatedBound(i, increase);
        if (!target) {
            e.broken.erase(i);
            continue;
        }
        const Value& bound = Kind::valueOf(*target);
        const Value violation = increase ? bound - e.values[i] : e.values[i] - bound;
        if constexpr (tolerant) {
            if (pivot_chooser_detail::withinTolerance(violation, bound))
                continue;
        }
        f(i, violation);
    }
}

// The broken variable farthest outside its bound, the smaller index on a tie; the order of
// epsilon numbers puts a violation in the epsilon part alone below every real one.
template <class Kind> std::uint32_t PivotChooser<Kind>::largestViolation() {
    std::uint32_t best = e.numVars;
    Value largest;
    forEachViolation([&](std::uint32_t i, const Value& v) {
        if (best == e.numVars || largest < v) {
            best = i;
            largest = v;
        }
    });
    return best;
}

// The broken variable of the largest violation^2 / weight, real parts compared first, then
// epsilon parts; the smaller index on a tie.
template <class Kind> std::uint32_t PivotChooser<Kind>::largestWeighedViolation() {
    std::uint32_t best = e.numVars;
    double bestReal = 0, bestEps = 0;
    forEachViolation([&](std::uint32_t i, const Value& v) {
        const double w = e.rowUpdate.weight(i);
        const double r = pivot_chooser_detail::toDouble(v.real);
        const double d = pivot_chooser_detail::toDouble(v.eps);
        const double real = r * r / w;
        const double eps = d * d / w;
        if (best == e.numVars || real > bestReal || (real == bestReal && eps > bestEps)) {
            best = i;
            bestReal = real;
            bestEps = eps;
        }
    });
    return best;
}

// The suitable partner of basic i with the largest |coefficient|, the smaller index on a
// tie; numVars when there is none, and in the float engine when that coefficient is below
// floatPivotTolerance of the largest |coefficient| of the row at any nonbasic variable.
// A row update that walks a basic row's non-zero entries at nonbasic variables itself (in an
// order of its own) spares the walk over every nonbasic variable; the order of the walk
// changes nothing, as a tie goes to the smaller index either way.
template <class Kind>
std::uint32_t PivotChooser<Kind>::largestPartner(std::uint32_t i, bool increase) const {
    const std::uint32_t n = e.numVars;
    std::uint32_t best = n;
    const Number* bestCoefficient = nullptr;
    double rowLargest = 0;
    const auto consider = [&](std::uint32_t j, const Number& c) {
        if constexpr (tolerant)
            rowLargest = std::fmax(rowLargest, std::fabs(c));
        if (!e.suitable(j, c, increase))
            return;
        if (best == n || pivot_chooser_detail::largerMagnitude(c, *bestCoefficient) ||
            (j < best && !pivot_chooser_detail::largerMagnitude(*bestCoefficient, c))) {
            best = j;
            bestCoefficient = &c;
        }
    };
    if constexpr (requires { e.rowUpdate.forEachNonbasicEntry(e, i, consider); }) {
        e.rowUpdate.forEachNonbasicEntry(e, i, consider);
    } else {
        for (std::uint32_t j = e.nonbasic.first(); j != n; j = e.nonbasic.next(j))
            if (e.mentions(i, j))
                consider(j, e.coefficient(i, j));
    }
    if constexpr (tolerant) {
        if (best != n && std::fabs(*bestCoefficient) < floatPivotTolerance * rowLargest)
            return n;
    }
    return best;
}
