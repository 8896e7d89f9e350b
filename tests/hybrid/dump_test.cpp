// State dumps of both engines and of the hybrid solver, and the text form of epsilon numbers,
// compared byte for byte with texts written out by hand.
#include <gtest/gtest.h>

#include "tests/support/engine_kit.h"

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "hybrid/dump.h"

namespace {

// Each test streams a number, an engine or the whole solver through text() and compares the result
// with a literal, so a changed blank, line order or digit count fails. The tests go from single
// epsilon numbers to a solver with one row, engines without variables, engines with broken members
// and crossing bounds, and last the effect of a dump on its stream. None of them calls check(), so
// every variable still has the value 0 and the dumps show only what addRow and the bound calls
// left behind. text() makes a new stream for each call, so format flags set by one dump cannot
// reach the next.
template <class X> std::string text(const X& x) {
    std::ostringstream os;
    os << x;
    return os.str();
}

TEST(EpsilonText, BothKinds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct FloatCase {
        const char* name;
        EpsValue<double> value;
        const char* expected;
    };
    // The eps part is dropped when it compares equal to zero: -0.0 does, NaN equals nothing and is
    // therefore printed. Numbers take the stream's default precision of six digits, so
    // 1.23456789e-05 becomes 1.23457e-05.
    const FloatCase floatCases[] = {
        {"eps zero", {3.0, 0.0}, "3"},
        {"strict bound", {3.0, -1.0}, "(+ 3 (* -1 epsilon))"},
        {"eps -0.0 counts as zero", {2.5, -0.0}, "2.5"},
        {"NaN eps is not zero", {0.5, nan}, "(+ 0.5 (* nan epsilon))"},
        {"six significant digits", {1.23456789e-05, 0.125}, "(+ 1.23457e-05 (* 0.125 epsilon))"},
        {"zero real, eps only", {0.0, 2.0}, "(+ 0 (* 2 epsilon))"},
        {"absent upper", {inf, 0.0}, "inf"},
        {"absent lower", {-inf, 0.0}, "-inf"},
    };
    for (const FloatCase& c : floatCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.value), c.expected);
    }

    struct ExactCase {
        const char* name;
        EpsValue<Rational> value;
        const char* expected;
    };
    // Rationals print exactly, as numerator/denominator, with a denominator of 1 left out:
    // Rational(-7, 2) gives -7/2 and Rational(3) gives 3.
    const ExactCase exactCases[] = {
        {"eps zero", {Rational(3), Rational(0)}, "3"},
        {"strict bound", {Rational(3), Rational(-1)}, "(+ 3 (* -1 epsilon))"},
        {"fractions", {Rational(1, 3), Rational(2)}, "(+ 1/3 (* 2 epsilon))"},
        {"negative fractions", {Rational(-7, 2), Rational(-1, 2)}, "(+ -7/2 (* -1/2 epsilon))"},
        {"zero real, eps only", {Rational(0), Rational(1)}, "(+ 0 (* 1 epsilon))"},
    };
    for (const ExactCase& c : exactCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.value), c.expected);
    }
}

// The solver over a and b with one constraint a - 2b < 3, asserted and nothing else done.
TEST(SolverDump, OneStrictConstraintBeforeAnyCheck) {
    // The list must outlive the solver, whose float rows keep a pointer to it. With 2 original
    // variables, index 2 is the slack delta1.
    const std::vector<std::string> names{"a", "b", "delta1"};
    HybridSolver solver(names, 2);
    solver.addRow(2, exactRow(names, {1, -2}));
    // The pair (3, -1) stands for "strictly below 3". With a = b = 0 the slack is 0 and within it,
    // so the broken list stays empty.
    solver.assertUpper(2, exactBound(3, -1));
    // The two engines differ in two places only: absent bounds read inf or INF, and the exact row
    // adds a bracket giving it as a combination of the added rows, here just its own, alpha0.
    EXPECT_EQ(text(solver), "FLOAT SIMPLEX:a is nonbasic\n"
                            "b is nonbasic\n"
                            "delta1 = (+ (* 1 a)(* -2 b))\n"
                            "-inf <= (a = 0) <= inf\n"
                            "-inf <= (b = 0) <= inf\n"
                            "-inf <= (delta1 = 0) <= (+ 3 (* -1 epsilon))\n"
                            "broken variables:\n"
                            "is being relaxed: false\n"
                            "is satisfied: true\n"
                            "EXACT SIMPLEX:a is nonbasic\n"
                            "b is nonbasic\n"
                            "delta1 = (+ (* 1 a)(* -2 b)) [(+ (* 1 alpha0))]\n"
                            "-INF <= (a = 0) <= +INF\n"
                            "-INF <= (b = 0) <= +INF\n"
                            "-INF <= (delta1 = 0) <= (+ 3 (* -1 epsilon))\n"
                            "broken variables:\n"
                            "is being relaxed: false\n"
                            "is satisfied: true\n");
}

TEST(EngineDump, NoVariablesGivesOnlyTheLastThreeLines) {
    const std::vector<std::string> none;
    const char* const expected = "broken variables:\n"
                                 "is being relaxed: false\n"
                                 "is satisfied: true\n";
    FloatSimplex f(none);
    // The second argument turns the alpha rows on, even when it is 0. With no variables there is
    // no row to carry a bracket, so all three texts agree.
    ExactSimplex withAlpha(none, 0);
    ExactSimplex withoutAlpha(none);
    EXPECT_EQ(text(f), expected);
    EXPECT_EQ(text(withAlpha), expected);
    EXPECT_EQ(text(withoutAlpha), expected);
}

// Broken members each follow one blank; the flags reflect setUpper and a conflict; an exact
// engine built without alphaRows shows no bracket; the float engine prints its own
// (truncated) numbers.
TEST(EngineDump, BrokenMembersFlagsAndBrackets) {
    const std::vector<std::string> names{"x", "s1", "s2"};
    ExactSimplex exact(names);
    exact.addRow(1, exactRow(names, {Rational(1, 3)}));
    exact.addRow(2, exactRow(names, {-2}));
    // With x = 0 both slacks are 0, above -1 and above -5/2 + epsilon, so both are broken.
    exact.assertUpper(1, exactBound(-1, 0));
    exact.assertUpper(2, exactBound(Rational(-5, 2), 1));
    // setLower stores 4 without moving x from 0. The upper bound 3 asserted next lies below it,
    // which clears the satisfied flag, yet the dump still shows both bounds. x itself is nonbasic
    // and is not listed as broken.
    exact.setLower(0, exactBound(4, 0));
    exact.assertUpper(0, exactBound(3, 0));
    EXPECT_EQ(text(exact), "x is nonbasic\n"
                           "s1 = (+ (* 1/3 x))\n"
                           "s2 = (+ (* -2 x))\n"
                           "4 <= (x = 0) <= 3\n"
                           "-INF <= (s1 = 0) <= -1\n"
                           "-INF <= (s2 = 0) <= (+ -5/2 (* 1 epsilon))\n"
                           "broken variables: s1 s2\n"
                           "is being relaxed: true\n"
                           "is satisfied: false\n");

    FloatSimplex f(names);
    // Only the coefficient of x is set, and s2 gets no row at all, so it is dumped as nonbasic
    // like x.
    LinearExpr<double> r(&names);
    r.coeffs[0] = 1.0 / 3.0;
    f.addRow(1, r);
    f.assertUpper(1, EpsValue<double>(-1.0, 0.0));
    EXPECT_EQ(text(f), "x is nonbasic\n"
                       "s1 = (+ (* 0.333333 x))\n"
                       "s2 is nonbasic\n"
                       "-inf <= (x = 0) <= inf\n"
                       "-inf <= (s1 = 0) <= -1\n"
                       "-inf <= (s2 = 0) <= inf\n"
                       "broken variables: s1\n"
                       "is being relaxed: false\n"
                       "is satisfied: true\n");
}

TEST(EngineDump, ReturnsTheStreamAndLeavesBoolalphaSet) {
    const std::vector<std::string> names{"a"};
    FloatSimplex f(names);
    ExactSimplex e(names, 1);
    HybridSolver solver(names, 1);
    std::ostringstream a, b, c;
    (a << f) << true;
    (b << e) << false;
    (c << solver) << true;
    // A dump ends in "is satisfied: true" and a newline, so the newline in the expected suffix
    // separates the chained bool from that last line. The bool reads as a word, not 1 or 0, only
    // because boolalpha outlasts the dump.
    EXPECT_EQ(a.str().substr(a.str().size() - 5), "\ntrue");
    EXPECT_EQ(b.str().substr(b.str().size() - 6), "\nfalse");
    EXPECT_EQ(c.str().substr(c.str().size() - 5), "\ntrue");
    EXPECT_TRUE(a.flags() & std::ios_base::boolalpha);
}

} // namespace
