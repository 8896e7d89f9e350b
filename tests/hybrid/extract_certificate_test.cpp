// Certificates read off the exact engine: the epsilon rule on values given by hand, and the
// model and Farkas multipliers of small problems solved by the hybrid solver, each worked by
// hand and passed through the checker.
#include "hybrid/extract_certificate.h"

#include <gtest/gtest.h>

#include <vector>

#include "certify/checker.h"
#include "hybrid/hybrid_solver.h"
#include "tests/support/block_feed.h"
#include "tests/support/fixed_problem.h"

namespace {

// Solves constraints 0 .. asserted-1 of p in one check, as a benchmark run does.
bool solve(HybridSolver& solver, const Problem& p, std::uint32_t asserted) {
    addConstraintRows(solver, p);
    assertConstraints(p, 0, asserted, std::tie(solver));
    return solver.check();
}

Rational half(unsigned long k) {
    Rational e = 1;
    mpz_mul_2exp(e.get_den_mpz_t(), e.get_den_mpz_t(), k);
    return e;
}

mpz_class pow3(unsigned long k) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 3, k);
    return p;
}

struct EpsilonCase {
    const char* name;
    std::vector<ConstraintRow> constraints; // over the one variable a
    std::uint32_t asserted;
    EpsValue<Rational> a;
    Rational epsilon;
};

const EpsilonCase epsilonCases[] = {
    {"eps part below 0: any epsilon", {{{1}, true, 1}}, 1, {1, -1}, 1},
    {"far from the bound", {{{1}, false, 100}}, 1, {0, 1}, 1},
    {"3a <= 1: e <= 1/3", {{{3}, false, 1}}, 1, {0, 1}, Rational(1, 4)},
    {"4a <= 1: e = 1/4 itself", {{{4}, false, 1}}, 1, {0, 1}, Rational(1, 4)},
    {"4a < 1: strictly below 1/4", {{{4}, true, 1}}, 1, {0, 1}, Rational(1, 8)},
    {"2a <= 1 then 8a < 3: the second is tighter",
     {{{2}, false, 1}, {{8}, true, 3}},
     2,
     {0, 1},
     Rational(1, 4)},
    {"a < 1 with a = 1/2 + eps",
     {{{1}, true, 1}, {{1}, false, 2}},
     2,
     {Rational(1, 2), 1},
     Rational(1, 4)},
    {"constraints not asserted are not read", {{{1}, false, 5}, {{1}, false, 0}}, 1, {0, 1}, 1},
    // Gaps far below 1: 2^79 < 3^50 < 2^80, and a bound that is a power of two itself.
    {"a <= 3^-50: e = 2^-80", {{{1}, false, Rational(1, pow3(50))}}, 1, {0, 1}, half(80)},
    {"a <= 2^-1000: e = 2^-1000", {{{1}, false, half(1000)}}, 1, {0, 1}, half(1000)},
    {"a < 2^-1000: e = 2^-1001", {{{1}, true, half(1000)}}, 1, {0, 1}, half(1001)},
    {"a looser bound after a tight one keeps e",
     {{{1}, false, half(10)}, {{1}, false, half(3)}},
     2,
     {0, 1},
     half(10)},
};

TEST(ChooseEpsilon, LargestPowerOfOneHalfThatWorks) {
    for (const EpsilonCase& c : epsilonCases) {
        SCOPED_TRACE(c.name);
        Problem p = blankProblem(1, static_cast<std::uint32_t>(c.constraints.size()));
        setConstraints(p, c.constraints);
        std::vector<EpsValue<Rational>> lhs;
        for (const ConstraintRow& row : c.constraints)
            lhs.push_back(row.coeffs[0] * c.a);
        EXPECT_EQ(chooseEpsilon(p, c.asserted, lhs), c.epsilon);
    }
}

// a + b <= 1, -a <= 0, -b < -1: the only multipliers are 1, 1, 1 (up to scale), and the
// conflict row's own constraint has 1: 0 < 1 + 0 - 1 = 0 needs the strictness of -b < -1.
TEST(ExtractFarkas, ConflictThroughStrictnessAlone) {
    Problem p = blankProblem(2, 3);
    setConstraints(p, {{{1, 1}, false, 1}, {{-1, 0}, false, 0}, {{0, -1}, true, -1}});
    HybridSolver solver(p.names, p.numVars);
    ASSERT_FALSE(solve(solver, p, 3));
    FarkasCertificate farkas = extractFarkas(solver.exactSimplex, p.numVars);
    ASSERT_EQ(farkas.size(), 3u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(farkas[k].constraint, k);
        EXPECT_EQ(farkas[k].multiplier, 1);
    }
    EXPECT_EQ(checkFarkas(p, 3, farkas), "");
}

// 2a + b <= 2, -a <= 0, -b <= -3: a >= 0 and b >= 3 give 2a + b >= 3 > 2. By hand,
// 1 * (2a + b) + 2 * (-a) + 1 * (-b) = 0 and 1 * 2 + 2 * 0 + 1 * (-3) = -1 < 0; the engine's
// multipliers are these up to a positive scale.
TEST(ExtractFarkas, ProportionalToTheHandWorkedMultipliers) {
    Problem p = blankProblem(2, 3);
    setConstraints(p, {{{2, 1}, false, 2}, {{-1, 0}, false, 0}, {{0, -1}, false, -3}});
    HybridSolver solver(p.names, p.numVars);
    ASSERT_FALSE(solve(solver, p, 3));
    FarkasCertificate farkas = extractFarkas(solver.exactSimplex, p.numVars);
    ASSERT_EQ(farkas.size(), 3u);
    Rational scale = farkas[0].multiplier;
    EXPECT_GT(scale, 0);
    EXPECT_EQ(farkas[1].multiplier, 2 * scale);
    EXPECT_EQ(farkas[2].multiplier, scale);
    EXPECT_EQ(checkFarkas(p, 3, farkas), "");
}

TEST(ExtractModel, TheVertexOfTheNonStrictProblem) {
    Problem p = blankProblem(2, 3);
    setConstraints(p, {{{1, 1}, false, 1}, {{-1, 0}, false, 0}, {{0, -1}, false, -1}});
    HybridSolver solver(p.names, p.numVars);
    ASSERT_TRUE(solve(solver, p, 3));
    Model model = extractModel(solver.exactSimplex, p, 3);
    EXPECT_EQ(model, (Model{0, 1}));
    EXPECT_EQ(checkModel(p, 3, model), "");
}

// -a < 0 and 2a < 1: Bland's rule moves a to eps (delta1 = -a onto its bound (0, -1)), and
// 2 * eps < 1 needs eps < 1/2: a = 1/4.
TEST(ExtractModel, EpsilonBecomesAPowerOfOneHalf) {
    Problem p = blankProblem(1, 2);
    setConstraints(p, {{{-1}, true, 0}, {{2}, true, 1}});
    HybridSolver solver(p.names, p.numVars);
    ASSERT_TRUE(solve(solver, p, 2));
    EXPECT_EQ(solver.exactSimplex.currentValue(0), EpsValue<Rational>(0, 1));
    Model model = extractModel(solver.exactSimplex, p, 2);
    EXPECT_EQ(model, (Model{Rational(1, 4)}));
    EXPECT_EQ(checkModel(p, 2, model), "");
}

// A problem without constraints: every value stays 0; without variables the model is empty.
TEST(ExtractModel, NoConstraints) {
    Problem p = blankProblem(3, 0);
    HybridSolver solver(p.names, p.numVars);
    ASSERT_TRUE(solve(solver, p, 0));
    EXPECT_EQ(extractModel(solver.exactSimplex, p, 0), (Model{0, 0, 0}));
    Problem none = blankProblem(0, 0);
    HybridSolver empty(none.names, none.numVars);
    ASSERT_TRUE(solve(empty, none, 0));
    EXPECT_EQ(extractModel(empty.exactSimplex, none, 0), Model{});
}

// range 1: every row is 0, so the first strict constraint, 0 < 0, is the whole conflict.
TEST(ExtractFarkas, ZeroRowsGiveTheFirstStrictConstraint) {
    Problem p = blankProblem(2, 4);
    setConstraints(p, {{{}, false, 0}, {{}, false, 0}, {{}, true, 0}, {{}, true, 0}});
    HybridSolver solver(p.names, p.numVars);
    ASSERT_FALSE(solve(solver, p, 4));
    FarkasCertificate farkas = extractFarkas(solver.exactSimplex, p.numVars);
    ASSERT_EQ(farkas.size(), 1u);
    EXPECT_EQ(farkas[0].constraint, 2u);
    EXPECT_EQ(farkas[0].multiplier, 1);
    EXPECT_EQ(checkFarkas(p, 4, farkas), "");
}

} // namespace
