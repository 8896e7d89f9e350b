#include <gtest/gtest.h>

#include <vector>

#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/engine_state.h"
#include "tests/support/tableau_invariants.h"

namespace {

template <class Kind> class Basis : public ::testing::Test {};
TYPED_TEST_SUITE(Basis, BothKinds, KindNames);

TYPED_TEST(Basis, FreshTableauExportsSlacksBasicAndProblemVariablesAtZero) {
    const auto names = makeNames(5);
    Simplex<TypeParam> e(names, 2);
    addRows(e, {exactRow(names, {1, 1}), exactRow(names, {2, -1}), exactRow(names, {0, 3})}, 2);
    EXPECT_EQ(e.getBasis(), (std::vector<BasisStatus>{AtZero, AtZero, Basic, Basic, Basic}));
}

// The code of nonbasic v0 for the given bounds and value (v1 = v0 is basic). The upper bound
// is tested first, and both parts of the epsilon numbers must match.
TYPED_TEST(Basis, ExportCodes) {
    using Ops = KindOps<TypeParam>;
    struct Case {
        const char* name;
        ExactBound lower, upper;
        EpsValue<Rational> value;
        BasisStatus code;
    };
    const Case cases[] = {
        {"on equal bounds", exactBound(2), exactBound(2), ev(2), AtUpper},
        {"on its upper bound, no lower", absentBound, exactBound(5, -1), ev(5, -1), AtUpper},
        {"on its lower bound", exactBound(-3, 1), exactBound(4), ev(-3, 1), AtLower},
        {"on its lower bound, no upper", exactBound(-3), absentBound, ev(-3), AtLower},
        {"eps differs from the upper bound", absentBound, exactBound(5, -1), ev(5), AtZero},
        {"eps differs from the lower bound", exactBound(5, 1), absentBound, ev(5), AtZero},
        {"between its bounds", exactBound(-1), exactBound(1), ev(0), AtZero},
        // the exact engine's absent bounds carry the value (0, 0), which must not match
        {"no bounds, at zero", absentBound, absentBound, ev(0), AtZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto names = makeNames(2);
        Simplex<TypeParam> e(names);
        e.addRow(1, Ops::row(exactRow(names, {1})));
        e.setLower(0, Ops::lower(c.lower));
        e.setUpper(0, Ops::upper(c.upper));
        e.update(0, Ops::value(c.value));
        EXPECT_EQ(e.getBasis(), (std::vector<BasisStatus>{c.code, Basic}));
    }
}

// x = 0, y = 1 nonbasic; s = x + 2y basic. Each code puts x where it says, on this engine's
// own bound; s follows. An absent bound puts the variable at zero.
TYPED_TEST(Basis, ImportPutsNonbasicVariablesOnTheirBounds) {
    using Ops = KindOps<TypeParam>;
    struct Case {
        const char* name;
        BasisStatus code;
        ExactBound lower, upper;
        EpsValue<Rational> x;
    };
    const Case cases[] = {
        {"AtLower", AtLower, exactBound(-3, 1), exactBound(4), ev(-3, 1)},
        {"AtUpper", AtUpper, exactBound(-3, 1), exactBound(4, -1), ev(4, -1)},
        {"AtZero", AtZero, exactBound(-3, 1), exactBound(4), ev(0)},
        // zero outside the bounds: the code came from an engine whose bounds held zero
        {"AtZero above its upper bound", AtZero, exactBound(-3), exactBound(-1, -1), ev(-1, -1)},
        {"AtZero below its lower bound", AtZero, exactBound(1, 1), exactBound(4), ev(1, 1)},
        {"AtUpper on an absent bound", AtUpper, exactBound(-3), absentBound, ev(0)},
        {"AtLower on an absent bound", AtLower, absentBound, exactBound(4), ev(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> names = {"x", "y", "s"};
        Simplex<TypeParam> e(names);
        e.addRow(2, Ops::row(exactRow(names, {1, 2})));
        e.assertLower(1, Ops::lower(exactBound(1))); // y = 1, s = 2
        e.setLower(0, Ops::lower(c.lower));
        e.setUpper(0, Ops::upper(c.upper));
        e.update(0, Ops::value(ev(2))); // x = 2 on neither bound, s = 4
        e.setBasis({c.code, AtLower, Basic});
        EXPECT_EQ(e.pivotCount, 0u);
        EXPECT_EQ(Ops::exact(e.currentValue(0)), c.x);
        EXPECT_EQ(Ops::exact(e.currentValue(1)), ev(1));
        EXPECT_EQ(Ops::exact(e.currentValue(2)), ev(c.x.real + 2, c.x.eps));
        EXPECT_TRUE(e.brokenEmpty());
        EXPECT_TRUE(tableauInvariants(e));
    }
}

// The engine's own basis needs no pivot. Every nonbasic variable still passes through update
// and broken is rebuilt: the nonbasic member left by an assert goes, the violated basic stays.
TYPED_TEST(Basis, OwnBasisMakesNoPivotAndRebuildsBroken) {
    using Ops = KindOps<TypeParam>;
    const std::vector<std::string> names = {"x", "y", "s", "t"};
    Simplex<TypeParam> e(names);
    addRows(e, {exactRow(names, {1, 2}), exactRow(names, {1, -1})}, 2);
    e.assertLower(2, Ops::lower(exactBound(2)));
    ASSERT_TRUE(e.check()); // x enters: x = 2, t = 2
    ASSERT_EQ(e.pivotCount, 1u);
    e.assertUpper(1, Ops::upper(exactBound(-1))); // y moves to -1: x = 4, t = 5
    e.assertUpper(3, Ops::upper(exactBound(3)));  // t violates it
    ASSERT_TRUE(e.isBroken(1));
    ASSERT_TRUE(e.isBroken(3));
    const auto before = engineState(e);
    const std::vector<BasisStatus> own = e.getBasis();
    EXPECT_EQ(own, (std::vector<BasisStatus>{Basic, AtUpper, AtLower, Basic}));

    e.setBasis(own);
    EXPECT_EQ(e.pivotCount, 1u);
    EXPECT_EQ(e.pivotUpdateCount, 1u);
    EXPECT_FALSE(e.isBroken(1));
    EXPECT_TRUE(e.isBroken(3));
    EXPECT_EQ(e.getBasis(), own);
    auto after = engineState(e);
    const std::size_t brokenLine = after.size() - 3;
    after[brokenLine] = before[brokenLine];
    EXPECT_TRUE(sameState(before, after));
    EXPECT_TRUE(tableauInvariants(e));
    EXPECT_TRUE(brokenIsExact(e));
}

// Variables 1, 4, 6 basic; 3 and 7 are to enter, 1 and 6 to leave. The rule: for each
// entering variable in ascending order, the first basic variable in ascending order that is to
// leave: 3 with 1 first, then 7 with 6 (the walk starts again at the smallest basic index and
// passes 3 and 4, which stay).
const std::vector<BasisStatus> exchangeCodes = {AtZero, AtZero, AtZero, Basic,
                                                Basic,  AtZero, AtZero, Basic};
// The rows of v1, v4 and v6 over v0 .. v7: v1 = v0 + 3v3 + 7v7, v4 = v2 + 2v3 + 5v7,
// v6 = 7v3 + v5 + 3v7.
const std::vector<Rational> exchangeRow1 = {1, 0, 0, 3, 0, 0, 0, 7};
const std::vector<Rational> exchangeRow4 = {0, 0, 1, 2, 0, 0, 0, 5};
const std::vector<Rational> exchangeRow6 = {0, 0, 0, 7, 0, 1, 0, 3};

template <class Kind>
void loadExchangeExample(Simplex<Kind>& e, const std::vector<std::string>& names,
                         const std::vector<Rational>& row1, const std::vector<Rational>& row4,
                         const std::vector<Rational>& row6) {
    using Ops = KindOps<Kind>;
    e.addRow(1, Ops::row(exactRow(names, row1)));
    e.addRow(4, Ops::row(exactRow(names, row4)));
    e.addRow(6, Ops::row(exactRow(names, row6)));
}

// In doubles the order of the exchanges shows in the rounding of the rows: setBasis must give
// the bits of pivot(1, 3), pivot(6, 7), and not those of the other pairings.
TEST(Basis, ExchangeOrderInTheFloatEngine) {
    const auto names = makeNames(8);
    auto rowsAfter = [&](auto&& exchange) {
        FloatSimplex e(names);
        loadExchangeExample(e, names, exchangeRow1, exchangeRow4, exchangeRow6);
        exchange(e);
        std::vector<std::string> state = engineState(e);
        return std::vector<std::string>(state.begin(), state.begin() + 8);
    };
    const auto viaSetBasis = rowsAfter([](FloatSimplex& e) {
        e.setBasis(exchangeCodes);
        EXPECT_EQ(e.pivotCount, 2u);
        EXPECT_EQ(e.getBasis()[3], Basic);
        EXPECT_EQ(e.getBasis()[7], Basic);
        EXPECT_TRUE(tableauInvariants(e));
    });
    const auto rule = rowsAfter([](FloatSimplex& e) {
        e.pivot(1, 3);
        e.pivot(6, 7);
    });
    const auto swapped = rowsAfter([](FloatSimplex& e) {
        e.pivot(6, 3);
        e.pivot(1, 7);
    });
    const auto sevenFirst = rowsAfter([](FloatSimplex& e) {
        e.pivot(1, 7);
        e.pivot(6, 3);
    });
    // the example tells the orders apart
    ASSERT_FALSE(sameState(rule, swapped));
    ASSERT_FALSE(sameState(rule, sevenFirst));
    EXPECT_TRUE(sameState(viaSetBasis, rule));
}

TYPED_TEST(Basis, ExchangeOrderExample) {
    const auto names = makeNames(8);
    Simplex<TypeParam> e(names);
    loadExchangeExample(e, names, exchangeRow1, exchangeRow4, exchangeRow6);
    e.setBasis(exchangeCodes);
    EXPECT_EQ(e.pivotCount, 2u);
    EXPECT_EQ(e.pivotUpdateCount, 0u);
    EXPECT_EQ(e.getBasis(), exchangeCodes);
    EXPECT_TRUE(tableauInvariants(e));
}

// When the entering variable has a zero coefficient in the first candidate's row, the next
// candidate in the same walk whose coefficient is non-zero leaves; when there is none, the
// variable stays nonbasic and the next entering variable is handled.
TYPED_TEST(Basis, ZeroPivotElementFallsBackToTheNextCandidate) {
    using Ops = KindOps<TypeParam>;
    struct Case {
        const char* name;
        std::vector<Rational> r1, r4, r6;
        std::vector<BasisStatus> basisAfter;
        std::uint32_t pivots;
    };
    const Case cases[] = {
        {"row 1 lacks v3: 3 enters for 6, then 7 for 1",
         {1, 0, 0, 0, 0, 0, 0, 7},
         {0, 0, 1, 2, 0, 0, 0, 5},
         {0, 0, 0, 7, 0, 1, 0, 3},
         exchangeCodes,
         2},
        {"no candidate row has v3: 3 stays, 7 enters for 1",
         {1, 0, 0, 0, 0, 0, 0, 7},
         {0, 0, 1, 2, 0, 0, 0, 5},
         {0, 0, 0, 0, 0, 1, 0, 3},
         {AtZero, AtZero, AtZero, AtZero, Basic, AtZero, Basic, Basic},
         1},
        {"the first exchange takes v7 out of the only candidate: 7 stays",
         // pivot(1, 3) gives v3 = (v1 - v0 - 6v7) / 2, and row 6 = 2v3 + v5 + 6v7 becomes
         // v1 - v0 + v5 (exactly, in doubles too)
         {1, 0, 0, 2, 0, 0, 0, 6},
         {0, 0, 1, 2, 0, 0, 0, 5},
         {0, 0, 0, 2, 0, 1, 0, 6},
         {AtZero, AtZero, AtZero, Basic, Basic, AtZero, Basic, AtZero},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto names = makeNames(8);
        Simplex<TypeParam> e(names);
        loadExchangeExample(e, names, c.r1, c.r4, c.r6);
        // values to carry through the pivots, on bounds the codes name
        e.assertLower(0, Ops::lower(exactBound(1)));
        e.assertUpper(5, Ops::upper(exactBound(-2)));
        std::vector<BasisStatus> codes = exchangeCodes;
        codes[0] = AtLower;
        codes[5] = AtUpper;
        e.setBasis(codes);
        EXPECT_EQ(e.pivotCount, c.pivots);
        std::vector<BasisStatus> got = e.getBasis();
        for (std::uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(got[i] == Basic, c.basisAfter[i] == Basic) << i;
        EXPECT_TRUE(tableauInvariants(e));
        EXPECT_TRUE(brokenIsExact(e));
        // from here the check proceeds as from any consistent state
        e.assertUpper(4, Ops::upper(exactBound(-10)));
        EXPECT_TRUE(e.check());
        EXPECT_TRUE(tableauInvariants(e));
    }
}

// The float engine's bound is -1/3 truncated to a double; the exact engine, importing the
// float engine's basis, puts s on its own bound (-1/3, -1), and x follows exactly.
TEST(Basis, ImportedAtUpperTakesTheExactBound) {
    const std::vector<std::string> names = {"x", "y", "s"};
    const LinearExpr<Rational> row = exactRow(names, {1, 1});
    const ExactBound bound = exactBound(Rational(-1, 3), -1);
    FloatSimplex f(names);
    ExactSimplex q(names, 2);
    f.addRow(2, KindOps<FloatKind>::row(row));
    q.addRow(2, row);
    f.assertUpper(2, toFloatUpper(bound));
    q.assertUpper(2, bound);
    ASSERT_TRUE(f.check());
    const std::vector<BasisStatus> basis = f.getBasis();
    EXPECT_EQ(basis, (std::vector<BasisStatus>{Basic, AtZero, AtUpper}));
    q.setBasis(basis);
    EXPECT_EQ(q.currentValue(2), bound.value);
    EXPECT_EQ(q.currentValue(0), bound.value);
    EXPECT_NE(Rational(f.currentValue(2).real), bound.value.real);
    EXPECT_TRUE(brokenIsExact(q));
    EXPECT_TRUE(tableauInvariants(q));
    EXPECT_TRUE(alphaInvariant(q, {row}, 2));
    EXPECT_TRUE(q.check());
    EXPECT_EQ(q.pivotCount, 1u);
    EXPECT_EQ(q.pivotUpdateCount, 0u);
}

} // namespace
