// The factorized exact engine against the residue tableau: the same answer on every block of
// generated problems, under every rule, through the hybrid solver and alone, with rows read
// on demand that keep the tableau's invariants and certificates that pass the checker; an
// installed basis that is exactly infeasible, and one that is singular.
#include <gtest/gtest.h>

#include "certify/checker.h"
#include "hybrid/extract_certificate.h"
#include "hybrid/hybrid_solver.h"
#include "tests/support/block_feed.h"
#include "tests/support/fixed_problem.h"
#include "tests/support/tableau_invariants.h"

namespace {

struct GeneratedCase {
    const char* name;
    std::uint32_t numVars, numConstraints, numBlocks, range;
    std::uint32_t divisor; // > 1: every coefficient of constraint k divided by 1 + k % divisor
    CheckMode mode;
};

const GeneratedCase generatedCases[] = {
    {"small, many blocks", 6, 12, 6, 10, 1, CheckMode::Hybrid},
    {"one constraint per block", 5, 10, 10, 5, 1, CheckMode::Hybrid},
    {"range 5, degenerate", 8, 16, 4, 5, 1, CheckMode::Hybrid},
    {"largest bounds", 6, 12, 3, 2147483647, 1, CheckMode::Hybrid},
    {"more variables than constraints", 12, 6, 3, 100, 1, CheckMode::Hybrid},
    {"rational rows", 7, 14, 7, 20, 4, CheckMode::Hybrid},
    {"exact engine alone", 6, 12, 4, 10, 1, CheckMode::ExactOnly},
    {"exact engine alone, rational rows", 5, 10, 5, 10, 3, CheckMode::ExactOnly},
    {"larger", 20, 40, 4, 100, 1, CheckMode::Hybrid},
};

TEST(FactorizedSimplex, AgreesWithTheTableauAndIsCertified) {
    for (const GeneratedCase& c : generatedCases) {
        for (PivotRule rule : {PivotRule::Bland, PivotRule::Greedy, PivotRule::Steepest}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << ruleName(rule));
            std::srand(1);
            for (int run = 0; run < 3; ++run) {
                SCOPED_TRACE(testing::Message() << "run " << run);
                Problem p = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
                if (c.divisor > 1)
                    for (std::uint32_t k = 0; k < p.constraints.size(); ++k)
                        for (Rational& q : p.constraints[k].expr.coeffs)
                            q /= 1 + k % c.divisor;
                HybridSolver tableau(p.names, p.numVars, c.mode, ExactSide::Tableau);
                HybridSolver factorized(p.names, p.numVars, c.mode, ExactSide::Factorized);
                tableau.setRule(rule);
                factorized.setRule(rule);
                addConstraintRows(tableau, p);
                addConstraintRows(factorized, p);
                const std::vector<LinearExpr<Rational>> rows = constraintRows(p);
                feedBlocks(p, std::tie(tableau, factorized), [&](const Block& b) {
                    const bool want = tableau.check();
                    ASSERT_EQ(factorized.check(), want);
                    const FactorizedSimplex& e = factorized.factorizedSimplex;
                    EXPECT_TRUE(tableauInvariants(e));
                    EXPECT_TRUE(alphaInvariant(e, rows, p.numVars));
                    if (want)
                        EXPECT_EQ(checkModel(p, b.end, extractModel(e, p, b.end)), "");
                    else
                        EXPECT_EQ(checkFarkas(p, b.end, extractFarkas(e, p.numVars)), "");
                });
            }
        }
    }
}

// The updates between two factorizations change no value, so the pivots and answers are the
// same at every refactorization interval (0: a factorization per pivot). The exact engine
// alone makes every pivot.
TEST(FactorizedSimplex, PivotsDoNotDependOnTheRefactorInterval) {
    const GeneratedCase cases[] = {
        {"rational rows", 10, 20, 5, 20, 4, CheckMode::ExactOnly},
        {"range 10", 12, 24, 4, 10, 1, CheckMode::ExactOnly},
        {"larger", 30, 60, 3, 100, 1, CheckMode::ExactOnly},
    };
    for (const GeneratedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> firstPivots;
        std::vector<bool> firstAnswers;
        for (std::uint32_t interval : {1000u, 0u, 1u, 5u}) {
            SCOPED_TRACE(testing::Message() << "interval " << interval);
            std::srand(1);
            Problem p = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
            if (c.divisor > 1)
                for (std::uint32_t k = 0; k < p.constraints.size(); ++k)
                    for (Rational& q : p.constraints[k].expr.coeffs)
                        q /= 1 + k % c.divisor;
            HybridSolver solver(p.names, p.numVars, c.mode, ExactSide::Factorized);
            solver.setRule(PivotRule::Greedy);
            solver.factorizedSimplex.rowUpdate.refactorInterval = interval;
            addConstraintRows(solver, p);
            std::vector<std::uint32_t> pivots;
            std::vector<bool> answers;
            feedBlocks(p, std::tie(solver), [&](const Block& b) {
                const bool sat = solver.check();
                const FactorizedSimplex& e = solver.factorizedSimplex;
                answers.push_back(sat);
                pivots.push_back(e.pivotUpdateCount);
                EXPECT_TRUE(tableauInvariants(e));
                if (sat)
                    EXPECT_EQ(checkModel(p, b.end, extractModel(e, p, b.end)), "");
                else
                    EXPECT_EQ(checkFarkas(p, b.end, extractFarkas(e, p.numVars)), "");
            });
            if (firstPivots.empty()) {
                firstPivots = pivots;
                firstAnswers = answers;
                EXPECT_GT(pivots.back(), 10u); // more than one interval of updates
            } else {
                EXPECT_EQ(pivots, firstPivots);
                EXPECT_EQ(answers, firstAnswers);
            }
        }
    }
}

// x, y free; s0 = x + y <= 4, s1 = x - y <= 0, s2 = -x <= -1 (x >= 1), s3 = y <= 3.
void setSquare(Problem& p) {
    setConstraints(
        p, {{{1, 1}, false, 4}, {{1, -1}, false, 0}, {{-1}, false, -1}, {{0, 1}, false, 3}});
}

template <class Kind> void loadAndAssert(Simplex<Kind>& e, const Problem& p) {
    loadProblem(e, p);
    for (std::uint32_t k = 0; k < p.constraints.size(); ++k)
        e.assertUpper(p.numVars + k, slackBound(p.constraints[k]));
}

TEST(FactorizedSimplex, PivotsFromAnExactlyInfeasibleBasis) {
    // x and y basic on s1 = 0 and s3 = 3: x = y = 3, so s0 = 6 > 4. The check must pivot
    // to x + y = 4 with x <= y and x >= 1, which holds.
    Problem p = blankProblem(2, 4);
    setSquare(p);
    FactorizedSimplex f(p.names, p.numVars);
    ExactSimplex t(p.names, p.numVars);
    loadAndAssert(f, p);
    loadAndAssert(t, p);
    const std::vector<BasisStatus> status = {Basic, Basic, Basic, AtUpper, Basic, AtUpper};
    f.setBasis(status);
    t.setBasis(status);
    EXPECT_TRUE(tableauInvariants(f));
    EXPECT_TRUE(brokenIsExact(f));
    EXPECT_EQ(f.currentValue(0), ev(3));
    EXPECT_EQ(f.currentValue(2), ev(6));
    EXPECT_TRUE(f.isBroken(2));
    for (std::uint32_t i = 0; i < 6; ++i) {
        if (t.isBasic(i)) {
            EXPECT_EQ(f.row(i).coeffs, t.row(i).coeffs) << "row " << i;
        }
    }
    EXPECT_TRUE(f.check());
    EXPECT_TRUE(t.check());
    EXPECT_GT(f.pivotUpdateCount, 0u);
    EXPECT_EQ(f.pivotCount, f.pivotUpdateCount); // installing made no exchange
    EXPECT_TRUE(tableauInvariants(f));
    EXPECT_EQ(checkModel(p, 4, extractModel(f, p, 4)), "");

    // Tightening x + y <= 4 to x + y < 2 contradicts x >= 1 with x <= y.
    f.assertUpper(2, exactBound(2, -1));
    EXPECT_FALSE(f.check());
    Problem q = blankProblem(2, 4);
    setSquare(q);
    q.constraints[0].strict = true;
    q.constraints[0].bound = 2;
    EXPECT_EQ(checkFarkas(q, 4, extractFarkas(f, 2)), "");
}

TEST(FactorizedSimplex, RepairsASingularBasis) {
    // s0 = x + y and s1 = 2x + 2y are parallel: x and y cannot both be basic against them.
    Problem p = blankProblem(2, 3);
    setConstraints(p, {{{1, 1}, false, 2}, {{2, 2}, false, 4}, {{1, -1}, true, 0}});
    FactorizedSimplex f(p.names, p.numVars);
    loadAndAssert(f, p);
    f.setBasis({Basic, Basic, AtUpper, AtUpper, Basic});
    EXPECT_EQ(f.rowUpdate.repairs, 1u);
    EXPECT_NE(f.isBasic(0), f.isBasic(1));
    EXPECT_NE(f.isBasic(2), f.isBasic(3));
    EXPECT_TRUE(f.isBasic(4));
    EXPECT_TRUE(tableauInvariants(f));
    EXPECT_TRUE(brokenIsExact(f));
    EXPECT_TRUE(alphaInvariant(f, constraintRows(p), p.numVars));
    EXPECT_TRUE(f.check());
    EXPECT_EQ(checkModel(p, 3, extractModel(f, p, 3)), "");
}

TEST(FactorizedSimplex, ADroppedColumnKeepsItsFloatValue) {
    // s0 = x + y <= 1 and s1 = 2x + 2y <= 2 are parallel, so y leaves the float basis
    // {x, y} for s1; s2 = x <= 1/4 and s3 = -y <= -1/2. The float engine ended at
    // x = 1/4, y = 3/4 (up to rounding): with y there, x = 1/4 and nothing is broken. A float
    // value outside y's bounds is not taken: y stays at 0 and the check pivots.
    struct Case {
        const char* name;
        double floatY;
        bool yAtMostHalf;
        Rational y;
        bool brokenAfterInstall;
    };
    const Case cases[] = {
        {"near 3/4", 0.7500000001, false, Rational(3, 4), false},
        {"exactly 3/4", 0.75, false, Rational(3, 4), false},
        {"outside y <= 1/2", 0.75, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p = blankProblem(2, 4);
        setConstraints(p, {{{1, 1}, false, 1},
                           {{2, 2}, false, 2},
                           {{1}, false, Rational(1, 4)},
                           {{0, -1}, false, Rational(-1, 2)}});
        FactorizedSimplex f(p.names, p.numVars);
        loadAndAssert(f, p);
        if (c.yAtMostHalf)
            f.assertUpper(1, exactBound(Rational(1, 2)));
        const std::vector<EpsValue<double>> floatValues = {{0.25}, {c.floatY}, {1.0},
                                                           {2.0},  {0.25},     {-c.floatY}};
        f.rowUpdate.floatValues = &floatValues;
        f.setBasis({Basic, Basic, AtUpper, AtUpper, Basic, Basic});
        f.rowUpdate.floatValues = nullptr;
        EXPECT_EQ(f.rowUpdate.repairs, 1u);
        ASSERT_TRUE(f.isNonbasic(1));
        EXPECT_EQ(f.currentValue(1), ev(c.y));
        EXPECT_EQ(!f.brokenEmpty(), c.brokenAfterInstall);
        EXPECT_TRUE(tableauInvariants(f));
        EXPECT_TRUE(brokenIsExact(f));
        EXPECT_TRUE(f.check());
        EXPECT_EQ(f.pivotUpdateCount > 0, c.brokenAfterInstall);
        EXPECT_TRUE(tableauInvariants(f));
    }
}

} // namespace
