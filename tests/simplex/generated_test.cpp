// The engines on generated problems, block by block as the benchmark feeds them: the two
// engines side by side, the transfer of a float basis into the exact engine, and the exact
// answers against those of z3 (checked with cvc5) for the same problems, written out with
// lrabench-export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"
#include "simplex/simplex.h"
#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"
#include "tests/support/engine_state.h"
#include "tests/support/tableau_invariants.h"

namespace {

// Answers of z3 for runs 1, 2, ... of the given arguments, one letter per block (t = sat).
struct PeerAnswers {
    std::uint32_t numVars, numConstraints, numBlocks;
    std::int32_t range;
    std::vector<std::string> runs;
};

const PeerAnswers degenerate = {4, 8, 3, 5, {"ttf", "ttt", "ttf", "ttt", "tff", "ttt", "ttt", "ttf",
                                             "ttf", "ttt", "ttf", "ttt", "ttt", "ttt", "tff", "ttt",
                                             "ttf", "ttt", "ttf", "ttf", "ttt", "ttf", "ttt", "ttf",
                                             "ttt", "ttt", "ttt", "ttt", "ttf", "ttf"}};

const PeerAnswers wellConditioned = {5, 10, 3, 10, {"ttt", "ttt", "ttt", "ttf", "ttt", "ttt", "ttt",
                                                    "ttt", "ttt", "ttt", "ttt", "ttt", "ttf", "ttt",
                                                    "ttf", "ttt", "ttf", "ttt", "ttf", "ttt"}};

// The same asserts and checks on both engines give the same answers, the same bases and the
// same pivot counts, and values that agree to rounding. With range 10 ties between values and
// bounds are rare; at range 5 they are common enough that the float engine breaks one the
// other way now and then, so that problem set is left to the transfer test below.
TEST(EnginesOnGenerated, BothEnginesAgreeOnWellConditionedProblems) {
    std::srand(1);
    const PeerAnswers& set = wellConditioned;
    std::uint32_t pivots = 0;
    for (std::size_t run = 0; run < set.runs.size(); ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        const Problem p = generate(set.numVars, set.numConstraints, set.numBlocks, set.range);
        const auto rows = constraintRows(p);
        FloatSimplex f(p.names);
        ExactSimplex q(p.names, p.numVars);
        loadProblem(f, p);
        loadProblem(q, p);
        feedBlocks(p, std::tie(f, q), [&](const Block& block) {
            const bool rf = f.check();
            const bool rq = q.check();
            EXPECT_EQ(rq, set.runs[run][block.index] == 't');
            EXPECT_EQ(rf, rq);
            EXPECT_EQ(f.getBasis(), q.getBasis());
            EXPECT_EQ(f.pivotCount, q.pivotCount);
            EXPECT_EQ(f.pivotUpdateCount, q.pivotUpdateCount);
            for (std::uint32_t v = 0; v < p.names.size(); ++v) {
                EXPECT_NEAR(f.values[v].real, mpq_get_d(q.values[v].real.get_mpq_t()), 1e-9) << v;
                EXPECT_NEAR(f.values[v].eps, mpq_get_d(q.values[v].eps.get_mpq_t()), 1e-9) << v;
            }
            ASSERT_TRUE(tableauInvariants(f));
            ASSERT_TRUE(tableauInvariants(q));
            ASSERT_TRUE(alphaInvariant(q, rows, p.numVars));
        });
        if (HasFatalFailure())
            return;
        pivots += q.pivotCount;
    }
    EXPECT_GT(pivots, 0u);
}

// Step 1 of setBasis as the rule states it, on a reference engine: for each entering variable,
// the first basic variable in ascending order that is to leave and whose row mentions it.
// Counts the exchanges whose first candidate had a zero coefficient, and those that found none.
struct ExchangeEvents {
    int zeroFirst = 0;
    int noCandidate = 0;
};

void exchangeByTheRule(ExactSimplex& e, const std::vector<BasisStatus>& status,
                       ExchangeEvents& events) {
    for (std::uint32_t i = 0; i < e.numVars; ++i) {
        if (status[i] != Basic || e.basic.contains(i))
            continue;
        bool first = true, done = false;
        for (std::uint32_t j = e.basic.first(); j != e.numVars && !done; j = e.basic.next(j)) {
            if (status[j] == Basic)
                continue;
            if (sgn(e.row(j).coeffs[i]) == 0) {
                events.zeroFirst += first;
                first = false;
                continue;
            }
            e.pivot(j, i);
            done = true;
        }
        events.noCandidate += !done;
    }
    for (std::uint32_t i = e.nonbasic.first(); i != e.numVars; i = e.nonbasic.next(i)) {
        if (status[i] == AtLower)
            e.update(i, e.lower[i].value);
        else if (status[i] == AtUpper)
            e.update(i, e.upper[i].value);
        else if (status[i] == AtZero)
            e.update(i, EpsValue<Rational>());
    }
    e.recomputeBroken();
}

// The hybrid sequence step by step: float check, float basis into the exact engine, exact
// check. After every transfer the exact engine equals the reference exchange above and is
// consistent, and its answers are those of z3 and of an exact engine that works alone. A
// HybridSolver fed the same problem ends every check in the same state as the steps. Range 5
// makes exact zeros common: first candidates with a zero coefficient, and exchanges that
// cannot be made.
TEST(EnginesOnGenerated, FloatBasisIntoTheExactEngine) {
    std::srand(1);
    const PeerAnswers& set = degenerate;
    ExchangeEvents events;
    int transfers = 0;
    for (std::size_t run = 0; run < set.runs.size(); ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        const Problem p = generate(set.numVars, set.numConstraints, set.numBlocks, set.range);
        const auto rows = constraintRows(p);
        FloatSimplex f(p.names);
        ExactSimplex q(p.names, p.numVars);
        ExactSimplex reference(p.names, p.numVars);
        ExactSimplex alone(p.names, p.numVars);
        HybridSolver solver(p.names, p.numVars);
        addConstraintRows(solver, p);
        loadProblem(f, p);
        loadProblem(q, p);
        loadProblem(reference, p);
        loadProblem(alone, p);
        feedBlocks(p, std::tie(f, q, reference, alone, solver), [&](const Block& block) {
            if (!q.brokenEmpty()) {
                f.check();
                const std::vector<BasisStatus> basis = f.getBasis();
                q.setBasis(basis);
                exchangeByTheRule(reference, basis, events);
                ++transfers;
                ASSERT_TRUE(sameState(engineState(q), engineState(reference)));
                ASSERT_TRUE(brokenIsExact(q));
                ASSERT_TRUE(tableauInvariants(q));
                ASSERT_TRUE(alphaInvariant(q, rows, p.numVars));
            }
            const bool result = q.check();
            reference.check();
            EXPECT_EQ(result, set.runs[run][block.index] == 't');
            EXPECT_EQ(result, alone.check());
            EXPECT_EQ(solver.check(), result);
            ASSERT_TRUE(sameState(engineState(solver.floatSimplex), engineState(f)));
            ASSERT_TRUE(sameState(engineState(solver.exactSimplex), engineState(q)));
            ASSERT_TRUE(tableauInvariants(q));
            ASSERT_TRUE(alphaInvariant(q, rows, p.numVars));
        });
        if (HasFatalFailure())
            return;
    }
    // the sample meets both rare paths of the exchange
    EXPECT_GT(transfers, 0);
    EXPECT_GT(events.zeroFirst, 0);
    EXPECT_GT(events.noCandidate, 0);
}

} // namespace
