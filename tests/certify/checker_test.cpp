// The checker against planted faults: certificates that are right, and the same
// certificates with one thing wrong, on small problems whose answers are worked by hand.
#include "certify/checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixed_problem.h"

namespace {

// a + b <= 1, -a <= 0, -b < -1, a - b <= 5. The first three say a + b <= 1, a >= 0 and
// b > 1: 1*(a + b) + 1*(-a) + 1*(-b) = 0 < 1 + 0 - 1 = 0, a conflict through strictness
// alone. The first two alone hold at a = 0, b = 1.
const std::vector<ConstraintRow> strictConflict = {
    {{1, 1}, false, 1}, {{-1, 0}, false, 0}, {{0, -1}, true, -1}, {{1, -1}, false, 5}};

// The same with -b <= -1: 0 <= 0 is no contradiction.
const std::vector<ConstraintRow> nonStrict = {
    {{1, 1}, false, 1}, {{-1, 0}, false, 0}, {{0, -1}, false, -1}, {{1, -1}, false, 5}};

// a <= 0 and -a <= -1: 0 <= -1 from non-strict constraints.
const std::vector<ConstraintRow> negativeSum = {{{1, 0}, false, 0}, {{-1, 0}, false, -1}};

// a + b <= 2, -a <= 0, -b < -1: the sum 0 < 1 is no contradiction.
const std::vector<ConstraintRow> positiveSum = {
    {{1, 1}, false, 2}, {{-1, 0}, false, 0}, {{0, -1}, true, -1}};

// a / 2 + b <= 1, -a / 3 <= 0, -b <= -2: coefficients that are not integers. The three
// conflict with multipliers 1, 3/2, 1: a / 2 - a / 2 + b - b = 0 and 1 + 0 - 2 = -1.
const std::vector<ConstraintRow> halves = {
    {{Rational(1, 2), 1}, false, 1}, {{Rational(-1, 3), 0}, false, 0}, {{0, -1}, false, -2}};

struct FarkasCase {
    const char* name;
    const std::vector<ConstraintRow>* constraints;
    std::uint32_t asserted;
    FarkasCertificate farkas;
    const char* fault; // part of the reason; "" when the certificate holds
};

const FarkasCase farkasCases[] = {
    {"the hand-worked certificate", &strictConflict, 3, {{0, 1}, {1, 1}, {2, 1}}, ""},
    {"scaled by 3/2",
     &strictConflict,
     4,
     {{0, Rational(3, 2)}, {1, Rational(3, 2)}, {2, Rational(3, 2)}},
     ""},
    {"non-strict, bounds below 0", &negativeSum, 2, {{0, 1}, {1, 1}}, ""},
    {"wrong multiplier", &strictConflict, 3, {{0, 1}, {1, 2}, {2, 1}}, "leaves -1 at a"},
    {"dropped constraint", &strictConflict, 3, {{0, 1}, {2, 1}}, "leaves 1 at a"},
    {"strictness ignored",
     &nonStrict,
     3,
     {{0, 1}, {1, 1}, {2, 1}},
     "the bounds sum to 0 and no constraint used is strict"},
    {"bounds sum above 0",
     &positiveSum,
     3,
     {{0, 1}, {1, 1}, {2, 1}},
     "the bounds sum to 1, not below 0"},
    {"zero multiplier",
     &strictConflict,
     3,
     {{0, 1}, {1, 0}, {2, 1}},
     "multiplier of delta2 is 0, not positive"},
    {"negative multiplier",
     &strictConflict,
     3,
     {{0, 1}, {1, 1}, {2, -1}},
     "multiplier of delta3 is -1"},
    {"constraint not asserted yet",
     &strictConflict,
     2,
     {{0, 1}, {1, 1}, {2, 1}},
     "constraint 3 is not asserted (2 are)"},
    {"a constraint twice",
     &strictConflict,
     3,
     {{0, 1}, {1, 1}, {1, 1}, {2, 1}},
     "delta2 is out of ascending order"},
    {"descending order",
     &strictConflict,
     3,
     {{2, 1}, {1, 1}, {0, 1}},
     "delta2 is out of ascending order"},
    {"no constraint at all", &strictConflict, 3, {}, "no constraint used"},
    {"fractional coefficients", &halves, 3, {{0, 1}, {1, Rational(3, 2)}, {2, 1}}, ""},
    {"fractional coefficients, wrong multiplier",
     &halves,
     3,
     {{0, 1}, {1, 1}, {2, 1}},
     "leaves 1/6 at a"},
};

struct ModelCase {
    const char* name;
    const std::vector<ConstraintRow>* constraints;
    std::uint32_t asserted;
    Model model;
    const char* fault;
};

const ModelCase modelCases[] = {
    {"a vertex of the first two", &strictConflict, 2, {0, 1}, ""},
    {"value nudged",
     &strictConflict,
     2,
     {0, Rational(1000001, 1000000)},
     "delta1 is 1000001/1000000, not <= 1"},
    {"strictness ignored", &strictConflict, 3, {0, 1}, "delta3 is -1, not < -1"},
    {"met non-strictly", &nonStrict, 3, {0, 1}, ""},
    {"fractional coefficients, met", &halves, 2, {1, Rational(1, 2)}, ""},
    {"fractional coefficients, nudged", &halves, 2, {1, Rational(3, 4)}, "delta1 is 5/4, not <= 1"},
    {"constraints not yet asserted are not read", &strictConflict, 2, {1, 0}, ""},
    {"a value missing", &strictConflict, 2, {0}, "gives 1 values for 2 variables"},
};

// The reason must be "" or contain the planted fault.
void expectVerdict(const std::string& reason, const char* fault) {
    if (*fault == '\0')
        EXPECT_EQ(reason, "");
    else
        EXPECT_NE(reason.find(fault), std::string::npos) << "reason: " << reason;
}

// The problem's constraints by their non-zero entries, as lrabench-solve hands them over.
SparseProblem sparse(const Problem& p) {
    SparseProblem out{p.names, p.numVars, {}};
    for (const Constraint& c : p.constraints) {
        SparseConstraint row{{}, c.strict, c.bound};
        for (std::uint32_t i = 0; i < c.expr.coeffs.size(); ++i)
            if (sgn(c.expr.coeffs[i]) != 0)
                row.entries.emplace_back(i, c.expr.coeffs[i]);
        out.constraints.push_back(std::move(row));
    }
    return out;
}

// Every case of a table on its own problem: the check's reason must be "" or name the fault,
// and the same reason whether the problem is dense or by its entries.
template <class Case, std::size_t N, class Check>
void expectVerdicts(const Case (&cases)[N], Check check) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem p = blankProblem(2, static_cast<std::uint32_t>(c.constraints->size()));
        setConstraints(p, *c.constraints);
        const std::string reason = check(p, c);
        expectVerdict(reason, c.fault);
        EXPECT_EQ(check(sparse(p), c), reason);
    }
}

TEST(CheckFarkas, PlantedFaultsAreCaught) {
    expectVerdicts(farkasCases, [](const auto& p, const FarkasCase& c) {
        return checkFarkas(p, c.asserted, c.farkas);
    });
}

TEST(CheckModel, PlantedFaultsAreCaught) {
    expectVerdicts(modelCases, [](const auto& p, const ModelCase& c) {
        return checkModel(p, c.asserted, c.model);
    });
}

// Without variables every expression is 0: 0 < 0 is refuted by its constraint alone, and the
// empty model meets 0 <= 0.
TEST(Checker, ConstantConstraints) {
    Problem p = blankProblem(0, 2);
    setConstraints(p, {{{}, false, 0}, {{}, true, 0}});
    EXPECT_EQ(checkModel(p, 1, Model{}), "");
    EXPECT_EQ(checkModel(p, 2, Model{}), "delta2 is 0, not < 0");
    EXPECT_EQ(checkFarkas(p, 2, {{1, 1}}), "");
    EXPECT_EQ(checkFarkas(p, 2, {{0, 1}}), "the bounds sum to 0 and no constraint used is strict");
}

} // namespace
