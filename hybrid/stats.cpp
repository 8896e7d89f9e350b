#include "hybrid/stats.h"

#include <sstream>

namespace {

// Each line is composed in the stream's own number format and written whole, so that no
// interruption can leave part of a line behind.
std::ostringstream lineLike(const std::ostream& os) {
    std::ostringstream line;
    line.flags(os.flags());
    line.precision(os.precision());
    line.width(0);
    return line;
}

// The line and its end in one write, then the flush that std::endl would make.
void writeLine(std::ostream& os, std::ostringstream& line) {
    line << '\n';
    os << line.str() << std::flush;
}

template <class Kind> void composeCounters(const Simplex<Kind>& engine, std::ostream& line) {
    line << "pivot: " << engine.pivotCount << ", pivot+update: " << engine.pivotUpdateCount;
}

template <class Kind> void composeRule(const Simplex<Kind>& engine, std::ostream& line) {
    const RuleStats& c = engine.ruleStats;
    line << engine.pivotUpdateCount - c.blandPivots << " pivots by the rule and " << c.blandPivots
         << " by bland after " << c.switches << " switches";
}

// f on the exact engine that gives the solver's answers.
template <class F> void onExactSide(const HybridSolver& solver, F f) {
    if (solver.side == ExactSide::Tableau)
        f(solver.exactSimplex);
    else
        f(solver.factorizedSimplex);
}

} // namespace

template <class Kind> void printCounters(const Simplex<Kind>& engine, std::ostream& os) {
    std::ostringstream line = lineLike(os);
    composeCounters(engine, line);
    writeLine(os, line);
}

template void printCounters(const FloatSimplex&, std::ostream&);
template void printCounters(const ExactSimplex&, std::ostream&);
template void printCounters(const FactorizedSimplex&, std::ostream&);

void printStats(const HybridSolver& solver, std::ostream& os) {
    std::ostringstream floatLine = lineLike(os);
    floatLine << "FLOAT SIMPLEX: ";
    solver.onFloat([&](const auto& f) { composeCounters(f, floatLine); });
    writeLine(os, floatLine);
    std::ostringstream exactLine = lineLike(os);
    exactLine << "EXACT SIMPLEX: ";
    onExactSide(solver, [&](const auto& exact) { composeCounters(exact, exactLine); });
    writeLine(os, exactLine);
    std::ostringstream times = lineLike(os);
    times << "Times: checkTimeF=" << solver.checkTimeF
          << ", transferTimeFtoQ=" << solver.transferTimeFtoQ
          << ", checkTimeQ=" << solver.checkTimeQ;
    writeLine(os, times);
}

void printRuleStats(const HybridSolver& solver, std::ostream& os) {
    std::ostringstream line = lineLike(os);
    solver.onFloat([&](const auto& f) {
        line << "RULE " << ruleName(f.ruleSettings.rule) << ": float ";
        composeRule(f, line);
    });
    line << ", exact ";
    onExactSide(solver, [&](const auto& exact) { composeRule(exact, line); });
    writeLine(os, line);
}
