// The memory estimate against what it estimates: the problem and the engines as the allocator
// counts them, growth only where something pivots, and the residue tableau the exact engine
// actually loads.
#include <gtest/gtest.h>

#include <gmpxx.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "hybrid/hybrid_solver.h"
#include "limits/memory_estimate.h"
#include "problem/problem.h"
#include "simplex/simplex.h"
#include "tests/support/block_feed.h"

#include "tests/support/sanitized_memory.h"

namespace {

// Bytes the allocator has handed out and not taken back, in its arenas and in mappings.
double allocated() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

TEST(EstimatedBytes, GrowsWithTheSquareOfAllVariables) {
    struct Case {
        std::uint32_t numVars, numConstraints;
    };
    const Case cases[] = {{10, 0}, {0, 10}, {3, 7}, {1000, 1000}, {20000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numVars) + " " + std::to_string(c.numConstraints));
        const double n = double(c.numVars) + c.numConstraints;
        const double once = estimatedBytes(c.numVars, c.numConstraints);
        EXPECT_DOUBLE_EQ(estimatedBytes(2 * c.numVars, 2 * c.numConstraints), 4 * once);
        // At least the two dense n x n tableaux by the size of their entries alone.
        EXPECT_GE(once, n * n * double(sizeof(mpq_t) + sizeof(double)));
    }
    EXPECT_LT(estimatedBytes(100, 100), estimatedBytes(101, 100));
    EXPECT_LT(estimatedBytes(100, 100), estimatedBytes(100, 101));
}

// The problem and both engines as built, measured by the allocator, against the estimate:
// within a tenth either way (the allocator also counts the names, the vectors' own blocks and
// its chunk headers, a few percent).
TEST(EstimatedBytes, CoversWhatTheProblemAndTheEnginesAllocate) {
#if defined(LRABENCH_SANITIZED_MEMORY)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#endif
    struct Case {
        std::uint32_t numVars, numConstraints;
    };
    const Case cases[] = {{40, 80}, {80, 40}, {0, 120}, {120, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numVars << " x " << c.numConstraints);
        std::srand(1);
        const double before = allocated();
        double held = 0;
        {
            const Problem p = generate(c.numVars, c.numConstraints, 1, 100);
            HybridSolver solver(p.names, p.numVars);
            addConstraintRows(solver, p);
            held = allocated() - before;
        }
        const double estimate = estimatedBytes(c.numVars, c.numConstraints);
        EXPECT_GE(estimate, 0.9 * held);
        EXPECT_LE(estimate, 1.1 * held);
    }
}

// Growth during the pivots is allowed for only where a pivot can happen.
TEST(PeakBytes, AllowsForGrowthOnlyWhereSomethingPivots) {
    const double process = peakBytes(0, 0, 2);
    EXPECT_GT(peakBytes(300, 600, 100),
              process + estimatedBytes(300, 600) + residueBytes(300, 600, 100));
    EXPECT_DOUBLE_EQ(peakBytes(0, 600, 100), process + estimatedBytes(0, 600));
    EXPECT_DOUBLE_EQ(peakBytes(600, 0, 100), process + estimatedBytes(600, 0));
}

// The residue tableau the exact engine loads at its first pivot, against the estimate: never
// more, and not wildly more (within half as much again).
TEST(ResidueBytes, CoversTheEnginesResidueTableau) {
    struct Case {
        std::uint32_t numVars, numConstraints;
        std::int32_t range;
    };
    const Case cases[] = {{40, 80, 100}, {80, 40, 100}, {60, 120, 2}, {30, 60, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.numVars << " x " << c.numConstraints << ", range " << c.range);
        std::srand(1);
        const Problem p = generate(c.numVars, c.numConstraints, 1, c.range);
        ExactSimplex e(p.names, p.numVars);
        addConstraintRows(e, p);
        std::uint32_t j = 0;
        while (!e.mentions(p.numVars, j))
            ++j;
        e.pivot(p.numVars, j);
        ASSERT_TRUE(e.rowUpdate.active);
        const double used = 4.0 * static_cast<double>(e.rowUpdate.tableau.residueCount);
        const double estimate = residueBytes(c.numVars, c.numConstraints, c.range);
        EXPECT_GE(estimate, used);
        EXPECT_LE(estimate, 1.5 * used);
    }
}

// On the factorized side the estimate of the peak covers the problem and the solver as they
// stand after every check of a run (steepest, both engines), and not by a wide margin at the
// sizes where the tableaux dominate; without constraints it is the process alone.
TEST(FactorizedPeakBytes, CoversTheSolverAfterItsChecks) {
#if defined(LRABENCH_SANITIZED_MEMORY)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#endif
    struct Case {
        std::uint32_t numVars, numConstraints, numBlocks;
        std::int32_t range;
    };
    const Case cases[] = {{60, 120, 4, 100}, {120, 60, 4, 100}, {150, 300, 1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numVars << " x " << c.numConstraints);
        std::srand(1);
        const double before = allocated();
        double held = 0;
        {
            const Problem p = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
            HybridSolver solver(p.names, p.numVars, CheckMode::Hybrid, ExactSide::Factorized);
            solver.setRule(PivotRule::Steepest);
            addConstraintRows(solver, p);
            feedBlocks(p, std::tie(solver), [&](const Block&) {
                solver.check();
                held = std::max(held, allocated() - before);
            });
        }
        const double process = factorizedPeakBytes(0, 0, c.range);
        const double estimate = factorizedPeakBytes(c.numVars, c.numConstraints, c.range) - process;
        EXPECT_GE(estimate, held);
        EXPECT_LE(estimate, 3 * held);
    }
}

} // namespace
