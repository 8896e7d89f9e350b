// The prefix text forms of expressions (both coefficient kinds), constraints and problems,
// compared byte for byte.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "problem/print.h"

namespace {

// Builds small expressions, constraints and problems, streams them through operator<< and compares
// the resulting text with literal strings. The fixture owns the variable names and hands out a
// pointer to them, so what its helpers build is valid only while the fixture lives. Expression and
// constraint tests go through tables of cases, while the problem tests start from generate and
// then fill in constraints and block sizes themselves.
class PrintTest : public ::testing::Test {
  protected:
    const std::vector<std::string> names{"a", "b", "c"};

    template <class T> LinearExpr<T> expr(const std::vector<T>& coeffs) const {
        LinearExpr<T> e(&names);
        // Replaces the whole vector, so the caller passes one coefficient per name, three here;
        // the length is not checked.
        e.coeffs = coeffs;
        return e;
    }
    Constraint constraint(bool strict, const Rational& bound,
                          const std::vector<Rational>& coeffs) const {
        Constraint c(&names, strict, bound);
        c.expr = expr<Rational>(coeffs);
        return c;
    }
    template <class X> static std::string text(const X& x) {
        std::ostringstream os;
        os << x;
        return os.str();
    }
};

TEST_F(PrintTest, RationalExpression) {
    struct Case {
        const char* name;
        std::vector<Rational> coeffs;
        const char* expected;
    };
    // Terms follow each other without a blank, and the one after the plus stays when no term is
    // left, hence "(+ )".
    const Case cases[] = {
        {"zero coefficient skipped", {3, 0, -2}, "(+ (* 3 a)(* -2 c))"},
        {"all zero", {0, 0, 0}, "(+ )"},
        {"unit coefficients kept", {1, -1, 0}, "(+ (* 1 a)(* -1 b))"},
        {"fractions", {Rational(1, 2), 0, Rational(-7, 3)}, "(+ (* 1/2 a)(* -7/3 c))"},
        {"only the last", {0, 0, 12}, "(+ (* 12 c))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(expr<Rational>(c.coeffs)), c.expected);
    }
}

TEST_F(PrintTest, DoubleExpression) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> coeffs;
        const char* expected;
    };
    // Six significant digits turn 1234567 into 1.23457e+06. Both zeros compare equal to 0, while
    // NaN compares unequal to it and so is not taken for a zero coefficient.
    const Case cases[] = {
        {"default notation", {0.5, -2, 1e-07}, "(+ (* 0.5 a)(* -2 b)(* 1e-07 c))"},
        {"six significant digits", {0, 1234567.0, 0}, "(+ (* 1.23457e+06 b))"},
        {"negative zero skipped", {-0.0, 0.0, 3}, "(+ (* 3 c))"},
        {"nan printed", {nan, 0, 0}, "(+ (* nan a))"},
        {"all zero", {0, -0.0, 0}, "(+ )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(expr<double>(c.coeffs)), c.expected);
    }
}

TEST_F(PrintTest, Constraint) {
    struct Case {
        const char* name;
        Constraint c;
        const char* expected;
    };
    const Case cases[] = {
        {"strict", constraint(true, 5, {3, 0, -2}), "(< (+ (* 3 a)(* -2 c))5)"},
        {"non-strict, negative bound", constraint(false, -4, {0, 1, 0}), "(<= (+ (* 1 b))-4)"},
        {"empty expression", constraint(false, 0, {0, 0, 0}), "(<= (+ )0)"},
        {"fraction bound", constraint(true, Rational(-7, 2), {1, 0, 0}), "(< (+ (* 1 a))-7/2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.c), c.expected);
    }
}

TEST_F(PrintTest, ChainsAndKeepsTheStreamFlags) {
    const Problem p = generate(1, 0, 1, 1);
    std::ostringstream os;
    const auto flags = os.flags();
    const auto precision = os.precision();
    // The plain true and 0.25 at the end show the stream's state after the printing: a boolalpha
    // left set would give "true" instead of 1.
    os << expr<double>({1.0, 0.0, 0.0}) << '|' << expr<Rational>({0, 2, 0}) << '|'
       << constraint(true, 1, {0, 0, 1}) << '|' << p << true << ' ' << 0.25;
    EXPECT_EQ(os.str(),
              "(+ (* 1 a))|(+ (* 2 b))|(< (+ (* 1 c))1)|1 constraint blocks\n{  }\n1 0.25");
    EXPECT_EQ(os.flags(), flags);
    EXPECT_EQ(os.precision(), precision);
}

TEST_F(PrintTest, ProblemWithThreeBlocks) {
    // generate with no constraints takes no draw; the blocks are then filled in by hand.
    Problem p = generate(3, 0, 1, 1);
    ASSERT_EQ(p.names, names);
    // The constraints point at the problem's own names, not at the fixture's equal list, so p has
    // to stay in place while they are used.
    const std::vector<std::string>* own = &p.names;
    auto add = [&](bool strict, long bound, const std::vector<Rational>& coeffs) {
        Constraint c(own, strict, Rational(bound));
        c.expr.coeffs = coeffs;
        p.constraints.push_back(c);
    };
    add(true, 5, {3, 0, -2});
    add(false, -4, {0, 1, 0});
    add(true, 0, {2, 1, 0});
    // The sizes add up to the three constraints: block one takes the first two, block two none,
    // block three the last.
    p.blockSizes = {2, 0, 1};
    EXPECT_EQ(text(p), "3 constraint blocks\n"
                       "{   (< (+ (* 3 a)(* -2 c))5),\n"
                       "  (<= (+ (* 1 b))-4) }\n"
                       "{  }\n"
                       "{   (< (+ (* 2 a)(* 1 b))0) }\n");
}

TEST_F(PrintTest, ProblemWithoutConstraints) {
    Problem p = generate(2, 0, 1, 1);
    EXPECT_EQ(text(p), "1 constraint blocks\n{  }\n");
    // No block at all differs from one empty block: the "{  }" line goes too.
    p.blockSizes.clear();
    EXPECT_EQ(text(p), "0 constraint blocks\n");
}

} // namespace
