// The check loop under the greedy and steepest rules: the chooser's choices of both
// variables, their ties, the conflict hint, the switch to Bland's rule, the weights of the
// steepest rule against the rows themselves, and the float engine's tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "problem/problem.h"
#include "simplex/pivot_chooser.h"
#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/tableau_invariants.h"

namespace {

template <class Kind> class PivotRules : public ::testing::Test {};
TYPED_TEST_SUITE(PivotRules, BothKinds, KindNames);

// Nonbasic x, y, z (0, 1, 2) free at 0; basic s3, s4, s5 with the rows and bounds of the case
// (s >= lower or s <= upper). The leaving variable is the one the rule takes first.
struct LeavingCase {
    const char* name;
    ExactBound bounds[3];
    bool lowerSide[3];
    int leaving; // 3, 4 or 5
};

const LeavingCase leavingCases[] = {
    {"largest violation", {exactBound(1), exactBound(3), exactBound(-2)}, {true, true, false}, 4},
    {"a tie goes to the smaller index",
     {exactBound(1), exactBound(3), exactBound(-3)},
     {true, true, false},
     4},
    {"a tie across the two sides",
     {exactBound(-3), exactBound(3), exactBound(1)},
     {false, true, true},
     3},
    {"an epsilon-only violation ranks below every real one",
     {exactBound(0, 5), exactBound(Rational(1, 1000)), exactBound(0)},
     {true, true, true},
     4},
    {"between epsilon-only violations the larger eps",
     {exactBound(0, 1), exactBound(0, -2), exactBound(0, 2)},
     {true, false, true},
     4},
};

TYPED_TEST(PivotRules, GreedyLeavingVariable) {
    using Ops = KindOps<TypeParam>;
    for (const LeavingCase& c : leavingCases) {
        SCOPED_TRACE(c.name);
        const auto names = makeNames(6);
        Simplex<TypeParam> e(names);
        e.ruleSettings.rule = PivotRule::Greedy;
        addRows(
            e,
            {exactRow(names, {1, 1, 0}), exactRow(names, {1, -1, 0}), exactRow(names, {0, 1, 1})},
            3);
        for (std::uint32_t k = 0; k < 3; ++k) {
            if (c.lowerSide[k])
                e.assertLower(3 + k, Ops::lower(c.bounds[k]));
            else
                e.assertUpper(3 + k, Ops::upper(c.bounds[k]));
        }
        EXPECT_EQ(PivotChooser<TypeParam>(e).leaving(), static_cast<std::uint32_t>(c.leaving));
    }
}

// The row s4 = a*x + b*y + c*z must rise to 1; x, y, z are free unless pinned on the side
// that stops them.
struct EnteringCase {
    const char* name;
    Rational a, b, c;
    bool pinY; // y <= 0 asserted: y cannot increase
    int entering;
};

const EnteringCase enteringCases[] = {
    {"largest |coefficient|", 1, -3, 2, false, 1},
    {"a tie goes to the smaller index", 2, -3, 3, false, 1},
    {"the largest that cannot move is passed over", 1, 3, -2, true, 2},
    {"no suitable partner", 0, 3, 0, true, 4},
};

TYPED_TEST(PivotRules, GreedyEnteringVariable) {
    using Ops = KindOps<TypeParam>;
    for (const EnteringCase& c : enteringCases) {
        SCOPED_TRACE(c.name);
        const auto names = makeNames(4);
        Simplex<TypeParam> e(names);
        e.ruleSettings.rule = PivotRule::Greedy;
        e.addRow(3, Ops::row(exactRow(names, {c.a, c.b, c.c})));
        if (c.pinY)
            e.assertUpper(1, Ops::upper(exactBound(0)));
        e.assertLower(3, Ops::lower(exactBound(1)));
        EXPECT_EQ(PivotChooser<TypeParam>(e).entering(3, true),
                  static_cast<std::uint32_t>(c.entering));
    }
}

// x, y >= 0 at 0; s2 = x + y <= -1 is a conflict, s3 = -x <= -5 is not and is the larger
// violation. The hint s2 answers at once; the hint s3 is no conflict, and the check goes on
// to the same answer; without a hint the rule takes s3 first.
TYPED_TEST(PivotRules, ConflictHintIsTriedFirst) {
    using Ops = KindOps<TypeParam>;
    const std::uint32_t none = noVariable;
    for (std::uint32_t hint : {2u, 3u, none}) {
        SCOPED_TRACE(hint);
        const auto names = makeNames(4);
        Simplex<TypeParam> e(names);
        e.ruleSettings.rule = PivotRule::Greedy;
        addRows(e, {exactRow(names, {1, 1}), exactRow(names, {-1, 0})}, 2);
        e.assertLower(0, Ops::lower(exactBound(0)));
        e.assertLower(1, Ops::lower(exactBound(0)));
        e.assertUpper(2, Ops::upper(exactBound(-1)));
        e.assertUpper(3, Ops::upper(exactBound(-5)));
        EXPECT_FALSE(e.check(hint));
        EXPECT_EQ(e.pivotUpdateCount, hint == 2 ? 0u : 1u);
        EXPECT_EQ(e.ruleStats.conflict, 2u);
        EXPECT_TRUE(tableauInvariants(e));
    }
}

// A problem on which the greedy rule cycles, found by a random search and cut down: slacks
// v6 .. v12 over v0 .. v5, ten bounds and a check, then v0 <= -2 and a second check. In that
// check the rule pivots in a cycle until the switch: every repeat more that the limit allows
// is one pivot more, and Bland's rule then ends the check in the same few pivots, with the
// answer of Bland's rule. (The steepest rule shares the guard; on this cut-down problem its
// weights lead it out of the cycle.)
template <class Kind> void loadCycling(Simplex<Kind>& e, const std::vector<std::string>& names) {
    using Ops = KindOps<Kind>;
    addRows(e,
            {exactRow(names, {4, -2, -4, 0, 1, -4}), exactRow(names, {0, 0, 3, 0, -4, 0}),
             exactRow(names, {0, 2, -4, -5, 1, 0}), exactRow(names, {-4, -4, 2, -3, 0, -3}),
             exactRow(names, {0, 3, -2, 4, -1, 0}), exactRow(names, {4, 5, 0, -2, -1, -3}),
             exactRow(names, {0, 0, 2, 2, 3, 0})},
            6);
    const struct {
        std::uint32_t variable;
        bool upper;
        int bound;
    } bounds[] = {{1, true, -1}, {11, false, -1}, {8, true, -1}, {12, true, 2}, {9, false, 2},
                  {3, false, 3}, {5, false, -2},  {6, true, 3},  {7, false, 0}, {10, false, 0}};
    for (const auto& b : bounds) {
        if (b.upper)
            e.assertUpper(b.variable, Ops::upper(exactBound(b.bound)));
        else
            e.assertLower(b.variable, Ops::lower(exactBound(b.bound)));
    }
}

TYPED_TEST(PivotRules, TheSwitchEndsACycle) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(13);
    const struct {
        PivotRule rule;
        std::uint32_t limit;
    } runs[] = {{PivotRule::Bland, 0}, {PivotRule::Greedy, 100}, {PivotRule::Greedy, 1000}};
    std::uint32_t pivots[3], blandTail[3];
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << ruleName(runs[k].rule) << ", limit " << runs[k].limit);
        Simplex<TypeParam> e(names);
        e.ruleSettings = {runs[k].rule, runs[k].limit, 0};
        loadCycling(e, names);
        ASSERT_TRUE(e.check());
        const std::uint32_t before = e.pivotUpdateCount;
        e.assertUpper(0, Ops::upper(exactBound(-2)));
        EXPECT_TRUE(e.check());
        EXPECT_TRUE(e.brokenEmpty());
        EXPECT_TRUE(tableauInvariants(e));
        pivots[k] = e.pivotUpdateCount - before;
        blandTail[k] = static_cast<std::uint32_t>(e.ruleStats.blandPivots);
        EXPECT_EQ(e.ruleStats.switches, runs[k].rule == PivotRule::Bland ? 0u : 1u);
    }
    EXPECT_LT(pivots[0], 20u);
    EXPECT_EQ(pivots[2] - pivots[1], 900u);
    EXPECT_EQ(blandTail[2], blandTail[1]);
    EXPECT_LT(blandTail[1], 20u);
}

// s2 = 0.3 v0 + 0.1 v1 >= 0.7 and s3 = 0.9 v0 + 0.3 v1 = 3 s2 <= upper / 10, v0 and v1 free.
// The first pivot brings v0 in for s2; in doubles s3's row then reads 3 s2 plus a rounding
// error times v1 (an exact zero), and s3's value 2.1 a rounding error above 2.1. Bland's rule
// pivots on that error (v1 enters s3's row); the other rules meet s3 <= 2.1 within the
// tolerance and, for s3 <= 1.4, refuse the error as a partner: the answer and the conflict
// row are the exact engine's.
template <class Kind>
void loadDependentRows(Simplex<Kind>& e, const std::vector<std::string>& names, PivotRule rule,
                       int upper) {
    using Ops = KindOps<Kind>;
    e.ruleSettings.rule = rule;
    addRows(e,
            {exactRow(names, {Rational(3, 10), Rational(1, 10)}),
             exactRow(names, {Rational(9, 10), Rational(3, 10)})},
            2);
    e.assertLower(2, Ops::lower(exactBound(Rational(7, 10))));
    e.assertUpper(3, Ops::upper(exactBound(Rational(upper, 10))));
}

TEST(FloatTolerance, RoundingErrorsAreNoPivots) {
    const auto names = makeNames(4);
    for (int upper : {21, 14}) {
        ExactSimplex exact(names);
        loadDependentRows(exact, names, PivotRule::Greedy, upper);
        const bool answer = exact.check();
        ASSERT_EQ(answer, upper == 21);
        for (PivotRule rule : {PivotRule::Bland, PivotRule::Greedy, PivotRule::Steepest}) {
            SCOPED_TRACE(testing::Message() << ruleName(rule) << ", s3 <= " << upper << " / 10");
            FloatSimplex e(names);
            loadDependentRows(e, names, rule, upper);
            const bool result = e.check();
            if (rule == PivotRule::Bland) {
                EXPECT_TRUE(result);
                EXPECT_EQ(e.pivotUpdateCount, 2u);
                EXPECT_TRUE(e.isBasic(1));
                continue;
            }
            EXPECT_EQ(result, answer);
            EXPECT_EQ(e.pivotUpdateCount, 1u);
            ASSERT_TRUE(e.isNonbasic(1));
            const double error = e.coefficient(3, 1);
            EXPECT_NE(error, 0.0);
            EXPECT_LT(std::fabs(error), 1e-15);
            EXPECT_EQ(e.ruleStats.conflict, answer ? noVariable : 3u);
            EXPECT_TRUE(answer || exact.ruleStats.conflict == 3u);
        }
    }
}

// Partners and violations at the scale of the tolerances, in doubles: a partner is measured
// against its row's largest entry (a row of tiny entries still pivots), a violation against
// max(1, |bound|).
TEST(FloatTolerance, TheTolerancesAreRelative) {
    const auto names = makeNames(4);
    using Ops = KindOps<FloatKind>;
    const struct {
        const char* name;
        double a, b; // s2 = a v0 + b v1 must rise to the bound; v0 cannot rise
        double bound, value;
        std::uint32_t leaving, entering;
    } cases[] = {
        {"a partner of 1e-10 of the row's largest is none", -1, 1e-10, 1, 0, 2, 4},
        {"a partner of 1e-8 of the row's largest enters", -1, 1e-8, 1, 0, 2, 1},
        {"a row of tiny entries pivots", -2e-12, 1e-12, 1, 0, 2, 1},
        {"a violation of 1e-10 is met", -1, 1, 1, 1 - 1e-10, 4, 1},
        {"a violation of 1e-8 is not", -1, 1, 1, 1 - 1e-8, 2, 1},
        {"a violation of 1e-4 of a bound of 1e6 is met", -1, 1, 1e6, 1e6 - 1e-4, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FloatSimplex e(names);
        e.ruleSettings.rule = PivotRule::Greedy;
        e.addRow(2, Ops::row(exactRow(names, {Rational(c.a), Rational(c.b)})));
        e.assertLower(0, Ops::lower(exactBound(0)));
        e.update(1, EpsValue<double>(c.value / c.b, 0));
        e.assertLower(2, EpsValue<double>(c.bound, 0));
        PivotChooser<FloatKind> chooser(e);
        EXPECT_EQ(chooser.leaving(), c.leaving);
        EXPECT_EQ(chooser.entering(2, true), c.entering);
    }
}

// A generated problem checked block by block under the steepest rule: after every check the
// weight of every basic row equals 1 + the sum of its squares at the nonbasic slacks,
// computed here from the row as the engine reads it, in rationals.
TEST(SteepestWeights, KeptWeightsEqualTheRowsNorms) {
    std::srand(1);
    for (std::uint32_t run = 0; run < 3; ++run) {
        const Problem p = generate(12, 30, 6, 100);
        FloatSimplex e(p.names);
        e.ruleSettings.rule = PivotRule::Steepest;
        loadProblem(e, p);
        std::uint32_t checked = 0;
        forEachBlock(p, [&](std::uint32_t first, std::uint32_t end) {
            for (std::uint32_t k = first; k < end; ++k)
                e.assertUpper(p.numVars + k,
                              KindOps<FloatKind>::upper(slackBound(p.constraints[k])));
            e.check();
            ASSERT_TRUE(e.rowUpdate.weighing);
            for (std::uint32_t b = 0; b < e.numVars; ++b) {
                if (!e.isBasic(b))
                    continue;
                Rational norm = 1;
                for (std::uint32_t j = p.numVars; j < e.numVars; ++j)
                    if (e.isNonbasic(j)) {
                        const Rational t(e.row(b).coeffs[j]);
                        norm += t * t;
                    }
                const double want = norm.get_d();
                ASSERT_NEAR(e.rowUpdate.weight(b), want, 1e-12 * want) << "row " << b;
                ++checked;
            }
        });
        EXPECT_GT(e.pivotUpdateCount, 10u);
        EXPECT_GT(checked, 100u);
    }
}

// The dual rule's ratio test on s3 = 8x + 2y + z/4 >= need, x and y in [0, 1], z >= 0, all
// at 0. Each cost lies in [1, 2), so the ratios |d/t| order x (< 1/4), y (1/2 to 1), z (4 or
// more) whatever the hash gives them. Flipping x lifts s3 by 8, then y by 2: while s3 stays
// below need after a flip the variable flips, and the first that cannot enters.
struct RatioCase {
    const char* name;
    int need;
    std::uint32_t entering;
    double x, y; // after the flips
};

const RatioCase ratioCases[] = {
    {"the first breakpoint, no flip", 7, 0, 0, 0},
    {"x flips, y enters", 9, 1, 1, 0},
    {"x and y flip, z enters", 20, 2, 1, 1},
    {"a breakpoint met exactly is no flip", 8, 0, 0, 0},
};

TEST(DualRule, TheRatioTestFlipsWhatTheLeavingRowCanPass) {
    using Ops = KindOps<FloatKind>;
    for (const RatioCase& c : ratioCases) {
        SCOPED_TRACE(c.name);
        const auto names = makeNames(4);
        FloatSimplex e(names);
        e.ruleSettings.rule = PivotRule::Dual;
        e.addRow(3, Ops::row(exactRow(names, {8, 2, Rational(1, 4)})));
        for (std::uint32_t v = 0; v < 3; ++v)
            e.assertLower(v, Ops::lower(exactBound(0)));
        e.assertUpper(0, Ops::upper(exactBound(1)));
        e.assertUpper(1, Ops::upper(exactBound(1)));
        e.assertLower(3, Ops::lower(exactBound(c.need)));
        PivotChooser<FloatKind> chooser(e);
        // No pivot between them, so no new least sum of violations: the rule then prices.
        for (std::uint32_t k = 0; k <= PivotChooser<FloatKind>::stallLimit; ++k)
            ASSERT_EQ(chooser.leaving(), 3u);
        EXPECT_EQ(chooser.entering(3, true), c.entering);
        EXPECT_EQ(e.currentValue(0).real, c.x);
        EXPECT_EQ(e.currentValue(1).real, c.y);
        EXPECT_EQ(e.currentValue(3).real, 8 * c.x + 2 * c.y);
    }
}

// The problem on which greedy cycles until the switch: the dual rule answers it, with every
// basic value within its bounds and no switch to Bland's rule.
TEST(DualRule, DecidesTheCyclingProblemWithoutTheSwitch) {
    using Ops = KindOps<FloatKind>;
    const auto names = makeNames(13);
    FloatSimplex e(names);
    e.ruleSettings = {PivotRule::Dual, 1000, 0};
    loadCycling(e, names);
    ASSERT_TRUE(e.check());
    e.assertUpper(0, Ops::upper(exactBound(-2)));
    EXPECT_TRUE(e.check());
    EXPECT_TRUE(e.brokenEmpty());
    EXPECT_EQ(e.ruleStats.switches, 0u);
}

} // namespace
