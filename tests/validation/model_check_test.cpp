// Model check: every "true" must come with a model. The solver is driven exactly as a
// benchmark run drives it (all rows first, then per block the upper bounds of its slack
// variables and one check). After every check that answers true, the exact engine's values
// of the problem variables are read as epsilon numbers and every constraint asserted so far
// is evaluated from the problem itself, never from the tableau:
//     sum_j coeffs[j] * values[j] <= (bound, 0), and < (bound, 0) for a strict constraint,
// in the order of epsilon numbers. The exact engine alone, from its own basis, runs beside
// the hybrid solver on the same problem: it must give the same answers, with models of its
// own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "hybrid/hybrid_solver.h"
#include "problem/problem.h"
#include "tests/support/block_feed.h"

namespace {

struct ParameterSet {
    const char* name;
    std::uint32_t runs, numVars, numConstraints, numBlocks;
    std::int32_t range;
};

// How a parameter set shows in test output: its name and the lrabench arguments.
void PrintTo(const ParameterSet& p, std::ostream* os) {
    *os << p.name << " (" << p.runs << ' ' << p.numVars << ' ' << p.numConstraints << ' '
        << p.numBlocks << ' ' << p.range << ')';
}

std::ostream& operator<<(std::ostream& os, const EpsValue<Rational>& v) {
    return os << '(' << v.real << ", " << v.eps << ')';
}

// The sum of expr over the problem variables at the engine's values.
EpsValue<Rational> evaluate(const LinearExpr<Rational>& expr, const ExactSimplex& engine,
                            std::uint32_t numVars) {
    EpsValue<Rational> sum;
    for (std::uint32_t j = 0; j < numVars; ++j)
        sum += expr.coeffs[j] * engine.currentValue(j);
    return sum;
}

// Constraints 0 .. asserted-1 at the engine's values: the first violated one, or "".
std::string firstViolation(const Problem& problem, std::size_t asserted,
                           const ExactSimplex& engine) {
    for (std::size_t k = 0; k < asserted; ++k) {
        const Constraint& c = problem.constraints[k];
        EpsValue<Rational> lhs = evaluate(c.expr, engine, problem.numVars);
        EpsValue<Rational> rhs(c.bound);
        bool met = c.strict ? lhs < rhs : lhs <= rhs;
        if (!met) {
            std::ostringstream os;
            os << "constraint " << k << " (" << (c.strict ? "<" : "<=") << ' ' << c.bound
               << ") evaluates to " << lhs;
            return os.str();
        }
    }
    return "";
}

class ModelCheck : public ::testing::TestWithParam<ParameterSet> {};

TEST_P(ModelCheck, EveryTrueHasAModelAndBothModesAgree) {
    const ParameterSet& p = GetParam();
    std::srand(1);
    std::uint32_t modelsChecked = 0;
    for (std::uint32_t run = 0; run < p.runs; ++run) {
        Problem problem = generate(p.numVars, p.numConstraints, p.numBlocks, p.range);
        HybridSolver hybrid(problem.names, problem.numVars);
        HybridSolver exactOnly(problem.names, problem.numVars, CheckMode::ExactOnly);
        addConstraintRows(hybrid, problem);
        addConstraintRows(exactOnly, problem);
        SCOPED_TRACE("run " + std::to_string(run + 1));
        feedBlocks(problem, std::tie(hybrid, exactOnly), [&](const Block& block) {
            bool answer = hybrid.check();
            bool exactAnswer = exactOnly.check();
            ASSERT_EQ(answer, exactAnswer) << "hybrid and exact-only answers differ";
            if (!answer)
                return;
            std::string hybridFault = firstViolation(problem, block.end, hybrid.exactSimplex);
            ASSERT_EQ(hybridFault, "") << "hybrid solver's model";
            std::string exactFault = firstViolation(problem, block.end, exactOnly.exactSimplex);
            ASSERT_EQ(exactFault, "") << "exact-only solver's model";
            ++modelsChecked;
        });
        if (HasFatalFailure())
            return;
    }
    RecordProperty("models_checked", static_cast<int>(modelsChecked));
}

const ParameterSet parameterSets[] = {
    {"range1", 30, 3, 6, 3, 1},
    {"range2", 40, 3, 8, 4, 2},
    {"noConstraints", 5, 4, 0, 1, 10},
    {"noVariables", 40, 0, 6, 3, 10},
    {"oneVariable", 40, 1, 6, 3, 5},
    {"blocksEqualConstraints", 40, 3, 6, 6, 5},
    {"oneBlock", 40, 4, 8, 1, 10},
    {"fewVariablesManyConstraints", 40, 2, 12, 6, 10},
    {"manyVariablesFewConstraints", 20, 12, 4, 2, 10},
    {"largestRange", 15, 6, 12, 3, 2147483647},
    {"medium10x20", 20, 10, 20, 4, 100},
    {"medium15x30", 10, 15, 30, 5, 100},
    {"medium20x40smallRange", 6, 20, 40, 5, 10},
    {"medium25x50", 4, 25, 50, 5, 100},
    {"medium30x30", 4, 30, 30, 6, 1000},
};

INSTANTIATE_TEST_SUITE_P(Validation, ModelCheck, ::testing::ValuesIn(parameterSets),
                         [](const ::testing::TestParamInfo<ParameterSet>& set) {
                             return std::string(set.param.name);
                         });

} // namespace
