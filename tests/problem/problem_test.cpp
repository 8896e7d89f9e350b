// The problem model: variable names, new expressions, and what a constraint becomes for the
// engines (its slack bound, its row on doubles) and the walk over the blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "problem/problem.h"

namespace {

TEST(VarName, Table) {
    struct Case {
        std::uint32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "a"},
        {1, "b"},
        {25, "z"},
        {26, "a1"},
        {27, "b1"},
        {51, "z1"},
        {52, "a2"},
        {701, "z26"},
        {702, "a27"},
        {2599, "z99"},
        {2600, "a100"},
        // 4294967295 = 165191049 * 26 + 21, and letter 21 is v.
        {4294967295u, "v165191049"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(varName(c.index), c.name);
    }
}

TEST(VarName, DistinctAndNeverASlackName) {
    std::set<std::string> seen;
    for (std::uint32_t i = 0; i < 30000; ++i) {
        const std::string name = varName(i);
        EXPECT_TRUE(seen.insert(name).second) << name;
        ASSERT_GE(name.size(), 1u);
        // A slack name begins with two letters; a variable name with one.
        EXPECT_TRUE(name.size() == 1 || (name[1] >= '1' && name[1] <= '9')) << name;
    }
}

class ModelTest : public ::testing::Test {
  protected:
    const std::vector<std::string> names{"a", "b", "delta1"};

    LinearExpr<Rational> exactThird() const {
        LinearExpr<Rational> e(&names);
        e.coeffs[0] = Rational(1, 3);
        return e;
    }
};

TEST_F(ModelTest, NewExpressionIsZeroOverEveryName) {
    const LinearExpr<Rational> e(&names);
    EXPECT_EQ(e.names, &names);
    ASSERT_EQ(e.coeffs.size(), names.size());
    for (const Rational& c : e.coeffs)
        EXPECT_EQ(c, 0);

    const LinearExpr<double> d(&names);
    EXPECT_EQ(d.coeffs, std::vector<double>(3, 0.0));
}

// A strict constraint asserts bound - epsilon on its slack, a non-strict one the bound itself.
TEST_F(ModelTest, SlackBoundOfAConstraint) {
    struct Case {
        bool strict;
        Rational bound;
        EpsValue<Rational> expected;
    };
    const Case cases[] = {
        {true, Rational(5), {Rational(5), Rational(-1)}},
        {false, Rational(5), {Rational(5), Rational(0)}},
        {true, Rational(-7, 2), {Rational(-7, 2), Rational(-1)}},
        {false, Rational(0), {Rational(0), Rational(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.strict ? "< " : "<= ") << c.bound);
        const ExactBound b = slackBound(Constraint(&names, c.strict, c.bound));
        EXPECT_FALSE(b.infinite);
        EXPECT_EQ(b.value, c.expected);
    }
}

// Every coefficient truncated toward zero, not rounded to nearest: 2^53 + 3 lies between the
// doubles 2^53 + 2 and 2^53 + 4, and nearest (ties to even) would give 2^53 + 4.
TEST_F(ModelTest, RowToDoublesTruncatesEachCoefficient) {
    const Rational big = Rational(mpz_class(1) << 53) + 3;
    LinearExpr<Rational> e(&names);
    e.coeffs = {big, -big, Rational(-7, 2)};
    const LinearExpr<double> d = toFloat(e);
    EXPECT_EQ(d.names, &names);
    EXPECT_EQ(d.coeffs, (std::vector<double>{9007199254740994.0, -9007199254740994.0, -3.5}));
    const LinearExpr<double> third = toFloat(exactThird());
    EXPECT_LT(Rational(third.coeffs[0]), Rational(1, 3));
    EXPECT_GT(Rational(std::nextafter(third.coeffs[0], 1.0)), Rational(1, 3));
}

// Blocks in order, an empty block as first == end, the constraint indices running on.
TEST(ForEachBlock, VisitsEveryBlockInOrder) {
    Problem p = generate(1, 3, 1, 5);
    p.blockSizes = {2, 0, 1};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    forEachBlock(p, [&](std::uint32_t first, std::uint32_t end) { seen.emplace_back(first, end); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 2}, {2, 2}, {2, 3}}));

    Problem none = generate(2, 0, 1, 5);
    seen.clear();
    forEachBlock(none,
                 [&](std::uint32_t first, std::uint32_t end) { seen.emplace_back(first, end); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}}));
}

} // namespace
