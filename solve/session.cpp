#include "solve/session.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>

#include "certify/checker.h"
#include "hybrid/stats.h"
#include "limits/memory_estimate.h"

namespace {

bool sameBound(const ExactBound& a, const ExactBound& b) {
    return a.infinite == b.infinite && (a.infinite || a.value == b.value);
}

// Whether b is tighter than current in a lower (or an upper) slot.
bool tighter(const ExactBound& b, const ExactBound& current, bool upper) {
    if (b.infinite)
        return false;
    if (current.infinite)
        return true;
    return upper ? b.value < current.value : current.value < b.value;
}

// Lower <= value <= upper in the order of epsilon numbers, where the bounds are present.
bool withinBounds(const EpsValue<Rational>& value, const ExactBound& lower,
                  const ExactBound& upper) {
    return (lower.infinite || lower.value <= value) && (upper.infinite || value <= upper.value);
}

// k * b for k > 0: the same bound in units k times smaller.
ExactBound scaledBound(const ExactBound& b, const Rational& k) {
    if (b.infinite)
        return b;
    return ExactBound(k * b.value, false);
}

// The k > 0 that makes k * t coprime integers: the lcm of the denominators over the gcd of
// the numerators so scaled.
Rational integralScale(const LinearTerm& t) {
    mpz_class lcm = 1, gcd = 0;
    for (const auto& [x, c] : t.coeffs)
        mpz_lcm(lcm.get_mpz_t(), lcm.get_mpz_t(), c.get_den_mpz_t());
    mpz_class n;
    for (const auto& [x, c] : t.coeffs) {
        n = lcm / c.get_den() * c.get_num();
        mpz_gcd(gcd.get_mpz_t(), gcd.get_mpz_t(), n.get_mpz_t());
    }
    Rational k(lcm, gcd);
    k.canonicalize();
    return k;
}

// Terms with the same constraint merged and sorted, as the checker wants them.
FarkasCertificate normalised(std::map<std::uint32_t, Rational> weights) {
    FarkasCertificate farkas;
    for (auto& [k, w] : weights)
        farkas.push_back(FarkasTerm{k, std::move(w)});
    return farkas;
}

} // namespace

Session::Session(CheckMode m, std::string p, PivotRule r)
    : mode(m), program(std::move(p)), rule(r) {}

Session::~Session() = default;

std::uint32_t Session::addVariable(std::string name) {
    varNames.push_back(std::move(name));
    vars.emplace_back();
    return static_cast<std::uint32_t>(vars.size() - 1);
}

void Session::reserve(std::uint32_t n, std::size_t m) {
    varNames.reserve(varNames.size() + n);
    vars.reserve(vars.size() + n);
    constraints.reserve(constraints.size() + m);
}

void Session::beginAssertion(std::string name) { assertionNames.push_back(std::move(name)); }

std::uint32_t Session::slackFor(LinearTerm normalisedTerm) {
    auto [it, added] =
        slackOf.emplace(coefficientKey(normalisedTerm), static_cast<std::uint32_t>(slacks.size()));
    if (added) {
        // The residue tableau needs integral rows. The factorized side makes its rows integral
        // itself, and the float search goes far better on the rows as normalised (first
        // coefficient 1): GLPK's hashi takes 0.3 s so, and over a minute in integers.
        slackScales.push_back(
            exactSideFor(rule) == ExactSide::Tableau ? integralScale(normalisedTerm) : Rational(1));
        slackRows.push_back(slackScales.back() == 1 ? std::move(normalisedTerm)
                                                    : scaled(normalisedTerm, slackScales.back()));
        slacks.emplace_back();
    }
    return it->second;
}

// term rel 0 is expr rel -c with expr the term's variable part; >= and > are negated into
// <= and <.
void Session::assertAtom(const LinearTerm& term, Relation rel) {
    LinearTerm copy;
    if (rel == Relation::Eq) {
        copy.coeffs = term.coeffs;
        copy.constant = term.constant;
        assertAtom(std::move(copy), rel);
        return;
    }
    // Only the variable part is copied, negated where it is taken.
    const bool negate = rel == Relation::Ge || rel == Relation::Gt;
    Constraint c{LinearTerm(), negate ? Rational(term.constant) : Rational(-term.constant),
                 rel == Relation::Lt || rel == Relation::Gt,
                 static_cast<std::uint32_t>(assertionNames.size() - 1)};
    c.expr.coeffs.reserve(term.coeffs.size());
    for (const auto& [x, a] : term.coeffs)
        c.expr.coeffs.emplace_back(x, negate ? Rational(-a) : a);
    constraints.push_back(std::move(c));
    assertConstraint(static_cast<std::uint32_t>(constraints.size() - 1));
}

void Session::assertAtom(LinearTerm&& term, Relation rel) {
    const std::uint32_t assertion = static_cast<std::uint32_t>(assertionNames.size() - 1);
    // The last constraint made takes the term's rationals, negating them where they stand.
    auto add = [&](bool negate, bool strict, bool last) {
        Constraint c{LinearTerm(), Rational(), strict, assertion};
        if (last) {
            c.expr.coeffs = std::move(term.coeffs);
            c.bound = std::move(term.constant);
            if (negate)
                for (auto& entry : c.expr.coeffs)
                    mpq_neg(entry.second.get_mpq_t(), entry.second.get_mpq_t());
            else
                mpq_neg(c.bound.get_mpq_t(), c.bound.get_mpq_t());
        } else {
            c.expr.coeffs = term.coeffs;
            c.bound = negate ? Rational(term.constant) : Rational(-term.constant);
            if (negate)
                for (auto& entry : c.expr.coeffs)
                    mpq_neg(entry.second.get_mpq_t(), entry.second.get_mpq_t());
        }
        constraints.push_back(std::move(c));
        assertConstraint(static_cast<std::uint32_t>(constraints.size() - 1));
    };
    switch (rel) {
    case Relation::Le:
        add(false, false, true);
        break;
    case Relation::Lt:
        add(false, true, true);
        break;
    case Relation::Ge:
        add(true, false, true);
        break;
    case Relation::Gt:
        add(true, true, true);
        break;
    case Relation::Eq:
        add(false, false, false);
        add(true, false, true);
        break;
    }
}

void Session::assertVariableBound(std::uint32_t x, const Rational& value, Relation rel) {
    const std::uint32_t assertion = static_cast<std::uint32_t>(assertionNames.size() - 1);
    auto add = [&](bool negate) {
        constraints.push_back(Constraint{LinearTerm(), negate ? Rational(-value) : value, false,
                                         assertion, x, negate});
        assertConstraint(static_cast<std::uint32_t>(constraints.size() - 1));
    };
    if (rel == Relation::Le || rel == Relation::Eq)
        add(false);
    if (rel == Relation::Ge || rel == Relation::Eq)
        add(true);
}

// A bound of one variable kept without a term is x <= c or -x <= c, factor 1.
// expr <= c with a the first coefficient: a constant expr is decided; one variable x gives
// x <= c/a (a > 0) or x >= c/a (a < 0); more give the same bound on the slack of expr / a.
// Either way the constraint is |a| times the bound.
void Session::assertConstraint(std::uint32_t k) {
    const Constraint& c = constraints[k];
    if (c.unit != Constraint::noUnit) {
        const EpsValue<Rational> value(c.negated ? Rational(-c.bound) : c.bound,
                                       Rational(c.strict ? (c.negated ? 1 : -1) : 0));
        assertSide(false, c.unit, !c.negated, value, k, one);
        return;
    }
    if (c.expr.isConstant()) {
        bool holds = c.strict ? sgn(c.bound) > 0 : sgn(c.bound) >= 0;
        if (!holds && !conflict)
            conflict = FarkasCertificate{FarkasTerm{k, Rational(1)}};
        return;
    }
    const Rational a = c.expr.coeffs.front().second;
    const bool upper = sgn(a) > 0;
    const Rational limit = c.bound / a;
    const EpsValue<Rational> value(limit, Rational(c.strict ? (upper ? -1 : 1) : 0));
    const Rational factor = abs(a);
    if (c.expr.coeffs.size() == 1) {
        assertSide(false, c.expr.coeffs.front().first, upper, value, k, factor);
        return;
    }
    const std::uint32_t s = slackFor(a == 1 ? c.expr : scaled(c.expr, Rational(1 / a)));
    assertSide(true, s, upper, value, k, factor);
}

// Crossed bounds l > u: -x <= -l weighted 1/f_l and x <= u weighted 1/f_u sum to 0 <= u - l,
// below 0 in the order of epsilon numbers.
void Session::assertSide(bool slack, std::uint32_t i, bool upper, const EpsValue<Rational>& value,
                         std::uint32_t reason, const Rational& factor) {
    Column& col = column(slack, i);
    Side& side = upper ? col.upper : col.lower;
    ExactBound b(value, false);
    if (!tighter(b, side.bound, upper))
        return;
    // Outside every push nothing is ever given back.
    if (!levels.empty())
        undo.push_back(Undo{i, slack, upper, std::move(side)});
    side.bound = std::move(b);
    side.reason = reason;
    side.factor = factor;
    changed.emplace_back(slack, i);
    const Side& other = upper ? col.lower : col.upper;
    if (conflict || other.bound.infinite)
        return;
    if (upper ? value < other.bound.value : other.bound.value < value) {
        std::map<std::uint32_t, Rational> w;
        w[side.reason] += 1 / side.factor;
        w[other.reason] += 1 / other.factor;
        conflict = normalised(std::move(w));
    }
}

void Session::push(std::uint64_t n) {
    if (n == 0)
        return;
    pushed += n;
    if (!levels.empty() && levels.back().undo == undo.size() &&
        levels.back().constraints == constraints.size() &&
        levels.back().assertions == assertionNames.size()) {
        levels.back().repeat += n;
        return;
    }
    levels.push_back(Level{undo.size(), constraints.size(), assertionNames.size(), n});
}

// The conflict, if any, always holds the newest constraint of its making; it goes when that
// constraint does. Levels of one repeat share their state: popping some of them restores it.
bool Session::pop(std::uint64_t n) {
    if (n > pushed)
        return false;
    while (n > 0) {
        Level& level = levels.back();
        while (undo.size() > level.undo) {
            const Undo& u = undo.back();
            Column& col = column(u.slack, u.column);
            (u.upper ? col.upper : col.lower) = u.old;
            changed.emplace_back(u.slack, u.column);
            undo.pop_back();
        }
        constraints.resize(level.constraints);
        assertionNames.resize(level.assertions);
        if (conflict && conflict->back().constraint >= constraints.size())
            conflict.reset();
        const std::uint64_t m = std::min(n, level.repeat);
        level.repeat -= m;
        pushed -= m;
        n -= m;
        if (level.repeat == 0)
            levels.pop_back();
    }
    return true;
}

// One more than the largest numerator or denominator of a row coefficient, as the memory
// estimate reads the range of generated coefficients; capped at the largest int32.
// The rows made since the last call are scanned, the largest so far kept.
std::int32_t Session::rowRange() const {
    const mpz_class cap = std::numeric_limits<std::int32_t>::max();
    mpz_class& largest = scanned.largest;
    for (; scanned.rows < slackRows.size(); ++scanned.rows)
        for (const auto& [x, c] : slackRows[scanned.rows].coeffs) {
            ++scanned.entries;
            if (mpz_cmpabs(c.get_num_mpz_t(), largest.get_mpz_t()) > 0)
                largest = abs(c.get_num());
            if (mpz_cmp(c.get_den_mpz_t(), largest.get_mpz_t()) > 0)
                largest = c.get_den();
        }
    return largest >= cap ? std::numeric_limits<std::int32_t>::max()
                          : static_cast<std::int32_t>(largest.get_si() + 1);
}

// The old engine's codes, each moved to its new index: variable x stays at x, slack k moves
// from engineVars + k to slots + k.
std::vector<BasisStatus> Session::carriedBasis(std::uint32_t slots) const {
    if (!solver)
        return {};
    std::vector<BasisStatus> basis(slots + slacks.size(), Basic);
    std::fill(basis.begin() + engineVars, basis.begin() + slots, AtZero);
    const std::vector<BasisStatus> old =
        mode == CheckMode::Hybrid ? solver->onFloat([](const auto& f) { return f.getBasis(); })
                                  : onExact([](const auto& exact) { return exact.getBasis(); });
    std::copy(old.begin(), old.begin() + engineVars, basis.begin());
    std::copy(old.begin() + engineVars, old.end(), basis.begin() + slots);
    // A nonbasic variable goes on a bound it has now (a pop may have taken its old one, an
    // assertion given it one), its old one when it can.
    for (std::uint32_t e = 0; e < basis.size(); ++e) {
        if (basis[e] == Basic)
            continue;
        const Column& col = columnIn(e, slots, static_cast<std::uint32_t>(vars.size()));
        const bool lower = !col.lower.bound.infinite, upper = !col.upper.bound.infinite;
        if (basis[e] == AtUpper && upper)
            continue;
        basis[e] = lower ? AtLower : upper ? AtUpper : AtZero;
    }
    return basis;
}

// The engines over the problem variables and then the slacks, rows as the slacks' integral
// rows, bounds asserted afresh; the counters of the engines they replace carry over, and so
// does, when carry is set, the basis of the one that searches, installed once every bound is
// in place.
// A refusal when the engines over v variables and s slacks would not fit.
void Session::refuseIfTooLarge(std::uint64_t v, std::uint64_t s) const {
    if (v + s > std::numeric_limits<std::uint32_t>::max())
        throw MemoryRefusal(program + ": " + std::to_string(v) + " variables and " +
                            std::to_string(s) + " distinct terms are more than the engines hold");
    const std::int32_t range = rowRange();
    const std::string refusal =
        memoryRefusal(program, static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(s), range,
                      exactSideFor(rule) == ExactSide::Factorized, scanned.entries,
                      floatSideFor(v, s) == FloatSide::Factorized);
    if (!refusal.empty())
        throw MemoryRefusal(refusal);
}

// The float tableau would hold s rows of v + s cells: at floatCells or more of them, with
// at most one in floatShare an entry of a row, the float engine factorizes its basis instead.
FloatSide Session::floatSideFor(std::uint64_t v, std::uint64_t s) const {
    if (mode != CheckMode::Hybrid || exactSideFor(rule) != ExactSide::Factorized)
        return FloatSide::Tableau;
    if (floatSide)
        return *floatSide;
    rowRange(); // brings scanned.entries up to date
    constexpr std::uint64_t floatCells = 1 << 16, floatShare = 20;
    const std::uint64_t cells = s * (v + s);
    return cells >= floatCells && scanned.entries * floatShare <= cells ? FloatSide::Factorized
                                                                        : FloatSide::Tableau;
}

// New, empty engines over the names of v variables and s slacks in place of the old ones,
// whose counters and times they carry on.
void Session::replaceEngines(std::uint64_t v, std::uint64_t s) {
    std::unique_ptr<HybridSolver> old = std::move(solver);
    std::vector<std::string> names = varNames;
    while (names.size() < v)
        names.push_back("spare" + std::to_string(names.size() + 1 - varNames.size()));
    for (std::uint64_t k = 1; k <= s; ++k) {
        names.emplace_back(1, 's');
        names.back() += std::to_string(k);
    }
    // The old engines point to the old names: they go first.
    std::uint32_t counters[4] = {};
    double times[3] = {};
    if (old) {
        old->onFloat([&](const auto& f) {
            counters[0] = f.pivotCount;
            counters[1] = f.pivotUpdateCount;
        });
        onExactOf(*old, [&](const auto& exact) {
            counters[2] = exact.pivotCount;
            counters[3] = exact.pivotUpdateCount;
        });
        times[0] = old->checkTimeF;
        times[1] = old->transferTimeFtoQ;
        times[2] = old->checkTimeQ;
        old.reset();
    }
    engineNames = std::move(names);
    solver = std::make_unique<HybridSolver>(engineNames, static_cast<std::uint32_t>(v), mode,
                                            exactSideFor(rule), floatSideFor(v, s));
    solver->setRule(rule);
    solver->onFloat([&](auto& f) {
        f.pivotCount = counters[0];
        f.pivotUpdateCount = counters[1];
    });
    onExactOf(*solver, [&](auto& exact) {
        exact.pivotCount = counters[2];
        exact.pivotUpdateCount = counters[3];
    });
    solver->checkTimeF = times[0];
    solver->transferTimeFtoQ = times[1];
    solver->checkTimeQ = times[2];
}

void Session::build(bool carry) {
    const std::uint64_t v = vars.size(), s = slacks.size();
    // Variables after a check: room for as many again, so that the next ones join the
    // engines as they stand.
    const bool spare =
        carry && solver && v > builtVars && exactSideFor(rule) == ExactSide::Factorized;
    const std::uint64_t slots = spare ? std::max(2 * v, v + 16) : v;
    if (settleTeam)
        settleTeam(s, slots);
    const auto start = std::chrono::steady_clock::now();
    refuseIfTooLarge(slots, s);
    estimatedSize = slots + s;
    const std::vector<BasisStatus> basis =
        carry ? carriedBasis(static_cast<std::uint32_t>(slots)) : std::vector<BasisStatus>();
    replaceEngines(slots, s);
    engineVars = static_cast<std::uint32_t>(slots);
    builtVars = static_cast<std::uint32_t>(v);
    builtSlacks = static_cast<std::uint32_t>(s);
    for (std::uint32_t k = 0; k < builtSlacks; ++k)
        solver->addRow(engineVars + k, slackRows[k].coeffs);
    engineLower.assign(slots + s, absentBound);
    engineUpper.assign(slots + s, absentBound);
    engineFalse = false;
    relaxedSinceFalse = false;
    sync(true);
    if (!basis.empty()) {
        // The factorized side installs the basis by factorizing it, and the float engine
        // takes its rows from there: exchanges on fresh float rows pivot on whatever entry the
        // basis names, however small.
        if (mode == CheckMode::Hybrid && solver->side == ExactSide::Tableau) {
            solver->floatSimplex.setBasis(basis);
        } else {
            onExact([&](auto& exact) { exact.setBasis(basis); });
            solver->resyncFloatAtNextCheck();
        }
    }
    if (built)
        built(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

bool Session::extensible() const {
    return solver && solver->side == ExactSide::Factorized && vars.size() <= engineVars &&
           (builtVars < vars.size() || builtSlacks < slacks.size());
}

// The variables made since the engines were built take spare slots (their names, no more:
// the next sync gives them their bounds); the slacks join as they stand, each basic with its
// row.
void Session::extend() {
    const std::uint64_t v = vars.size(), s = slacks.size();
    if (settleTeam)
        settleTeam(s, engineVars);
    const auto start = std::chrono::steady_clock::now();
    // The estimate reads the machine's free memory: again only once the engines have grown
    // by an eighth since it last did.
    if ((engineVars + s) * 8 >= estimatedSize * 9) {
        refuseIfTooLarge(engineVars, s);
        estimatedSize = engineVars + s;
    }
    for (std::uint32_t x = builtVars; x < v; ++x) {
        engineNames[x] = varNames[x];
        changed.emplace_back(false, x);
    }
    builtVars = static_cast<std::uint32_t>(v);
    engineNames.reserve(engineVars + s);
    for (std::uint32_t k = builtSlacks; k < s; ++k) {
        engineNames.emplace_back(1, 's');
        engineNames.back() += std::to_string(k + 1);
        solver->addSlack(slackRows[k].coeffs);
        changed.emplace_back(true, k);
    }
    builtSlacks = static_cast<std::uint32_t>(s);
    engineLower.resize(engineVars + s, absentBound);
    engineUpper.resize(engineVars + s, absentBound);
    if (built)
        built(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Every bound that differs from the engines' (in the engines' units) is asserted when it is
// tighter and replaced when it is looser (a pop gave it back): of every column after a build,
// else of the columns whose bounds changed since the last sync.
void Session::sync(bool every) {
    if (every) {
        for (std::uint32_t e = 0; e < engineVars + builtSlacks; ++e)
            syncColumn(e);
    } else {
        for (const auto& [slack, i] : changed)
            if (i < (slack ? builtSlacks : builtVars)) // the others go in with their build
                syncColumn(slack ? engineVars + i : i);
    }
    changed.clear();
}

void Session::syncColumn(std::uint32_t e) {
    const Column& col = engineColumn(e);
    for (bool upper : {false, true}) {
        const ExactBound& side = upper ? col.upper.bound : col.lower.bound;
        ExactBound& have = upper ? engineUpper[e] : engineLower[e];
        if (e < engineVars ? sameBound(side, have) : side.infinite && have.infinite)
            continue;
        const ExactBound want = e < engineVars ? side : scaledBound(side, engineScale(e));
        if (sameBound(want, have))
            continue;
        if (tighter(want, have, upper)) {
            if (upper)
                solver->assertUpper(e, want);
            else
                solver->assertLower(e, want);
        } else {
            if (upper)
                solver->setUpper(e, want);
            else
                solver->setLower(e, want);
            relaxedSinceFalse = true;
        }
        have = want;
    }
}

FarkasCertificate Session::farkasOf(const std::vector<BoundUse>& uses) const {
    std::map<std::uint32_t, Rational> w;
    for (const BoundUse& use : uses) {
        const Column& col = engineColumn(use.variable);
        const Side& side = use.upper ? col.upper : col.lower;
        w[side.reason] += use.multiplier * engineScale(use.variable) / side.factor;
    }
    return normalised(std::move(w));
}

// A false answer without a conflict row can only repeat the engines' last false answer
// (nothing relaxed since, so its certificate still holds); when it does not, the engines are
// built afresh, from the first basis, and asked once more.
bool Session::engineCheck() {
    valuesMeetBuilt = false;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            build(false);
        else if (extensible())
            extend();
        else if (!solver || builtVars != vars.size() || builtSlacks != slacks.size())
            build(true);
        sync();
        const bool wasFalse = engineFalse && !relaxedSinceFalse;
        relaxedSinceFalse = false;
        const bool result = solver->check();
        if (result) {
            engineFalse = false;
            valuesMeetBuilt = true;
            return true;
        }
        std::vector<BoundUse> uses =
            onExact([](const auto& exact) { return extractBoundConflict(exact); });
        if (!uses.empty()) {
            engineFarkas = farkasOf(uses);
            lastFarkas = engineFarkas;
            engineFalse = true;
            return false;
        }
        bool cached = wasFalse && !engineFarkas.empty() &&
                      engineFarkas.back().constraint < constraints.size();
        if (cached) {
            lastFarkas = engineFarkas;
            return false;
        }
        if (attempt > 0)
            throw std::logic_error("the exact engine answered false without a conflict row");
    }
}

// The values that model() reads, the exact engine's for the variables it has and 0 for the
// newer ones, tested against every bound of every variable and slack: the slacks the engines
// hold by the engine's own value of them, only the newer ones by evaluating their terms.
// When the engines' last answer was true, every column they hold met its bounds at their
// values then: only the columns whose bounds changed since need testing, and the new ones.
bool Session::holdsAtEngineValues() const {
    return onExact([&](const auto& exact) {
        const EpsValue<Rational> zero;
        const auto varHolds = [&](std::uint32_t x) {
            return withinBounds(x < builtVars ? exact.currentValue(x) : zero, vars[x].lower.bound,
                                vars[x].upper.bound);
        };
        const auto slackHolds = [&](std::uint32_t k) {
            return withinBounds(exact.currentValue(engineVars + k) / slackScales[k],
                                slacks[k].lower.bound, slacks[k].upper.bound);
        };
        if (valuesMeetBuilt) {
            for (const auto& [slack, i] : changed)
                if (slack ? i < builtSlacks && !slackHolds(i) : i < builtVars && !varHolds(i))
                    return false;
            for (std::uint32_t x = builtVars; x < vars.size(); ++x)
                if (!varHolds(x))
                    return false;
        } else {
            for (std::uint32_t x = 0; x < vars.size(); ++x)
                if (!varHolds(x))
                    return false;
            for (std::uint32_t k = 0; k < builtSlacks; ++k)
                if (!slackHolds(k))
                    return false;
        }
        EpsValue<Rational> sum;
        for (std::uint32_t k = builtSlacks; k < slacks.size(); ++k) {
            sum = EpsValue<Rational>();
            for (const auto& [x, c] : slackRows[k].coeffs)
                if (x < builtVars)
                    sum += c * exact.currentValue(x);
            if (!withinBounds(sum / slackScales[k], slacks[k].lower.bound, slacks[k].upper.bound))
                return false;
        }
        return true;
    });
}

// Engines that lack some variables or slacks are rebuilt only when the values they hold do
// not already meet every bound: a script that adds a term its last model meets is answered
// at the cost of evaluating the terms.
bool Session::check() {
    checkedConstraints = static_cast<std::uint32_t>(constraints.size());
    if (conflict) {
        lastFarkas = *conflict;
        return false;
    }
    const bool stale = solver && (builtVars != vars.size() || builtSlacks != slacks.size());
    if (stale && holdsAtEngineValues())
        return true;
    return engineCheck();
}

Model Session::model() const {
    std::vector<EpsValue<Rational>> values(vars.size());
    for (std::uint32_t x = 0; x < vars.size() && x < builtVars; ++x)
        values[x] = onExact([x](const auto& exact) { return exact.currentValue(x); });
    std::vector<EpsValue<Rational>> lhs(checkedConstraints);
    for (std::uint32_t k = 0; k < checkedConstraints; ++k)
        constraints[k].forEachEntry(
            [&](std::uint32_t x, const Rational& c) { lhs[k] += c * values[x]; });
    Rational e = chooseEpsilon(
        lhs, checkedConstraints,
        [&](std::uint32_t k) -> const Rational& { return constraints[k].bound; },
        [&](std::uint32_t k) { return constraints[k].strict; });
    Model model;
    model.reserve(values.size());
    for (const EpsValue<Rational>& v : values)
        model.push_back(v.real + v.eps * e);
    return model;
}

std::vector<std::string> Session::unsatCore() const {
    std::vector<std::uint32_t> used;
    for (const FarkasTerm& t : lastFarkas)
        used.push_back(constraints[t.constraint].assertion);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<std::string> core;
    for (std::uint32_t a : used)
        if (!assertionNames[a].empty())
            core.push_back(assertionNames[a]);
    return core;
}

// The constraints as a Problem of their own, dense over the variables, for the checker: each
// named after its assertion, or "assertion N" when that has no name.
std::string Session::certifyLast(bool result) const {
    std::vector<std::string> names = varNames;
    for (std::uint32_t k = 0; k < checkedConstraints; ++k) {
        const std::string& a = assertionNames[constraints[k].assertion];
        names.push_back(a.empty() ? "assertion " + std::to_string(constraints[k].assertion + 1)
                                  : a);
    }
    // By the constraints' entries: a file's rows, dense, would not fit.
    SparseProblem problem{std::move(names), static_cast<std::uint32_t>(vars.size()), {}};
    problem.constraints.reserve(checkedConstraints);
    for (std::uint32_t k = 0; k < checkedConstraints; ++k) {
        SparseConstraint c{{}, constraints[k].strict, constraints[k].bound};
        constraints[k].forEachEntry(
            [&](std::uint32_t x, const Rational& a) { c.entries.emplace_back(x, a); });
        problem.constraints.push_back(std::move(c));
    }
    return result ? checkModel(problem, checkedConstraints, model())
                  : checkFarkas(problem, checkedConstraints, lastFarkas);
}

void Session::printStats(std::ostream& os) const {
    if (solver) {
        ::printStats(*solver, os);
        return;
    }
    std::vector<std::string> none;
    HybridSolver empty(none, 0, mode);
    ::printStats(empty, os);
}
