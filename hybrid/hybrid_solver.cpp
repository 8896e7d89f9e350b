#include "hybrid/hybrid_solver.h"

#include <sys/time.h>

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

} // namespace

HybridSolver::HybridSolver(const std::vector<std::string>& names, std::uint32_t firstSlack,
                           CheckMode m)
    : exactSimplex(names, firstSlack), floatSimplex(names), mode(m) {
    exactSimplex.listener = floatSimplex.listener = checkProgress();
}

void HybridSolver::addRow(std::uint32_t i, const LinearExpr<Rational>& expr) {
    exactSimplex.addRow(i, expr);
    if (mode == CheckMode::ExactOnly)
        return;
    floatSimplex.addRow(i, toFloat(expr));
}

// The float engine first, with the bound converted for its slot, then the exact engine.
void HybridSolver::mirrorBound(std::uint32_t i, const ExactBound& b, bool lowerSlot,
                               FloatBoundOperation onFloat, ExactBoundOperation onExact) {
    if (mode == CheckMode::Hybrid)
        (floatSimplex.*onFloat)(i, lowerSlot ? toFloatLower(b) : toFloatUpper(b));
    (exactSimplex.*onExact)(i, b);
}

void HybridSolver::setLower(std::uint32_t i, const ExactBound& b) {
    mirrorBound(i, b, true, &FloatSimplex::setLower, &ExactSimplex::setLower);
}

void HybridSolver::setUpper(std::uint32_t i, const ExactBound& b) {
    mirrorBound(i, b, false, &FloatSimplex::setUpper, &ExactSimplex::setUpper);
}

void HybridSolver::assertLower(std::uint32_t i, const ExactBound& b) {
    mirrorBound(i, b, true, &FloatSimplex::assertLower, &ExactSimplex::assertLower);
}

void HybridSolver::assertUpper(std::uint32_t i, const ExactBound& b) {
    mirrorBound(i, b, false, &FloatSimplex::assertUpper, &ExactSimplex::assertUpper);
}

// Nothing is timed when the exact engine has nothing broken: it answers alone.
bool HybridSolver::check() {
    if (exactSimplex.broken.empty())
        return exactSimplex.check();
    timeval t0, t1;
    std::uint32_t floatConflict = noVariable;
    if (mode == CheckMode::Hybrid) {
        tell(*this, CheckPhase::FloatCheck);
        t0 = now();
        floatSimplex.check();
        t1 = now();
        addElapsed(checkTimeF, t0, t1);
        floatConflict = floatSimplex.ruleStats.conflict;

        tell(*this, CheckPhase::Transfer);
        t0 = now();
        {
            std::vector<BasisStatus> basis = floatSimplex.getBasis();
            exactSimplex.setBasis(basis);
        }
        t1 = now();
        addElapsed(transferTimeFtoQ, t0, t1);
    }
    tell(*this, CheckPhase::ExactCheck);
    t0 = now();
    // Under a rule other than Bland's the exact engine tries the float conflict first.
    bool result = exactSimplex.check(floatConflict);
    t1 = now();
    addElapsed(checkTimeQ, t0, t1);
    tell(*this, CheckPhase::Answered);
    return result;
}

void HybridSolver::setRule(PivotRule rule, std::uint32_t repeatBase,
                           std::uint32_t repeatsPerVariable) {
    const RuleSettings settings{rule, repeatBase, repeatsPerVariable};
    floatSimplex.ruleSettings = settings;
    exactSimplex.ruleSettings = settings;
}
