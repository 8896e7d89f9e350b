#include "hybrid/hybrid_solver.h"

#include <sys/time.h>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "hybrid/check_progress.h"

namespace {

// The elapsed time between two readings, added as (timer + ds) + dus * 1e-6; the
// microsecond difference is negative when the seconds rolled over, and the sum is right.
void addElapsed(double& timer, const timeval& t0, const timeval& t1) {
    double ds = static_cast<double>(static_cast<long>(t1.tv_sec) - static_cast<long>(t0.tv_sec));
    double dus = static_cast<double>(static_cast<long>(t1.tv_usec) - static_cast<long>(t0.tv_usec));
    timer = (timer + ds) + dus * 1e-6;
}

timeval now() {
    timeval t;
    gettimeofday(&t, nullptr);
    return t;
}

void tell(const HybridSolver& solver, CheckPhase phase) {
    if (CheckProgress* progress = checkProgress())
        progress->phase(solver, phase);
}

// Each coefficient converted for the float engine.
FloatSimplex::Entries floatEntries(const ExactSimplex::Entries& entries) {
    FloatSimplex::Entries converted;
    converted.reserve(entries.size());
    for (const auto& [j, q] : entries)
        converted.emplace_back(j, mpq_get_d(q.get_mpq_t()));
    return converted;
}

// The variables of the exact engine that the solver's side does not use.
const std::vector<std::string> noVariables;

} // namespace

HybridSolver::HybridSolver(const std::vector<std::string>& names, std::uint32_t firstSlack,
                           CheckMode m, ExactSide s, FloatSide fs)
    : exactSimplex(s == ExactSide::Tableau ? names : noVariables,
                   s == ExactSide::Tableau ? firstSlack : 0),
      factorizedSimplex(s == ExactSide::Factorized ? names : noVariables,
                        s == ExactSide::Factorized ? firstSlack : 0),
      floatSimplex(fs == FloatSide::Tableau ? names : noVariables),
      floatFactorized(fs == FloatSide::Factorized ? names : noVariables), mode(m), side(s),
      floatSide(fs) {
    if (fs == FloatSide::Factorized && s != ExactSide::Factorized)
        throw std::logic_error("the factorized float engine searches for the factorized side");
    exactSimplex.listener = factorizedSimplex.listener = floatSimplex.listener =
        floatFactorized.listener = checkProgress();
}

void HybridSolver::addRow(std::uint32_t i, const LinearExpr<Rational>& expr) {
    if (side == ExactSide::Tableau)
        exactSimplex.addRow(i, expr);
    else
        factorizedSimplex.addRow(i, expr);
    if (mode == CheckMode::ExactOnly)
        return;
    onFloat([&](auto& f) { f.addRow(i, toFloat(expr)); });
}

void HybridSolver::addRow(std::uint32_t i, const ExactSimplex::Entries& entries) {
    if (side == ExactSide::Tableau)
        exactSimplex.addRow(i, entries);
    else
        factorizedSimplex.addRow(i, entries);
    if (mode == CheckMode::ExactOnly)
        return;
    onFloat([&](auto& f) { f.addRow(i, floatEntries(entries)); });
}

void HybridSolver::addSlack(const ExactSimplex::Entries& entries) {
    if (side != ExactSide::Factorized)
        throw std::logic_error("the tableau side holds a fixed set of variables");
    factorizedSimplex.addSlack(entries);
    if (mode == CheckMode::ExactOnly)
        return;
    onFloat([&](auto& f) { f.addSlack(floatEntries(entries)); });
}

// The float engine first, with the bound converted for its slot, then the exact engine.
template <class Op> void HybridSolver::mirrorBound(const ExactBound& b, bool lowerSlot, Op op) {
    if (mode == CheckMode::Hybrid) {
        const EpsValue<double> v = lowerSlot ? toFloatLower(b) : toFloatUpper(b);
        onFloat([&](auto& f) { op(f, v); });
    }
    if (side == ExactSide::Tableau)
        op(exactSimplex, b);
    else
        op(factorizedSimplex, b);
}

void HybridSolver::setLower(std::uint32_t i, const ExactBound& b) {
    mirrorBound(b, true, [i](auto& s, const auto& v) { s.setLower(i, v); });
}

void HybridSolver::setUpper(std::uint32_t i, const ExactBound& b) {
    mirrorBound(b, false, [i](auto& s, const auto& v) { s.setUpper(i, v); });
}

void HybridSolver::assertLower(std::uint32_t i, const ExactBound& b) {
    mirrorBound(b, true, [i](auto& s, const auto& v) { s.assertLower(i, v); });
}

void HybridSolver::assertUpper(std::uint32_t i, const ExactBound& b) {
    mirrorBound(b, false, [i](auto& s, const auto& v) { s.assertUpper(i, v); });
}

bool HybridSolver::check() {
    if (side == ExactSide::Tableau)
        return checkWith(floatSimplex, exactSimplex);
    return onFloat([&](auto& f) { return checkWith(f, factorizedSimplex); });
}

// Nothing is timed when the exact engine has nothing broken: it answers alone.
template <class Float, class Exact> bool HybridSolver::checkWith(Float& floatEngine, Exact& exact) {
    if (exact.broken.empty())
        return exact.check();
    timeval t0, t1;
    std::uint32_t floatConflict = noVariable;
    const std::uint32_t exactPivots = exact.pivotCount;
    if (mode == CheckMode::Hybrid) {
        if constexpr (std::is_same_v<Exact, FactorizedSimplex>) {
            if (floatStale) {
                t0 = now();
                resyncFloat();
                t1 = now();
                addElapsed(transferTimeFtoQ, t0, t1);
            }
        }
        tell(*this, CheckPhase::FloatCheck);
        t0 = now();
        const bool floatSatisfied = floatEngine.check();
        t1 = now();
        addElapsed(checkTimeF, t0, t1);
        floatConflict = floatEngine.ruleStats.conflict;

        tell(*this, CheckPhase::Transfer);
        t0 = now();
        {
            std::vector<BasisStatus> basis = floatEngine.getBasis();
            if constexpr (std::is_same_v<Exact, FactorizedSimplex>) {
                // The columns the factorized side cannot hold keep their float values, when
                // the float search ended on a model.
                exact.rowUpdate.floatValues = floatSatisfied ? &floatEngine.values : nullptr;
                exact.setBasis(basis);
                exact.rowUpdate.floatValues = nullptr;
            } else {
                exact.setBasis(basis);
            }
        }
        t1 = now();
        addElapsed(transferTimeFtoQ, t0, t1);
    }
    tell(*this, CheckPhase::ExactCheck);
    t0 = now();
    // Under a rule other than Bland's the exact engine tries the float conflict first.
    bool result = exact.check(floatConflict);
    t1 = now();
    addElapsed(checkTimeQ, t0, t1);
    // On the factorized side, a float search that ended in a conflict the exact engine does
    // not confirm, or on a basis it had to pivot from, was led astray by its rounding errors:
    // the next one starts from the exact engine's basis (which the float engine would
    // otherwise never see again) instead.
    if constexpr (std::is_same_v<Exact, FactorizedSimplex>) {
        if (mode == CheckMode::Hybrid && result &&
            (!floatEngine.isSatisfied() || exact.pivotCount != exactPivots))
            floatStale = true;
    }
    tell(*this, CheckPhase::Answered);
    return result;
}

// Every value rounded (a nonbasic one onto the float bound it stands on), every row from the
// exact engine's columns.
void HybridSolver::resyncFloat() {
    floatStale = false;
    if (side != ExactSide::Factorized)
        return;
    onFloat([&](auto& f) { resyncFrom(f, factorizedSimplex); });
}

// The factorized float engine installs the basis, factorizing it, and takes the nonbasic
// values; its basic values follow from them.
void HybridSolver::resyncFrom(FloatFactorizedSimplex& f, const FactorizedSimplex& x) {
    if (f.numVars != x.numVars)
        return;
    f.setBasis(x.getBasis());
    std::vector<FloatFactorizedSimplex::Move> moves;
    for (std::uint32_t i = f.nonbasic.first(); i != f.numVars; i = f.nonbasic.next(i))
        moves.emplace_back(i, f.withinBounds(i, toFloat(x.values[i])));
    f.rowUpdate.moveNonbasic(f, moves);
    f.satisfied = true;
    f.relaxed = false;
    f.recomputeBroken();
}

void HybridSolver::resyncFrom(FloatSimplex& f, const FactorizedSimplex& x) {
    std::vector<std::uint32_t> nonbasic;
    for (std::uint32_t i = 0; i < x.numVars; ++i)
        if (!x.basic.contains(i))
            nonbasic.push_back(i);
    if (f.numVars != x.numVars || f.rowUpdate.rowCells.size() != x.numVars - nonbasic.size())
        return;
    for (std::uint32_t i = 0; i < x.numVars; ++i) {
        const bool basic = x.basic.contains(i);
        f.placeIn(i, basic);
        const EpsValue<double> v = toFloat(x.values[i]);
        f.values[i] = basic ? v : f.withinBounds(i, v);
    }
    f.listsCurrent = false;
    // reload asks for the columns of the nonbasic variables in ascending order: they are read
    // a batch at a time.
    constexpr std::size_t batch = 32;
    std::vector<std::uint32_t> chunk;
    std::vector<std::vector<Rational>> columns;
    std::size_t at = 0; // the position in `nonbasic` of the column asked for
    f.rowUpdate.reload(f, [&](std::uint32_t, std::vector<std::pair<std::uint32_t, double>>& out) {
        if (at % batch == 0) {
            chunk.assign(nonbasic.begin() + static_cast<std::ptrdiff_t>(at),
                         nonbasic.begin() +
                             static_cast<std::ptrdiff_t>(std::min(at + batch, nonbasic.size())));
            x.rowUpdate.readColumns(x, chunk, columns);
        }
        const std::vector<Rational>& column = columns[at++ % batch];
        for (std::uint32_t b = 0; b < column.size(); ++b)
            if (sgn(column[b]) != 0)
                out.emplace_back(b, column[b].get_d());
    });
    f.satisfied = true;
    f.relaxed = false;
    f.recomputeBroken();
}

void HybridSolver::setRule(PivotRule rule, std::uint32_t repeatBase,
                           std::uint32_t repeatsPerVariable) {
    const RuleSettings settings{rule, repeatBase, repeatsPerVariable};
    floatSimplex.ruleSettings = settings;
    floatFactorized.ruleSettings = settings;
    exactSimplex.ruleSettings = settings;
    factorizedSimplex.ruleSettings = settings;
}
