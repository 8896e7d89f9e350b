#include <gtest/gtest.h>

#include <cstdlib>
#include <type_traits>
#include <vector>

#include "problem/problem.h"
#include "simplex/simplex.h"
#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"
#include "tests/support/engine_state.h"
#include "tests/support/tableau_invariants.h"

namespace {

template <class Kind> class Pivot : public ::testing::Test {};
TYPED_TEST_SUITE(Pivot, BothKinds, KindNames);

// x0, x1, x2 nonbasic; s3 = 2x0 + x1 - x2, s4 = x0 + 3x2, s5 = x1 + x2 basic.
// pivot(s3, x0), a = 2:
//   x0 = -1/2 x1 + 1/2 x2 + 1/2 s3
//   s4 = x0 + 3x2 = -1/2 x1 + 7/2 x2 + 1/2 s3
//   s5 does not mention x0 and stays as it was, to the bit.
// alphaRows: x0 = -1/2 * constraint 0, s4 = -1/2 * constraint 0 + constraint 1, s5 unchanged.
TYPED_TEST(Pivot, WorkedExample) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(6);
    const std::vector<LinearExpr<Rational>> constraints = {
        exactRow(names, {2, 1, -1}), exactRow(names, {1, 0, 3}), exactRow(names, {0, 1, 1})};
    Simplex<TypeParam> e(names, 3);
    addRows(e, constraints, 3);
    // values that the pivot must leave alone: x1 = 1, x2 = (-1, -1); s5 broken
    e.assertLower(1, Ops::lower(exactBound(1)));
    e.assertUpper(2, Ops::upper(exactBound(-1, -1)));
    e.assertUpper(5, Ops::upper(exactBound(-1)));
    ASSERT_TRUE(tableauInvariants(e));
    std::vector<EpsValue<Rational>> values;
    for (std::uint32_t v = 0; v < 6; ++v)
        values.push_back(Ops::exact(e.currentValue(v)));
    std::vector<bool> broken;
    for (std::uint32_t v = 0; v < 6; ++v)
        broken.push_back(e.isBroken(v));
    const auto s5Row = e.row(5).coeffs;
    const auto s5Alpha = e.alphaRow(5).coeffs;
    const auto s3Row = e.row(3).coeffs;

    e.pivot(3, 0);

    EXPECT_TRUE(e.isBasic(0));
    EXPECT_TRUE(e.isNonbasic(3));
    EXPECT_EQ(e.pivotCount, 1u);
    EXPECT_EQ(e.pivotUpdateCount, 0u);
    const Rational h(1, 2);
    const std::vector<std::pair<std::uint32_t, std::vector<Rational>>> rows = {
        {0, {0, -h, h, h, 0, 0}}, {4, {0, -h, 7 * h, h, 0, 0}}};
    for (const auto& [b, coeffs] : rows)
        for (std::uint32_t k = 0; k < 6; ++k)
            EXPECT_EQ(Ops::exact(e.row(b).coeffs[k]), coeffs[k]) << "row " << b << " at " << k;
    const std::vector<std::pair<std::uint32_t, std::vector<Rational>>> alphas = {{0, {-h, 0, 0}},
                                                                                 {4, {-h, 1, 0}}};
    for (const auto& [b, coeffs] : alphas)
        for (std::uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Ops::exact(e.alphaRow(b).coeffs[k]), coeffs[k]) << "alpha " << b << "," << k;
    for (std::uint32_t k = 0; k < 6; ++k)
        EXPECT_TRUE(identical(e.row(5).coeffs[k], s5Row[k])) << k;
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(identical(e.alphaRow(5).coeffs[k], s5Alpha[k])) << k;
    for (std::uint32_t v = 0; v < 6; ++v) {
        EXPECT_EQ(Ops::exact(e.currentValue(v)), values[v]) << v;
        EXPECT_EQ(e.isBroken(v), broken[v]) << v;
    }
    // the old row of s3 is left as it was where rows are kept by variable; the float engine
    // keeps only basic rows (nothing reads a nonbasic one)
    if constexpr (!std::is_same_v<TypeParam, FloatKind>) {
        for (std::uint32_t k = 0; k < 6; ++k)
            EXPECT_TRUE(identical(e.row(3).coeffs[k], s3Row[k])) << k;
    }
    EXPECT_TRUE(tableauInvariants(e));
    EXPECT_TRUE(alphaInvariant(e, constraints, 3));
}

// With alphaRows present but no columns, the pivot has nothing of alphaRows to touch.
TYPED_TEST(Pivot, AlphaRowsWithoutColumns) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(3);
    Simplex<TypeParam> e(names, 3);
    e.addRow(2, Ops::row(exactRow(names, {1, 2})));
    e.pivot(2, 1);
    EXPECT_TRUE(e.isBasic(1));
    EXPECT_EQ(Ops::exact(e.row(1).coeffs[0]), Rational(-1, 2));
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(e.alphaRow(i).coeffs.empty());
    EXPECT_TRUE(tableauInvariants(e));
}

// pivot(c, r) right after pivot(r, c) gives every basic row and multiplier row back exactly;
// only the rows of c, now nonbasic, keep what the first pivot wrote.
void expectInversePivotsRestore(ExactSimplex& e, const std::vector<LinearExpr<Rational>>& rows,
                                std::uint32_t firstSlack) {
    for (std::uint32_t r = e.basic.first(); r != e.numVars; r = e.basic.next(r)) {
        for (std::uint32_t c = e.nonbasic.first(); c != e.numVars; c = e.nonbasic.next(c)) {
            if (sgn(e.row(r).coeffs[c]) == 0)
                continue;
            SCOPED_TRACE(testing::Message() << "pivot(" << r << ", " << c << ") and back");
            const auto before = engineState(e);
            const std::uint32_t count = e.pivotCount;
            e.pivot(r, c);
            ASSERT_TRUE(tableauInvariants(e));
            ASSERT_TRUE(alphaInvariant(e, rows, firstSlack));
            const auto rowC = e.row(c).coeffs;
            e.pivot(c, r);
            EXPECT_EQ(e.pivotCount, count + 2);
            EXPECT_EQ(e.row(c).coeffs, rowC);
            e.pivotCount = count;
            auto after = engineState(e);
            after[c] = before[c];                         // the stale row of c
            after[e.numVars + c] = before[e.numVars + c]; // and its multipliers
            ASSERT_TRUE(sameState(before, after));
        }
    }
}

TEST(Pivot, ExactInversePivotRestoresFractionalRows) {
    const auto names = makeNames(5);
    const std::vector<LinearExpr<Rational>> rows = {
        exactRow(names, {Rational(1, 3), Rational(-2, 5), 7}),
        exactRow(names, {Rational(3, 2), 0, Rational(-1, 7)})};
    ExactSimplex e(names, 3);
    addRows(e, rows, 3);
    e.assertLower(0, exactBound(Rational(2, 3), -1));
    ASSERT_TRUE(e.check());
    expectInversePivotsRestore(e, rows, 3);
}

// A generated problem after a few checks, so that the rows are neither the added ones nor
// trivial.
TEST(Pivot, ExactInversePivotRestoresGeneratedRows) {
    std::srand(1);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const Problem p = generate(4, 7, 3, 6);
        ExactSimplex e(p.names, p.numVars);
        loadProblem(e, p);
        const std::vector<LinearExpr<Rational>> rows = constraintRows(p);
        for (std::uint32_t k = 0; k < 4; ++k)
            e.assertUpper(p.numVars + k, slackBound(p.constraints[k]));
        e.check();
        ASSERT_TRUE(alphaInvariant(e, rows, p.numVars));
        expectInversePivotsRestore(e, rows, p.numVars);
    }
}

} // namespace
