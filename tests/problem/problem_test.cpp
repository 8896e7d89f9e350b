// The problem model: variable names, and the value semantics of expressions and constraints
// (deep coefficients and bounds, a shared names vector).
#include <gtest/gtest.h>

#include <set>

#include "problem/problem.h"

namespace {

TEST(VarName, Table) {
    struct Case {
        std::uint32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "a"},      {1, "b"},      {25, "z"},    {26, "a1"},
        {27, "b1"},    {51, "z1"},    {52, "a2"},   {701, "z26"},
        {702, "a27"},  {2599, "z99"}, {2600, "a100"},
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

TEST_F(ModelTest, NewConstraintCopiesItsBound) {
    Rational bound(-7, 2);
    const Constraint c(&names, true, bound);
    bound = 1;
    EXPECT_TRUE(c.strict);
    EXPECT_EQ(c.bound, Rational(-7, 2));
    EXPECT_EQ(c.expr.names, &names);
    EXPECT_EQ(c.expr.coeffs, std::vector<Rational>(3, Rational(0)));
}

TEST_F(ModelTest, ConstraintCopySharesNamesButNotNumbers) {
    Constraint source(&names, false, Rational(5));
    source.expr.coeffs[0] = 3;
    source.expr.coeffs[1] = Rational(-1, 3);

    Constraint copy(source);
    EXPECT_EQ(copy.expr.names, &names);
    EXPECT_EQ(copy.expr.coeffs, source.expr.coeffs);
    copy.expr.coeffs[0] = 9;
    copy.bound = -4;
    copy.strict = true;
    EXPECT_EQ(source.expr.coeffs[0], 3);
    EXPECT_EQ(source.bound, 5);
    EXPECT_FALSE(source.strict);

    const std::vector<std::string> otherNames{"x", "y", "z"};
    Constraint assigned(&otherNames, true, Rational(0));
    assigned = source;
    EXPECT_EQ(assigned.expr.names, &names);
    EXPECT_EQ(assigned.expr.coeffs[1], Rational(-1, 3));
    EXPECT_FALSE(assigned.strict);
    assigned.expr.coeffs[1] = 0;
    EXPECT_EQ(source.expr.coeffs[1], Rational(-1, 3));
}

TEST_F(ModelTest, RowAssignedFromConstraintExpression) {
    // How an engine takes a constraint's expression as a tableau row.
    Constraint c(&names, false, Rational(1));
    c.expr.coeffs[1] = 2;
    LinearExpr<Rational> row(&names);
    row = c.expr;
    c.expr.coeffs[1] = 0;
    EXPECT_EQ(row.coeffs[1], 2);
    EXPECT_EQ(row.names, &names);
}

}  // namespace
