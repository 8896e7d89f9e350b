#include <gtest/gtest.h>

#include <vector>

#include "simplex/simplex.h"
#include "tests/support/engine_kit.h"
#include "tests/support/tableau_invariants.h"

namespace {

// x = 0 and y = 1 nonbasic; s = 2 and t = 3 basic with s = x + 2y and t = x - y.
template <class Kind> class Bounds : public ::testing::Test {
  protected:
    using Conv = KindOps<Kind>;
    enum : std::uint32_t { X = 0, Y = 1, S = 2, T = 3 };

    const std::vector<std::string> names = {"x", "y", "s", "t"};
    Simplex<Kind> e{names};

    Bounds() { addRows(e, {exactRow(names, {1, 2}), exactRow(names, {1, -1})}, S); }

    void assertLower(std::uint32_t v, const ExactBound& b) { e.assertLower(v, Conv::lower(b)); }
    void assertUpper(std::uint32_t v, const ExactBound& b) { e.assertUpper(v, Conv::upper(b)); }
    EpsValue<Rational> value(std::uint32_t v) const { return Conv::exact(e.currentValue(v)); }
    EpsValue<Rational> lowerOf(std::uint32_t v) const {
        return Conv::exact(Kind::valueOf(e.lowerBound(v)));
    }
    EpsValue<Rational> upperOf(std::uint32_t v) const {
        return Conv::exact(Kind::valueOf(e.upperBound(v)));
    }
    std::vector<std::uint32_t> brokenMembers() const {
        std::vector<std::uint32_t> members;
        for (std::uint32_t i = e.broken.first(); i != e.numVars; i = e.broken.next(i))
            members.push_back(i);
        return members;
    }
    void expectValues(const std::vector<EpsValue<Rational>>& want) const {
        for (std::uint32_t v = 0; v < want.size(); ++v)
            EXPECT_EQ(value(v), want[v]) << names[v];
    }
};
TYPED_TEST_SUITE(Bounds, BothKinds, KindNames);

using Members = std::vector<std::uint32_t>;

// A sequence of asserts on basic s at value 0, none of which moves a value: each stores the
// bound only when it is strictly stronger. (4, -1) is s < 4, (4, 0) is s <= 4.
TYPED_TEST(Bounds, AssertStoresOnlyStrongerBounds) {
    struct Step {
        const char* name;
        bool upper;
        ExactBound given;
        EpsValue<Rational> stored;
    };
    const Step steps[] = {
        {"first upper tightens an absent one", true, exactBound(4), ev(4)},
        {"weaker upper", true, exactBound(5), ev(4)},
        {"equal upper", true, exactBound(4), ev(4)},
        {"strict after non-strict tightens", true, exactBound(4, -1), ev(4, -1)},
        {"non-strict after strict", true, exactBound(4), ev(4, -1)},
        {"absent upper", true, absentBound, ev(4, -1)},
        {"first lower tightens an absent one", false, exactBound(-4), ev(-4)},
        {"weaker lower", false, exactBound(-5), ev(-4)},
        {"lower with eps +1 tightens", false, exactBound(-4, 1), ev(-4, 1)},
        {"equal lower", false, exactBound(-4, 1), ev(-4, 1)},
        {"absent lower", false, absentBound, ev(-4, 1)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.upper) {
            this->assertUpper(this->S, step.given);
            EXPECT_EQ(this->upperOf(this->S), step.stored);
        } else {
            this->assertLower(this->S, step.given);
            EXPECT_EQ(this->lowerOf(this->S), step.stored);
        }
        EXPECT_TRUE(this->e.isSatisfied());
        EXPECT_TRUE(this->brokenMembers().empty());
        this->expectValues({ev(0), ev(0), ev(0), ev(0)});
        EXPECT_TRUE(tableauInvariants(this->e));
    }
}

// setUpper leaves x above its new bound; an assert of that same bound is no stronger and must
// not repair the value, nor may an absent bound on a slot that is absent too.
TYPED_TEST(Bounds, AssertOfAnEqualBoundDoesNotRepair) {
    this->e.setUpper(this->X, KindOps<TypeParam>::upper(exactBound(-2)));
    this->assertUpper(this->X, exactBound(-2));
    this->assertUpper(this->Y, absentBound);
    this->assertLower(this->Y, absentBound);
    this->expectValues({ev(0), ev(0), ev(0), ev(0)});
    EXPECT_TRUE(this->brokenMembers().empty());
}

TYPED_TEST(Bounds, ConflictBetweenTheTwoBoundsOfAVariable) {
    struct Case {
        const char* name;
        bool firstUpper;
        ExactBound first;
        ExactBound second; // on the other slot
        bool conflict;
    };
    const Case cases[] = {
        {"upper equal to lower", false, exactBound(2), exactBound(2), false},
        {"upper eps -1 below lower eps 0", false, exactBound(2), exactBound(2, -1), true},
        {"lower eps 0 above upper eps -1", true, exactBound(2, -1), exactBound(2), true},
        {"equal strict bounds", true, exactBound(2, -1), exactBound(2, -1), false},
        {"real part decides before eps", false, exactBound(1), exactBound(0, 5), true},
        {"lower eps +1 above upper eps 0", true, exactBound(2), exactBound(2, 1), true},
        {"absent other bound", false, exactBound(2), absentBound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto vars = makeNames(3);
        Simplex<TypeParam> engine(vars);
        using Ops = KindOps<TypeParam>;
        engine.addRow(2, Ops::row(exactRow(vars, {1, 1})));
        if (c.firstUpper)
            engine.assertUpper(0, Ops::upper(c.first));
        else
            engine.assertLower(0, Ops::lower(c.first));
        EpsValue<Rational> before = Ops::exact(engine.currentValue(0));
        if (c.firstUpper)
            engine.assertLower(0, Ops::lower(c.second));
        else
            engine.assertUpper(0, Ops::upper(c.second));
        EXPECT_EQ(engine.isSatisfied(), !c.conflict);
        if (c.conflict) {
            // the conflicting bound is stored, and the value is not repaired towards it
            const auto& slot = c.firstUpper ? engine.lowerBound(0) : engine.upperBound(0);
            EXPECT_EQ(Ops::exact(TypeParam::valueOf(slot)), c.second.value);
            EXPECT_EQ(Ops::exact(engine.currentValue(0)), before);
            EXPECT_FALSE(engine.check());
            EXPECT_FALSE(engine.check());
            EXPECT_EQ(engine.pivotCount, 0u);
            EXPECT_EQ(engine.pivotUpdateCount, 0u);
        } else {
            EXPECT_TRUE(engine.check());
            EXPECT_TRUE(tableauInvariants(engine));
        }
    }
}

// After a conflict the engine goes on storing bounds and moving values.
TYPED_TEST(Bounds, AssertsAfterAConflictStillTakeEffect) {
    this->assertLower(this->X, exactBound(3));
    this->assertUpper(this->X, exactBound(1));
    ASSERT_FALSE(this->e.isSatisfied());
    this->assertUpper(this->Y, exactBound(-1));
    EXPECT_EQ(this->upperOf(this->Y), ev(-1));
    this->expectValues({ev(3), ev(-1), ev(1), ev(4)});
    EXPECT_TRUE(tableauInvariants(this->e));
    EXPECT_FALSE(this->e.check());
    EXPECT_EQ(this->e.pivotCount, 0u);
}

// Worked by hand: s = x + 2y, t = x - y, with eps parts that the coefficients must scale.
TYPED_TEST(Bounds, RepairOfANonbasicValueMovesEveryBasicValue) {
    const auto x = this->X, y = this->Y;
    this->assertUpper(x, exactBound(-2, -1)); // x < -2: x moves to (-2, -1)
    this->expectValues({ev(-2, -1), ev(0), ev(-2, -1), ev(-2, -1)});
    EXPECT_EQ(this->brokenMembers(), Members{x});
    EXPECT_TRUE(tableauInvariants(this->e));

    this->assertLower(y, exactBound(1, 1)); // y moves to (1, 1)
    this->expectValues({ev(-2, -1), ev(1, 1), ev(0, 1), ev(-3, -2)});
    EXPECT_EQ(this->brokenMembers(), (Members{x, y}));
    EXPECT_TRUE(tableauInvariants(this->e));

    // the moved nonbasic variables lie within their bounds: check drops them, no pivot
    EXPECT_TRUE(this->e.check());
    EXPECT_TRUE(this->brokenMembers().empty());
    EXPECT_EQ(this->e.pivotCount, 0u);
    EXPECT_EQ(this->e.pivotUpdateCount, 0u);

    // a bound equal to the value tightens but moves nothing
    this->assertUpper(y, exactBound(1, 1));
    EXPECT_EQ(this->upperOf(y), ev(1, 1));
    this->expectValues({ev(-2, -1), ev(1, 1), ev(0, 1), ev(-3, -2)});
    EXPECT_TRUE(this->brokenMembers().empty());
}

// A basic variable outside a new bound is only marked; a later update that brings it back
// within its bounds takes it out of broken again, one that leaves it outside keeps it in.
TYPED_TEST(Bounds, BasicVariablesAreMarkedAndRefreshed) {
    const auto x = this->X, s = this->S, t = this->T;
    this->assertUpper(x, exactBound(-2, -1));
    ASSERT_TRUE(this->e.check());
    // s = (-2, -1), t = (-2, -1)
    this->assertUpper(s, exactBound(-2, -2));
    this->assertLower(t, exactBound(-2, -1)); // equal to the value: no violation
    EXPECT_EQ(this->brokenMembers(), Members{s});
    this->expectValues({ev(-2, -1), ev(0), ev(-2, -1), ev(-2, -1)});
    EXPECT_TRUE(tableauInvariants(this->e));

    this->assertUpper(x, exactBound(-2, -2)); // x and s move by (0, -1); t falls below its bound
    this->expectValues({ev(-2, -2), ev(0), ev(-2, -2), ev(-2, -2)});
    EXPECT_EQ(this->brokenMembers(), (Members{x, t}));
    EXPECT_TRUE(tableauInvariants(this->e));
}

// setLower and setUpper replace a bound, weaker or not, and move nothing; the next check
// rebuilds broken from the basic variables only and starts from satisfied again.
TYPED_TEST(Bounds, SetBoundRelaxesAndCheckRebuildsBroken) {
    using Ops = KindOps<TypeParam>;
    const auto x = this->X, y = this->Y, s = this->S;
    this->assertLower(x, exactBound(3));
    this->assertUpper(x, exactBound(2));
    ASSERT_FALSE(this->e.isSatisfied());
    ASSERT_EQ(this->brokenMembers(), Members{x});

    this->e.setUpper(x, Ops::upper(exactBound(5)));
    EXPECT_TRUE(this->e.isRelaxed());
    EXPECT_FALSE(this->e.isSatisfied());
    EXPECT_EQ(this->upperOf(x), ev(5));
    EXPECT_EQ(this->brokenMembers(), Members{x});

    // y left outside its new upper bound stays there: only basic variables enter broken
    this->e.setUpper(y, Ops::upper(exactBound(-1)));
    // s = 3 now violates its new bound
    this->e.setUpper(s, Ops::upper(exactBound(1)));
    this->expectValues({ev(3), ev(0), ev(3), ev(3)});
    EXPECT_EQ(this->brokenMembers(), Members{x});

    EXPECT_TRUE(this->e.check());
    EXPECT_FALSE(this->e.isRelaxed());
    EXPECT_TRUE(this->e.isSatisfied());
    // s had to decrease: x sits on its lower bound, so y (coefficient 2, no lower bound) entered
    EXPECT_EQ(this->e.pivotUpdateCount, 1u);
    EXPECT_TRUE(this->e.isBasic(y));
    this->expectValues({ev(3), ev(-1), ev(1), ev(4)});
    EXPECT_TRUE(this->brokenMembers().empty());
    EXPECT_TRUE(tableauInvariants(this->e));
}

TEST(Bounds, ExactInfiniteBoundHasNoEffectAndFiniteAlwaysTightens) {
    const auto names = makeNames(2);
    ExactSimplex e(names);
    e.addRow(1, exactRow(names, {1}));
    e.assertUpper(0, absentBound);
    e.assertLower(0, absentBound);
    EXPECT_TRUE(e.upperBound(0).infinite);
    EXPECT_TRUE(e.lowerBound(0).infinite);
    e.assertUpper(1, exactBound(1000000));
    EXPECT_FALSE(e.upperBound(1).infinite);
    e.assertLower(1, exactBound(-1000000));
    EXPECT_FALSE(e.lowerBound(1).infinite);
    EXPECT_EQ(e.lowerBound(1).value, ev(-1000000));
    e.assertUpper(1, absentBound);
    EXPECT_FALSE(e.upperBound(1).infinite);
    EXPECT_EQ(e.upperBound(1).value, ev(1000000));
    EXPECT_TRUE(e.isSatisfied());
}

} // namespace
