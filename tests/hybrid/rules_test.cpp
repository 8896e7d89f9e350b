// The rules through the hybrid solver, on generated problems block by block: a rule made to
// switch at once pivots the float engine as Bland's rule does, pivot for pivot (the exact
// engine differs by the conflict hint, which Bland's rule never reads), and a rule made to
// switch early still gives Bland's answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"
#include "tests/support/engine_state.h"

namespace {

struct Outcome {
    std::vector<bool> answers;
    std::vector<std::uint32_t> pivots; // per run: the float engine's pivotCount
    std::vector<std::string> images;   // of the float engine after the last block
    std::uint32_t switches = 0, blandPivots = 0;
};

// Range 2 (coefficients -1, 0, 1): degenerate problems with many ties.
Outcome solveAll(PivotRule rule, std::uint32_t limit, std::uint32_t perVariable = 0) {
    std::srand(1);
    Outcome out;
    for (int run = 0; run < 20; ++run) {
        const Problem p = generate(10, 30, 5, 2);
        HybridSolver solver(p.names, p.numVars);
        solver.setRule(rule, limit, perVariable);
        addConstraintRows(solver, p);
        forEachBlock(p, [&](std::uint32_t first, std::uint32_t end) {
            for (std::uint32_t k = first; k < end; ++k)
                solver.assertUpper(p.numVars + k, slackBound(p.constraints[k]));
            out.answers.push_back(solver.check());
        });
        out.pivots.push_back(solver.floatSimplex.pivotCount);
        const auto image = engineState(solver.floatSimplex);
        out.images.insert(out.images.end(), image.begin(), image.end());
        for (const RuleStats* c :
             {&solver.floatSimplex.ruleStats, &solver.exactSimplex.ruleStats}) {
            out.switches += c->switches;
            out.blandPivots += static_cast<std::uint32_t>(c->blandPivots);
        }
    }
    return out;
}

TEST(HybridRules, SwitchingAtOnceIsBlandsRule) {
    const Outcome bland = solveAll(PivotRule::Bland, 0);
    const Outcome greedy = solveAll(PivotRule::Greedy, 0);
    EXPECT_EQ(greedy.answers, bland.answers);
    EXPECT_EQ(greedy.pivots, bland.pivots);
    EXPECT_EQ(greedy.images, bland.images);
    EXPECT_GT(greedy.switches, 0u);
}

TEST(HybridRules, AnEarlySwitchKeepsTheAnswers) {
    const Outcome bland = solveAll(PivotRule::Bland, 0);
    for (PivotRule rule : {PivotRule::Greedy, PivotRule::Steepest, PivotRule::Dual}) {
        SCOPED_TRACE(ruleName(rule));
        const Outcome early = solveAll(rule, 1);
        EXPECT_EQ(early.answers, bland.answers);
        EXPECT_GT(early.switches, 0u);
        EXPECT_EQ(solveAll(rule, defaultRepeatBase, defaultRepeatsPerVariable).answers,
                  bland.answers);
    }
}

} // namespace
