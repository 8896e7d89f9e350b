// The hybrid solver: rows and bounds reach both engines (the float one truncated toward zero),
// a check with nothing broken in the exact engine is answered by it alone and untimed, and the
// answer of a full check is always the exact engine's.
#include <gtest/gtest.h>

#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"
#include "tests/support/fixed_problem.h"
#include "tests/support/tableau_invariants.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "hybrid/dump.h"
#include "hybrid/hybrid_solver.h"
#include "problem/print.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

// An absent bound whose value part holds something else: only the flag may count.
ExactBound absentWithValue(const Rational& real) {
    return ExactBound(EpsValue<Rational>(real, -1), true);
}

// The double next to q on the side of zero (q itself when it is a double), found by exact
// comparisons alone.
double towardZero(const Rational& q) {
    const double away = sgn(q) < 0 ? -inf : inf;
    const Rational magnitude = abs(q);
    double d = q.get_num().get_d() / q.get_den().get_d();
    while (abs(Rational(d)) > magnitude)
        d = std::nextafter(d, 0.0);
    while (abs(Rational(std::nextafter(d, away))) <= magnitude)
        d = std::nextafter(d, away);
    return d;
}

template <class X> std::string text(const X& x) {
    std::ostringstream os;
    os << x;
    return os.str();
}

void expectTimersZero(const HybridSolver& s) {
    EXPECT_EQ(s.checkTimeF, 0.0);
    EXPECT_EQ(s.transferTimeFtoQ, 0.0);
    EXPECT_EQ(s.checkTimeQ, 0.0);
}

TEST(HybridSolver, AddRowMakesTheSlackBasicInBothEngines) {
    const std::vector<std::string> names{"a", "b", "c", "delta1"};
    HybridSolver s(names, 3);
    const std::vector<Rational> coeffs{Rational(1, 3), Rational(-1, 3), Rational(7, 2), 0};
    s.addRow(3, exactRow(names, coeffs));
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(s.exactSimplex.basic.contains(i), i == 3);
        EXPECT_EQ(s.floatSimplex.basic.contains(i), i == 3);
        EXPECT_EQ(s.exactSimplex.row(3).coeffs[i], coeffs[i]);
        EXPECT_EQ(s.floatSimplex.row(3).coeffs[i], towardZero(coeffs[i]));
    }
    EXPECT_LT(Rational(s.floatSimplex.row(3).coeffs[0]), Rational(1, 3));
    EXPECT_GT(Rational(s.floatSimplex.row(3).coeffs[1]), Rational(-1, 3));
    EXPECT_EQ(s.floatSimplex.row(3).names, &names);
    ASSERT_TRUE(s.exactSimplex.alphaRows);
    EXPECT_EQ(text(s.exactSimplex.alphaRow(3)), "(+ (* 1 alpha0))");
    EXPECT_FALSE(s.floatSimplex.alphaRows);
    EXPECT_TRUE(s.exactSimplex.broken.empty());
    EXPECT_TRUE(s.floatSimplex.broken.empty());
}

// Every bound operation on the basic slack of a fresh solver: the exact engine gets the bound
// itself, the float engine its conversion by slot. Absent bounds become infinities whatever
// their value part holds.
// Rows given by their entries make the run that dense rows make, on both exact sides and
// under every rule: the same answers, pivots and float basis, and the float engine's basic
// rows bit for bit (its pivots read them). Small ranges leave many coefficients zero.
TEST(HybridSolver, SparseRowsRunAsDenseRows) {
    struct Case {
        const char* name;
        std::uint32_t vars, constraints, blocks;
        std::int32_t range;
        PivotRule rule;
    };
    const Case cases[] = {{"bland, residue tableau", 10, 20, 4, 3, PivotRule::Bland},
                          {"steepest, factorized side", 15, 30, 5, 2, PivotRule::Steepest},
                          {"greedy, factorized side", 12, 30, 6, 2, PivotRule::Greedy},
                          {"bland, dense rows", 8, 16, 4, 100, PivotRule::Bland}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::srand(1);
        const Problem p = generate(c.vars, c.constraints, c.blocks, c.range);
        const ExactSide side = exactSideFor(c.rule);
        HybridSolver dense(p.names, p.numVars, CheckMode::Hybrid, side);
        HybridSolver sparse(p.names, p.numVars, CheckMode::Hybrid, side);
        dense.setRule(c.rule);
        sparse.setRule(c.rule);
        addConstraintRows(dense, p);
        for (std::uint32_t k = 0; k < p.constraints.size(); ++k) {
            ExactSimplex::Entries entries;
            const std::vector<Rational>& coeffs = p.constraints[k].expr.coeffs;
            for (std::uint32_t j = 0; j < coeffs.size(); ++j)
                if (sgn(coeffs[j]) != 0)
                    entries.emplace_back(j, coeffs[j]);
            sparse.addRow(p.numVars + k, entries);
        }
        feedBlocks(p, std::tie(dense, sparse), [&](const Block&) {
            ASSERT_EQ(dense.check(), sparse.check());
            const FloatSimplex &fd = dense.floatSimplex, &fs = sparse.floatSimplex;
            EXPECT_EQ(fd.pivotCount, fs.pivotCount);
            EXPECT_EQ(fd.getBasis(), fs.getBasis());
            for (std::uint32_t b = fd.basic.first(); b != fd.numVars; b = fd.basic.next(b))
                for (std::uint32_t j = 0; j < fd.numVars; ++j)
                    ASSERT_TRUE(identical(fd.row(b).coeffs[j], fs.row(b).coeffs[j])) << b << j;
            EXPECT_EQ(dense.exactSimplex.pivotCount, sparse.exactSimplex.pivotCount);
            EXPECT_EQ(dense.factorizedSimplex.pivotUpdateCount,
                      sparse.factorizedSimplex.pivotUpdateCount);
        });
    }
}

TEST(HybridSolver, BoundsReachTheFloatEngineConverted) {
    enum Op { SetLower, SetUpper, AssertLower, AssertUpper };
    struct Case {
        const char* name;
        Op op;
        ExactBound bound;
        EpsValue<double> expectedFloat;
    };
    const Case cases[] = {
        {"1/3 upper: largest double not above",
         AssertUpper,
         exactBound(Rational(1, 3)),
         {towardZero(Rational(1, 3)), 0.0}},
        {"-1/3 upper, strict: smallest double not below",
         AssertUpper,
         exactBound(Rational(-1, 3), -1),
         {towardZero(Rational(-1, 3)), -1.0}},
        {"-1/3 lower",
         AssertLower,
         exactBound(Rational(-1, 3)),
         {towardZero(Rational(-1, 3)), 0.0}},
        {"strict 7 by setUpper", SetUpper, exactBound(7, -1), {7.0, -1.0}},
        {"1/3 eps by setLower",
         SetLower,
         exactBound(2, Rational(1, 3)),
         {2.0, towardZero(Rational(1, 3))}},
        {"absent upper by setUpper", SetUpper, absentWithValue(-5), {inf, 0.0}},
        {"absent lower by setLower", SetLower, absentWithValue(5), {-inf, 0.0}},
    };
    const std::vector<std::string> names{"a", "delta1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HybridSolver s(names, 1);
        s.addRow(1, exactRow(names, {1}));
        switch (c.op) {
        case SetLower:
            s.setLower(1, c.bound);
            break;
        case SetUpper:
            s.setUpper(1, c.bound);
            break;
        case AssertLower:
            s.assertLower(1, c.bound);
            break;
        case AssertUpper:
            s.assertUpper(1, c.bound);
            break;
        }
        const bool lowerSlot = c.op == SetLower || c.op == AssertLower;
        const EpsValue<double>& f = lowerSlot ? s.floatSimplex.lower[1] : s.floatSimplex.upper[1];
        const ExactBound& e = lowerSlot ? s.exactSimplex.lower[1] : s.exactSimplex.upper[1];
        EXPECT_EQ(f.real, c.expectedFloat.real);
        EXPECT_EQ(f.eps, c.expectedFloat.eps);
        EXPECT_EQ(e.infinite, c.bound.infinite);
        EXPECT_TRUE(e.value == c.bound.value);
    }
    EXPECT_LT(Rational(towardZero(Rational(1, 3))), Rational(1, 3));
    EXPECT_GT(Rational(std::nextafter(towardZero(Rational(1, 3)), 1.0)), Rational(1, 3));
    EXPECT_GT(Rational(towardZero(Rational(-1, 3))), Rational(-1, 3));
    EXPECT_LT(Rational(std::nextafter(towardZero(Rational(-1, 3)), -1.0)), Rational(-1, 3));
}

// An absent bound given to an assert changes nothing in either engine, on a basic and on a
// nonbasic variable, even on top of finite bounds and with a value part that would tighten.
TEST(HybridSolver, AssertingAnAbsentBoundHasNoEffect) {
    const std::vector<std::string> names{"a", "delta1"};
    HybridSolver s(names, 1);
    s.addRow(1, exactRow(names, {2}));
    s.assertLower(0, exactBound(1));
    s.assertUpper(1, exactBound(9, -1));
    const std::string before = text(s);
    s.assertUpper(0, absentWithValue(-5));
    s.assertLower(0, absentWithValue(5));
    s.assertUpper(1, absentWithValue(-5));
    s.assertLower(1, absentWithValue(5));
    EXPECT_EQ(text(s), before);
    EXPECT_EQ(s.floatSimplex.upper[0].real, inf);
    EXPECT_EQ(s.floatSimplex.lower[1].real, -inf);
}

// The exact engine sees 0 <= 10^-400 - epsilon and has nothing broken; the float engine,
// whose bound truncates to (0, -1), has delta1 broken and would pivot if it ran.
TEST(HybridSolver, EarlyExitRunsNothingButTheExactCheck) {
    const std::vector<std::string> names{"a", "delta1"};
    HybridSolver s(names, 1);
    s.addRow(1, exactRow(names, {1}));
    mpz_class tenTo400;
    mpz_ui_pow_ui(tenTo400.get_mpz_t(), 10, 400);
    s.assertUpper(1, exactBound(Rational(mpz_class(1), tenTo400), -1));
    ASSERT_TRUE(s.exactSimplex.broken.empty());
    ASSERT_TRUE(s.floatSimplex.broken.contains(1));

    EXPECT_TRUE(s.check());
    expectTimersZero(s);
    EXPECT_EQ(s.floatSimplex.pivotCount, 0u);
    EXPECT_EQ(s.floatSimplex.pivotUpdateCount, 0u);
    EXPECT_EQ(s.exactSimplex.pivotCount, 0u);
    EXPECT_TRUE(s.floatSimplex.broken.contains(1));
    EXPECT_TRUE(s.floatSimplex.basic.contains(1));
}

// names a, delta1, delta2; delta1 = -a <= 0 and delta2 = 2a < -2, worked by hand. The float
// check makes delta2 leave for a (a = delta2 / 2 = (-1, -1/2)), then finds delta1 = (1, 1/2)
// above 0 with delta2 stuck on its upper bound: a conflict. The exact engine installs that
// basis by one exchange, puts delta2 on its bound and finds the same conflict without a pivot
// of its own. A second check then takes the early exit: nothing is broken any more.
TEST(HybridSolver, FullCheckWorkedByHand) {
    const std::vector<std::string> names{"a", "delta1", "delta2"};
    HybridSolver s(names, 1);
    s.addRow(1, exactRow(names, {-1}));
    s.addRow(2, exactRow(names, {2}));
    s.assertUpper(1, exactBound(0));
    s.assertUpper(2, exactBound(-2, -1));
    EXPECT_FALSE(s.check());
    const std::string afterFirst =
        "FLOAT SIMPLEX:a = (+ (* 0.5 delta2))\n"
        "delta1 = (+ (* -0.5 delta2))\n"
        "delta2 is nonbasic\n"
        "-inf <= (a = (+ -1 (* -0.5 epsilon))) <= inf\n"
        "-inf <= (delta1 = (+ 1 (* 0.5 epsilon))) <= 0\n"
        "-inf <= (delta2 = (+ -2 (* -1 epsilon))) <= (+ -2 (* -1 epsilon))\n"
        "broken variables:\n"
        "is being relaxed: false\n"
        "is satisfied: false\n"
        "EXACT SIMPLEX:a = (+ (* 1/2 delta2)) [(+ (* -1/2 alpha1))]\n"
        "delta1 = (+ (* -1/2 delta2)) [(+ (* 1 alpha0)(* 1/2 alpha1))]\n"
        "delta2 is nonbasic\n"
        "-INF <= (a = (+ -1 (* -1/2 epsilon))) <= +INF\n"
        "-INF <= (delta1 = (+ 1 (* 1/2 epsilon))) <= 0\n"
        "-INF <= (delta2 = (+ -2 (* -1 epsilon))) <= (+ -2 (* -1 epsilon))\n"
        "broken variables:\n"
        "is being relaxed: false\n"
        "is satisfied: false\n";
    EXPECT_EQ(text(s), afterFirst);
    EXPECT_EQ(s.floatSimplex.pivotCount, 1u);
    EXPECT_EQ(s.floatSimplex.pivotUpdateCount, 1u);
    EXPECT_EQ(s.exactSimplex.pivotCount, 1u);
    EXPECT_EQ(s.exactSimplex.pivotUpdateCount, 0u);

    const double timeF = s.checkTimeF, timeT = s.transferTimeFtoQ, timeQ = s.checkTimeQ;
    EXPECT_FALSE(s.check());
    EXPECT_EQ(s.checkTimeF, timeF);
    EXPECT_EQ(s.transferTimeFtoQ, timeT);
    EXPECT_EQ(s.checkTimeQ, timeQ);
    EXPECT_EQ(text(s), afterFirst);
}

// Bounds on s = x that the conversion to doubles squeezes together: q1 = 1/3 + 10^-30 and 1/3
// become the same double d. Strict (q1, -1) above 1/3 is feasible exactly but (d, -1) lies
// below (d, 0) in doubles; q1 as lower with 1/3 as upper conflicts exactly but not in doubles.
TEST(HybridSolver, FullCheckAnswersWhatTheExactEngineSays) {
    mpz_class tenTo30;
    mpz_ui_pow_ui(tenTo30.get_mpz_t(), 10, 30);
    const Rational third(1, 3);
    const Rational q1 = third + Rational(mpz_class(1), tenTo30);
    ASSERT_EQ(towardZero(q1), towardZero(third));
    struct Case {
        const char* name;
        ExactBound lower, upper;
        bool exactAnswer;
    };
    const Case cases[] = {
        {"float conflict, exact feasible", exactBound(third), exactBound(q1, -1), true},
        {"float feasible, exact conflict", exactBound(q1), exactBound(third), false},
    };
    const std::vector<std::string> names{"x", "s"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HybridSolver h(names, 1);
        h.addRow(1, exactRow(names, {1}));
        h.assertLower(1, c.lower);
        h.assertUpper(1, c.upper);
        ASSERT_FALSE(h.exactSimplex.broken.empty());
        EXPECT_EQ(h.check(), c.exactAnswer);
        EXPECT_EQ(h.floatSimplex.check(), !c.exactAnswer);
        EXPECT_EQ(h.exactSimplex.satisfied, c.exactAnswer);
        if (c.exactAnswer) {
            EXPECT_TRUE(h.exactSimplex.values[1] == EpsValue<Rational>(third, 0));
        }
    }
}

// On the factorized side the float engine can take the exact engine's state after any
// check: the same basis, every row entry and value the exact one rounded toward zero (a
// nonbasic value on the float bound it stands on), its invariants kept; and the checks that
// follow, which start from there, answer as the tableau side does.
TEST(HybridSolver, FloatEngineTakesTheFactorizedState) {
    for (PivotRule rule : {PivotRule::Greedy, PivotRule::Steepest, PivotRule::Dual}) {
        SCOPED_TRACE(ruleName(rule));
        std::srand(3);
        const Problem p = generate(12, 24, 6, 10);
        HybridSolver tableau(p.names, p.numVars);
        HybridSolver factorized(p.names, p.numVars, CheckMode::Hybrid, ExactSide::Factorized);
        tableau.setRule(rule);
        factorized.setRule(rule);
        addConstraintRows(tableau, p);
        addConstraintRows(factorized, p);
        int blocks = 0;
        feedBlocks(p, std::tie(tableau, factorized), [&](const Block&) {
            ASSERT_EQ(factorized.check(), tableau.check()) << "block " << blocks;
            ++blocks;
            factorized.resyncFloat();
            const FloatSimplex& f = factorized.floatSimplex;
            const FactorizedSimplex& x = factorized.factorizedSimplex;
            for (std::uint32_t b = 0; b < f.numVars; ++b) {
                ASSERT_EQ(f.isBasic(b), x.isBasic(b)) << "v" << b;
                if (!f.isBasic(b)) {
                    EXPECT_FALSE(f.currentValue(b) < f.lowerBound(b)) << "v" << b;
                    EXPECT_FALSE(f.upperBound(b) < f.currentValue(b)) << "v" << b;
                    continue;
                }
                EXPECT_EQ(f.currentValue(b).real, towardZero(x.currentValue(b).real)) << "v" << b;
                for (std::uint32_t j = 0; j < f.numVars; ++j)
                    ASSERT_EQ(f.row(b).coeffs[j], towardZero(x.row(b).coeffs[j]))
                        << "row v" << b << " at v" << j;
            }
            EXPECT_TRUE(tableauInvariants(f));
        });
        EXPECT_EQ(blocks, 6);
    }
}

} // namespace
