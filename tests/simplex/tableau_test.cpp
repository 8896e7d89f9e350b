/*
 * Checks what a new engine holds, what its alpha rows start as and what addRow changes, mostly
 * with typed tests whose body runs for the kinds in BothKinds. KindOps turns exact bounds, rows
 * and numbers into the kind's own, and Ops::exact turns results back, so one expected rational
 * serves them all. Absent bounds are stored differently by the float and the exact engine, so each
 * has a plain test of its own. An engine points to the caller's name list, which is why the list
 * is declared before the engine and must outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/tableau_invariants.h"

namespace {

// The fixture is empty: each test builds its own names and engines, so no state passes between
// tests.
template <class Kind> class Tableau : public ::testing::Test {};
TYPED_TEST_SUITE(Tableau, BothKinds, KindNames);

TYPED_TEST(Tableau, NewEngineHasEveryVariableNonbasicAtZero) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(4);
    Simplex<TypeParam> s(names);
    EXPECT_EQ(s.variableCount(), 4u);
    EXPECT_EQ(s.names, &names);
    EXPECT_FALSE(s.hasAlphaRows());
    EXPECT_TRUE(s.isSatisfied());
    EXPECT_FALSE(s.isRelaxed());
    EXPECT_EQ(s.pivotCount, 0u);
    EXPECT_EQ(s.pivotUpdateCount, 0u);
    // An index equal to the variable count marks the end of a set. basic and broken hold nothing
    // and give 4 at once, while nonbasic runs 0, 1, 2, 3 and next(3) gives 4.
    EXPECT_EQ(s.basic.first(), 4u);
    EXPECT_EQ(s.broken.first(), 4u);
    EXPECT_EQ(s.nonbasic.first(), 0u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.nonbasic.next(i), i + 1);
        EXPECT_EQ(Ops::exact(s.currentValue(i)), ev(0));
        // Nonbasic variables have a row too, at full width and all zero.
        EXPECT_EQ(s.row(i).names, &names);
        ASSERT_EQ(s.row(i).coeffs.size(), 4u);
        for (const auto& c : s.row(i).coeffs)
            EXPECT_TRUE(TypeParam::isZero(c));
    }
    EXPECT_TRUE(tableauInvariants(s));
    EXPECT_EQ(s.getBasis(), std::vector<BasisStatus>(4, AtZero));
}

// An absent float bound is an infinity in the real part, negative below and positive above, with
// an epsilon part of 0. Infinity equals itself, so plain equality works here.
TEST(Tableau, NewFloatEngineHasInfiniteBounds) {
    const auto names = makeNames(3);
    FloatSimplex s(names);
    const double inf = std::numeric_limits<double>::infinity();
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.lowerBound(i).real, -inf);
        EXPECT_EQ(s.lowerBound(i).eps, 0.0);
        EXPECT_EQ(s.upperBound(i).real, inf);
        EXPECT_EQ(s.upperBound(i).eps, 0.0);
    }
}

// The flag alone tells that an exact bound is absent. The value beside it is still 0, so reading
// it without the flag would take the variable for bounded by 0.
TEST(Tableau, NewExactEngineHasAbsentBounds) {
    const auto names = makeNames(3);
    ExactSimplex s(names);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.lowerBound(i).infinite);
        EXPECT_TRUE(s.upperBound(i).infinite);
        EXPECT_EQ(s.lowerBound(i).value, ev(0));
        EXPECT_EQ(s.upperBound(i).value, ev(0));
    }
}

TYPED_TEST(Tableau, EmptyNames) {
    const std::vector<std::string> names;
    Simplex<TypeParam> s(names, 0);
    EXPECT_EQ(s.variableCount(), 0u);
    EXPECT_EQ(s.alphaCount, 0u);
    EXPECT_TRUE(s.basic.empty());
    EXPECT_TRUE(s.nonbasic.empty());
    EXPECT_TRUE(s.broken.empty());
    EXPECT_TRUE(s.getBasis().empty());
    // A basis has one status per variable, so the empty one fits. With nothing broken, check
    // answers true without a pivot.
    s.setBasis({});
    EXPECT_TRUE(s.check());
    EXPECT_EQ(s.pivotCount, 0u);
    EXPECT_TRUE(tableauInvariants(s));
}

// Five names, firstSlack 3: slack 3 is 1 times constraint 0, slack 4 is 1 times constraint 1.
TYPED_TEST(Tableau, AlphaRowsStartAsUnitsAtTheSlacks) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(5);
    // alphaCount is the number of variables from firstSlack on, here 5 - 3 = 2.
    Simplex<TypeParam> s(names, 3);
    ASSERT_TRUE(s.hasAlphaRows());
    EXPECT_EQ(s.alphaCount, 2u);
    EXPECT_EQ(*s.alphaNames, (std::vector<std::string>{"alpha0", "alpha1"}));
    // Entry [i][k] is 1 just where i = 3 + k; the rows before the first slack are zero.
    const std::vector<std::vector<Rational>> want = {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 1}};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Alpha rows name their columns by the list the engine holds itself, not by the caller's
        // names.
        EXPECT_EQ(s.alphaRow(i).names, s.alphaNames.get());
        ASSERT_EQ(s.alphaRow(i).coeffs.size(), 2u);
        for (std::uint32_t k = 0; k < 2; ++k)
            EXPECT_EQ(Ops::exact(s.alphaRow(i).coeffs[k]), want[i][k]);
    }
    // the units describe the rows addRow then installs
    const std::vector<LinearExpr<Rational>> rows = {exactRow(names, {1, -2, 3}),
                                                    exactRow(names, {0, 4, -1})};
    addRows(s, rows, 3);
    EXPECT_TRUE(alphaInvariant(s, rows, 3));
}

// hasAlphaRows tells that a firstSlack was given, not that there is a slack: each of the three
// variables has an alpha row, with 3 - 3 = 0 columns.
TYPED_TEST(Tableau, AlphaRowsWithoutColumnsWhenFirstSlackIsNumVars) {
    const auto names = makeNames(3);
    Simplex<TypeParam> s(names, 3);
    ASSERT_TRUE(s.hasAlphaRows());
    EXPECT_EQ(s.alphaCount, 0u);
    EXPECT_TRUE(s.alphaNames->empty());
    ASSERT_EQ(s.alphaRows->size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(s.alphaRow(i).coeffs.empty());
}

// Twelve names pass from one digit to two, so the suffix must be the whole number. A count of zero
// gives an empty list, not a null pointer.
TEST(Tableau, MakeAlphaNamesCountsInDecimal) {
    std::unique_ptr<std::vector<std::string>> none(makeAlphaNames(0));
    EXPECT_TRUE(none->empty());
    std::unique_ptr<std::vector<std::string>> names(makeAlphaNames(12));
    ASSERT_EQ(names->size(), 12u);
    EXPECT_EQ((*names)[0], "alpha0");
    EXPECT_EQ((*names)[9], "alpha9");
    EXPECT_EQ((*names)[10], "alpha10");
    EXPECT_EQ((*names)[11], "alpha11");
}

// addRow moves i into the basis and installs the row; it moves no value, no bound and leaves
// broken alone. A second addRow on the same variable replaces the row only.
TYPED_TEST(Tableau, AddRowInstallsTheRowAndNothingElse) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(4);
    // Equal strings at another address, so that the check on row(3).names can tell the row's own
    // pointer from the engine's.
    const std::vector<std::string> otherNames = makeNames(4);
    Simplex<TypeParam> s(names);
    s.assertUpper(3, Ops::upper(exactBound(5)));
    s.assertLower(0, Ops::lower(exactBound(0)));
    // Marked by hand although variable 2 violates no bound: it stays marked only if addRow does
    // not recompute broken.
    s.broken.insert(2);
    s.addRow(3, Ops::row(exactRow(otherNames, {1, 2})));
    EXPECT_TRUE(s.isBasic(3));
    EXPECT_FALSE(s.isNonbasic(3));
    EXPECT_EQ(s.row(3).names, &otherNames);
    EXPECT_EQ(Ops::exact(s.row(3).coeffs[1]), 2);
    EXPECT_EQ(Ops::exact(s.currentValue(3)), ev(0));
    EXPECT_EQ(Ops::exact(TypeParam::valueOf(s.upperBound(3))), ev(5));
    EXPECT_TRUE(s.isBroken(2));
    EXPECT_FALSE(s.isBroken(3));
    EXPECT_EQ(s.pivotCount, 0u);

    s.addRow(3, Ops::row(exactRow(names, {0, 0, 7})));
    EXPECT_TRUE(s.isBasic(3));
    EXPECT_EQ(s.row(3).names, &names);
    EXPECT_EQ(Ops::exact(s.row(3).coeffs[0]), 0);
    EXPECT_EQ(Ops::exact(s.row(3).coeffs[1]), 0);
    EXPECT_EQ(Ops::exact(s.row(3).coeffs[2]), 7);
    // Variable 0 sits on its lower bound 0 and reads AtLower; 1 and 2 have no bound and read
    // AtZero; 3 is Basic in spite of its upper bound.
    EXPECT_EQ(s.getBasis(), (std::vector<BasisStatus>{AtLower, AtZero, AtZero, Basic}));
}

// A row given by its entries is the row its dense form gives, in every row that is read:
// also when a variable that left the basis takes a row again over what its old one left
// behind, and its column moves in rows that mention it.
TYPED_TEST(Tableau, SparseRowsReadAsDenseRows) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(5);
    auto entries = [](std::initializer_list<std::pair<std::uint32_t, int>> list) {
        typename Simplex<TypeParam>::Entries e;
        for (const auto& [j, c] : list)
            e.emplace_back(j, Ops::number(Rational(c)));
        return e;
    };
    Simplex<TypeParam> dense(names), sparse(names);
    dense.addRow(3, Ops::row(exactRow(names, {1, -2})));
    sparse.addRow(3, entries({{0, 1}, {1, -2}}));
    dense.addRow(4, Ops::row(exactRow(names, {0, 3, 5})));
    sparse.addRow(4, entries({{1, 3}, {2, 5}}));
    // v0 = v3 + 2 v1 and v4 = 3 v1 + 5 v2 over nonbasic v1, v2, v3; then v3 takes a row.
    dense.pivot(3, 0);
    sparse.pivot(3, 0);
    dense.addRow(3, Ops::row(exactRow(names, {0, 0, 4})));
    // Only column 2 is listed, so the 1 and -2 of the first row on v3 must not show through in
    // columns 0 and 1.
    sparse.addRow(3, entries({{2, 4}}));
    for (std::uint32_t b : {0u, 3u, 4u}) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(sparse.isBasic(b));
        EXPECT_EQ(sparse.row(b).names, &names);
        for (std::uint32_t j = 0; j < 5; ++j)
            EXPECT_TRUE(identical(dense.row(b).coeffs[j], sparse.row(b).coeffs[j])) << j;
    }
    // v3 is basic again, yet row 0 still mentions it with coefficient 1: addRow does not
    // substitute the new row into the others.
    EXPECT_EQ(Ops::exact(sparse.row(0).coeffs[3]), 1);
    EXPECT_EQ(Ops::exact(sparse.row(3).coeffs[0]), 0);
    EXPECT_EQ(Ops::exact(sparse.row(3).coeffs[2]), 4);
}

} // namespace
