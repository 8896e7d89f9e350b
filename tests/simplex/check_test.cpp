#include <gtest/gtest.h>

#include <vector>

#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/tableau_invariants.h"

namespace {

template <class Kind> class Check : public ::testing::Test {};
TYPED_TEST_SUITE(Check, BothKinds, KindNames);

TYPED_TEST(Check, NothingBrokenChangesNothing) {
    using Ops = KindOps<TypeParam>;
    const auto names = makeNames(3);
    Simplex<TypeParam> e(names);
    e.addRow(2, Ops::row(exactRow(names, {1, -1})));
    e.assertUpper(2, Ops::upper(exactBound(1)));
    EXPECT_TRUE(e.check());
    EXPECT_TRUE(e.isBasic(2));
    EXPECT_EQ(e.pivotCount, 0u);
    EXPECT_EQ(e.pivotUpdateCount, 0u);
    EXPECT_EQ(Ops::exact(e.currentValue(2)), ev(0));
}

// The entering variable for one violated basic s = a*x + b*y, with x = 0 and y = 1 pinned
// or free: Bland's rule takes the smallest suitable index whatever the coefficients.
enum Pin { Free, PinLower, PinUpper }; // PinLower: x >= 0 asserted; PinUpper: x <= 0

struct EnteringCase {
    const char* name;
    Rational a, b;
    Pin x, y;
    bool sLower; // s >= bound, else s <= bound
    ExactBound bound;
    int entering; // 0 = x, 1 = y, -1 = conflict
    EpsValue<Rational> xWant, yWant;
};

const EnteringCase enteringCases[] = {
    {"smaller index wins over a larger coefficient", 1, 4, Free, Free, true, exactBound(1), 0,
     ev(1), ev(0)},
    {"negative coefficient: x decreases", -1, 4, Free, Free, true, exactBound(1), 0, ev(-1), ev(0)},
    {"x on its upper bound: y enters", 1, 4, PinUpper, Free, true, exactBound(1), 1, ev(0),
     ev(Rational(1, 4))},
    {"x on its lower bound cannot decrease", -1, 4, PinLower, Free, true, exactBound(1), 1, ev(0),
     ev(Rational(1, 4))},
    {"an absent bound on the needed side is room", 1, 4, PinLower, Free, true, exactBound(1), 0,
     ev(1), ev(0)},
    {"a zero coefficient never qualifies", 0, 4, Free, Free, true, exactBound(1), 1, ev(0),
     ev(Rational(1, 4))},
    {"eps parts divide by the coefficient", 1, 4, PinUpper, Free, true, exactBound(1, 1), 1, ev(0),
     ev(Rational(1, 4), Rational(1, 4))},
    {"partners on their bounds: conflict", 1, -4, PinUpper, PinLower, true, exactBound(1), -1,
     ev(0), ev(0)},
    {"all-zero row: conflict", 0, 0, Free, Free, true, exactBound(1), -1, ev(0), ev(0)},
    {"above upper: x decreases", 1, 4, Free, Free, false, exactBound(-1), 0, ev(-1), ev(0)},
    {"above upper: x on its lower bound, y decreases", 1, 4, PinLower, Free, false, exactBound(-1),
     1, ev(0), ev(Rational(-1, 4))},
    {"above upper: negative coefficient must increase", -1, 4, PinUpper, Free, false,
     exactBound(-1), 1, ev(0), ev(Rational(-1, 4))},
    {"above upper: strict bound", 1, 4, PinLower, Free, false, exactBound(-1, -1), 1, ev(0),
     ev(Rational(-1, 4), Rational(-1, 4))},
    {"above upper: partners on their bounds", 1, -4, PinLower, PinUpper, false, exactBound(-1), -1,
     ev(0), ev(0)},
};

TYPED_TEST(Check, EnteringVariableByBlandsRule) {
    using Ops = KindOps<TypeParam>;
    for (const EnteringCase& c : enteringCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> names = {"x", "y", "s"};
        Simplex<TypeParam> e(names);
        e.addRow(2, Ops::row(exactRow(names, {c.a, c.b})));
        const Pin pins[] = {c.x, c.y};
        for (std::uint32_t v = 0; v < 2; ++v) {
            if (pins[v] == PinLower)
                e.assertLower(v, Ops::lower(exactBound(0)));
            if (pins[v] == PinUpper)
                e.assertUpper(v, Ops::upper(exactBound(0)));
        }
        if (c.sLower)
            e.assertLower(2, Ops::lower(c.bound));
        else
            e.assertUpper(2, Ops::upper(c.bound));
        ASSERT_TRUE(e.isBroken(2));

        bool result = e.check();
        EXPECT_EQ(result, c.entering >= 0);
        EXPECT_FALSE(e.isBroken(2));
        EXPECT_EQ(Ops::exact(e.currentValue(0)), c.xWant);
        EXPECT_EQ(Ops::exact(e.currentValue(1)), c.yWant);
        if (c.entering >= 0) {
            const std::uint32_t j = static_cast<std::uint32_t>(c.entering);
            EXPECT_TRUE(e.isBasic(j));
            EXPECT_TRUE(e.isNonbasic(2));
            EXPECT_TRUE(e.isNonbasic(1 - j));
            EXPECT_EQ(Ops::exact(e.currentValue(2)), c.bound.value);
            EXPECT_EQ(e.pivotCount, 1u);
            EXPECT_EQ(e.pivotUpdateCount, 1u);
            EXPECT_TRUE(e.brokenEmpty());
            EXPECT_TRUE(tableauInvariants(e));
        } else {
            EXPECT_TRUE(e.isBasic(2));
            EXPECT_EQ(Ops::exact(e.currentValue(2)), ev(0));
            EXPECT_FALSE(e.isSatisfied());
            // a second check finds the conflict again without any work
            EXPECT_FALSE(e.check());
            EXPECT_EQ(e.pivotCount, 0u);
            EXPECT_EQ(e.pivotUpdateCount, 0u);
            EXPECT_TRUE(tableauInvariants(e));
        }
    }
}

// s = x + y and t = x - y must rise to 2 and 4. The smaller index, s, is repaired first
// (x enters, x = 2, t = 2); then t = s - 2y, where y (coefficient -2, free) enters and t = 4.
// Repairing t first would have ended after one pivot with x = 4 and basis {x, s}.
TYPED_TEST(Check, SmallestBrokenVariableIsRepairedFirst) {
    using Ops = KindOps<TypeParam>;
    const std::vector<std::string> names = {"x", "y", "s", "t"};
    Simplex<TypeParam> e(names);
    addRows(e, {exactRow(names, {1, 1}), exactRow(names, {1, -1})}, 2);
    e.assertLower(2, Ops::lower(exactBound(2)));
    e.assertLower(3, Ops::lower(exactBound(4)));
    EXPECT_TRUE(e.check());
    EXPECT_EQ(e.pivotUpdateCount, 2u);
    EXPECT_EQ(e.pivotCount, 2u);
    EXPECT_EQ(e.getBasis(), (std::vector<BasisStatus>{Basic, Basic, AtLower, AtLower}));
    const std::vector<EpsValue<Rational>> want = {ev(3), ev(-1), ev(2), ev(4)};
    for (std::uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Ops::exact(e.currentValue(v)), want[v]) << names[v];
    // x = s/2 + t/2, y = s/2 - t/2
    const std::vector<std::vector<Rational>> rows = {{0, 0, Rational(1, 2), Rational(1, 2)},
                                                     {0, 0, Rational(1, 2), Rational(-1, 2)}};
    for (std::uint32_t b = 0; b < 2; ++b)
        for (std::uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(Ops::exact(e.row(b).coeffs[k]), rows[b][k]) << "row " << b << " at " << k;
    EXPECT_TRUE(tableauInvariants(e));
}

// s = x with x >= 3 asserted first (x moves to 3, s follows): s < 3 cannot be met, since x
// sits on its lower bound and cannot decrease; s <= 3 holds already.
TYPED_TEST(Check, StrictBoundAgainstAVariableOnItsBound) {
    using Ops = KindOps<TypeParam>;
    struct Case {
        const char* name;
        ExactBound sUpper;
        bool result;
        bool broken;
    };
    const Case cases[] = {{"s < 3", exactBound(3, -1), false, true},
                          {"s <= 3", exactBound(3, 0), true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> names = {"x", "s"};
        Simplex<TypeParam> e(names);
        e.addRow(1, Ops::row(exactRow(names, {1})));
        e.assertLower(0, Ops::lower(exactBound(3)));
        EXPECT_EQ(Ops::exact(e.currentValue(1)), ev(3));
        e.assertUpper(1, Ops::upper(c.sUpper));
        EXPECT_EQ(e.isBroken(1), c.broken);
        EXPECT_EQ(e.check(), c.result);
        EXPECT_EQ(e.pivotCount, 0u);
        EXPECT_EQ(Ops::exact(e.currentValue(0)), ev(3));
        EXPECT_TRUE(tableauInvariants(e));
    }
}

// x = 0, y = 1 nonbasic; s = x + y, t = 2x - y, u = y basic. With y = 1, s = 1, t = -1,
// u = 1, pivotAndUpdate(s, x, -1) takes theta = (-1 - 1) / 1 = -2: s = -1, t = -5, u stays,
// x = -2; the rows become x = s - y, t = 2s - 3y, u = y.
TYPED_TEST(Check, PivotAndUpdatePostState) {
    using Ops = KindOps<TypeParam>;
    const std::vector<std::string> names = {"x", "y", "s", "t", "u"};
    Simplex<TypeParam> e(names);
    addRows(e, {exactRow(names, {1, 1}), exactRow(names, {2, -1}), exactRow(names, {0, 1})}, 2);
    e.assertLower(1, Ops::lower(exactBound(1)));
    e.assertLower(0, Ops::lower(exactBound(-1))); // x = 0 within; x = -2 will violate it
    e.assertLower(3, Ops::lower(exactBound(-3))); // t = -1 within; t = -5 will violate it
    ASSERT_TRUE(e.check());
    ASSERT_EQ(e.pivotCount, 0u);
    e.assertUpper(2, Ops::upper(exactBound(-1)));
    ASSERT_TRUE(e.isBroken(2));

    e.pivotAndUpdate(2, 0, Ops::value(ev(-1)));
    const std::vector<EpsValue<Rational>> want = {ev(-2), ev(1), ev(-1), ev(-5), ev(1)};
    for (std::uint32_t v = 0; v < 5; ++v)
        EXPECT_EQ(Ops::exact(e.currentValue(v)), want[v]) << names[v];
    EXPECT_TRUE(e.isNonbasic(2));
    EXPECT_TRUE(e.isBasic(0));
    EXPECT_FALSE(e.isBroken(2));
    EXPECT_TRUE(e.isBroken(0)); // the entering variable is refreshed as a basic one
    EXPECT_TRUE(e.isBroken(3));
    EXPECT_FALSE(e.isBroken(4));
    EXPECT_EQ(e.pivotCount, 1u);
    EXPECT_EQ(e.pivotUpdateCount, 1u);
    const std::vector<std::pair<std::uint32_t, std::vector<Rational>>> rows = {
        {0, {0, -1, 1, 0, 0}}, {3, {0, -3, 2, 0, 0}}, {4, {0, 1, 0, 0, 0}}};
    for (const auto& [b, coeffs] : rows)
        for (std::uint32_t k = 0; k < 5; ++k)
            EXPECT_EQ(Ops::exact(e.row(b).coeffs[k]), coeffs[k]) << "row " << b << " at " << k;
    EXPECT_TRUE(tableauInvariants(e));
    // x >= -1 cannot be met: x = s - y with s on its upper bound and y on its lower bound
    // (indeed x + y <= -1 and y >= 1 force x <= -2)
    EXPECT_FALSE(e.check());
    EXPECT_TRUE(tableauInvariants(e));
}

} // namespace
