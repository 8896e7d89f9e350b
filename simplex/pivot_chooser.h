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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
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
    std::uint32_t entering(std::uint32_t i, bool increase);
    // Basic i leaves in the pivot that follows: a repeat, when it has left before in this
    // check, which may reach the limit and switch the check to Bland's rule.
    void pivoted(std::uint32_t i);

    // The dual rule pivots as steepest until the sum of the real violations, as leaving()
    // sees it, has gone this many calls without a new least; then it prices.
    static constexpr std::uint32_t stallLimit = 100;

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
    bool prices = false;                // the float engine under the dual rule, pricing
    double total = 0;                   // the real violations summed by the last leaving()
    double leastTotal = HUGE_VAL;       // the least such sum in this check
    std::uint32_t sinceLeast = 0;       // leaving() calls since it
    std::vector<double> reducedCost;    // by variable, while prices: of a nonbasic one
    std::vector<std::pair<std::uint32_t, double>> leavingRow; // scratch: its nonbasic entries
    std::vector<std::pair<double, std::uint32_t>> candidates; // scratch: (ratio, entry)
    std::vector<std::pair<double, std::uint32_t>> ordered;    // scratch: those read, in order
    std::vector<std::pair<std::uint32_t, Value>> flips;       // scratch: moves to the other bound

    // The dual rule's costs from now on: those of the variables nonbasic now, their reduced
    // costs equal to them (every basic variable costs nothing).
    void startPrices();
    // Under the dual rule before it prices: the sum of the violations has not reached a new
    // least for stallLimit pivots, and the rule prices from now on.
    void watchProgress();

    PivotRule inForce() const { return fallback ? PivotRule::Bland : rule; }
    std::uint32_t smallestViolated();
    std::uint32_t largestViolation();
    std::uint32_t largestWeighedViolation();
    // f(j, coefficient) for the non-zero entries of basic i's row at nonbasic variables.
    template <class F> void forEachRowEntry(std::uint32_t i, F f) const;
    std::uint32_t largestPartner(std::uint32_t i, bool increase) const;
    std::uint32_t cheapestPartner(std::uint32_t i, bool increase);
    // Which way nonbasic j may move from where it stands: +1 up only, -1 down only, 0 both
    // ways or neither.
    int room(std::uint32_t j) const;
    // The reduced cost of nonbasic j with the sign its room allows: none of the wrong sign,
    // and none when its room is 0.
    double withRoom(std::uint32_t j, double cost) const;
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
        if (rule == PivotRule::Steepest || rule == PivotRule::Dual) {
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
    case PivotRule::Dual: {
        const bool watching = tolerant && rule == PivotRule::Dual && !prices;
        total = 0;
        std::uint32_t i;
        if constexpr (keepsWeights)
            i = weighs ? largestWeighedViolation() : largestViolation();
        else
            i = largestViolation();
        if (watching)
            watchProgress();
        return i;
    }
    default:
        return largestViolation();
    }
}

template <class Kind> std::uint32_t PivotChooser<Kind>::entering(std::uint32_t i, bool increase) {
    if (inForce() == PivotRule::Bland)
        return e.suitablePartner(i, increase);
    if constexpr (tolerant) {
        if (prices)
            return cheapestPartner(i, increase);
    }
    return largestPartner(i, increase);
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
            total += violation.real;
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

// A row update that walks a basic row's non-zero entries at nonbasic variables itself (in an
// order of its own) spares the walk over every nonbasic variable.
template <class Kind>
template <class F>
void PivotChooser<Kind>::forEachRowEntry(std::uint32_t i, F f) const {
    if constexpr (requires { e.rowUpdate.forEachNonbasicEntry(e, i, f); }) {
        e.rowUpdate.forEachNonbasicEntry(e, i, f);
    } else {
        for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j))
            if (e.mentions(i, j))
                f(j, e.coefficient(i, j));
    }
}

// The suitable partner of basic i with the largest |coefficient|, the smaller index on a
// tie; numVars when there is none, and in the float engine when that coefficient is below
// floatPivotTolerance of the largest |coefficient| of the row at any nonbasic variable.
// The order of the row's walk changes nothing, as a tie goes to the smaller index either way.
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
    forEachRowEntry(i, consider);
    if constexpr (tolerant) {
        if (best != n && std::fabs(*bestCoefficient) < floatPivotTolerance * rowLargest)
            return n;
    }
    return best;
}

namespace pivot_chooser_detail {

// The dual rule's cost of variable j: from 1 to 2, by a hash of its index, so that no two
// nonbasic variables are likely to tie in the ratio test.
inline double perturbedCost(std::uint32_t j) {
    std::uint32_t h = j * 2654435761u;
    h ^= h >> 15;
    return 1.0 + static_cast<double>(h & 0xffffu) / 65536.0;
}

// Harris's tolerance of the dual ratio test, in units of the costs.
constexpr double dualRatioTolerance = 1e-7;

} // namespace pivot_chooser_detail

template <class Kind> int PivotChooser<Kind>::room(std::uint32_t j) const {
    const bool up = Kind::canIncrease(e.values[j], e.upper[j]);
    const bool down = Kind::canDecrease(e.values[j], e.lower[j]);
    return up == down ? 0 : up ? 1 : -1;
}

template <class Kind> double PivotChooser<Kind>::withRoom(std::uint32_t j, double cost) const {
    const int r = room(j);
    return r > 0 ? std::fmax(cost, 0.0) : r < 0 ? std::fmin(cost, 0.0) : 0.0;
}

template <class Kind> void PivotChooser<Kind>::watchProgress() {
    if (total < leastTotal) {
        leastTotal = total;
        sinceLeast = 0;
    } else if (++sinceLeast >= stallLimit) {
        startPrices();
    }
}

template <class Kind> void PivotChooser<Kind>::startPrices() {
    prices = true;
    reducedCost.assign(e.numVars, 0.0);
    for (std::uint32_t j = e.nonbasic.first(); j != e.numVars; j = e.nonbasic.next(j))
        reducedCost[j] = room(j) * pivot_chooser_detail::perturbedCost(j);
}

// The dual ratio test on basic i's row, passing the breakpoints it can (Fourer's bound-flipping
// ratio test). The candidates are the suitable partners whose |coefficient| is at least
// floatPivotTolerance of the row's largest, in ascending |d_j / t_ij| (the smaller index on a
// tie). A candidate with both bounds finite moves i by |t_ij| times its room when it moves
// to its other bound: while i stays outside its bound after that, it flips; the first that
// cannot, with the candidates after it within Harris's dualRatioTolerance / |t_ij| of its
// ratio, offers the partner: the largest |t_ij| of them. The flips move at once, then the
// reduced costs of the pivot that follows: rho = d_q / t_iq, d_j -= rho * t_ij along the row,
// d_i = rho, each kept to the sign its room allows.
template <class Kind>
std::uint32_t PivotChooser<Kind>::cheapestPartner(std::uint32_t i, bool increase) {
    const std::uint32_t n = e.numVars;
    leavingRow.clear();
    double rowLargest = 0;
    forEachRowEntry(i, [&](std::uint32_t j, double c) {
        rowLargest = std::fmax(rowLargest, std::fabs(c));
        leavingRow.emplace_back(j, c);
    });
    const double least = floatPivotTolerance * rowLargest;
    candidates.clear();
    for (std::uint32_t k = 0; k < leavingRow.size(); ++k) {
        const auto& [j, c] = leavingRow[k];
        if (std::fabs(c) >= least && e.suitable(j, c, increase))
            candidates.emplace_back(std::fabs(reducedCost[j]) / std::fabs(c), k);
    }
    if (candidates.empty())
        return n;
    // The candidates come out of a heap in ratio order, as far as the test reads them: the
    // flips, the stop, and those within Harris's tolerance of it.
    const auto later = [&](const auto& a, const auto& b) {
        return b.first < a.first ||
               (a.first == b.first && leavingRow[b.second].first < leavingRow[a.second].first);
    };
    std::make_heap(candidates.begin(), candidates.end(), later);
    std::size_t heapEnd = candidates.size();
    ordered.clear();
    const auto next = [&]() {
        std::pop_heap(candidates.begin(), candidates.begin() + heapEnd, later);
        ordered.push_back(candidates[--heapEnd]);
    };
    bool up;
    double slope = std::fabs(Kind::valueOf(*e.violatedBound(i, up)).real - e.values[i].real);
    for (;;) {
        next();
        if (heapEnd == 0)
            break;
        const auto& [j, c] = leavingRow[ordered.back().second];
        // The room to the other bound: infinite when that bound is absent.
        const double range = (c > 0) == increase ? e.upper[j].real - e.values[j].real
                                                 : e.values[j].real - e.lower[j].real;
        if (!std::isfinite(range) || !(slope - std::fabs(c) * range > 0))
            break;
        slope -= std::fabs(c) * range;
    }
    const std::size_t stop = ordered.size() - 1;
    const auto& [sj, sc] = leavingRow[ordered[stop].second];
    const double bound =
        (std::fabs(reducedCost[sj]) + pivot_chooser_detail::dualRatioTolerance) / std::fabs(sc);
    while (heapEnd > 0 && candidates.front().first <= bound)
        next();
    std::uint32_t best = n;
    double bestMagnitude = 0, qc = 0;
    for (std::size_t k = stop; k < ordered.size(); ++k) {
        const auto& [j, c] = leavingRow[ordered[k].second];
        const double m = std::fabs(c);
        if (best == n || m > bestMagnitude || (m == bestMagnitude && j < best)) {
            best = j;
            bestMagnitude = m;
            qc = c;
        }
    }
    if (stop > 0) {
        flips.clear();
        for (std::size_t k = 0; k < stop; ++k) {
            const auto& [j, c] = leavingRow[ordered[k].second];
            flips.emplace_back(j, Kind::valueOf((c > 0) == increase ? e.upper[j] : e.lower[j]));
        }
        e.rowUpdate.moveNonbasic(e, flips);
        e.recomputeBroken();
        e.broken.erase(i);
    }
    const double rho = reducedCost[best] / qc;
    for (const auto& [j, c] : leavingRow)
        if (j != best)
            reducedCost[j] = withRoom(j, reducedCost[j] - rho * c);
    reducedCost[best] = 0.0;
    // i leaves onto the bound it violates: it may then move back only.
    reducedCost[i] = increase ? std::fmax(rho, 0.0) : std::fmin(rho, 0.0);
    return best;
}
