// The float engine that factorizes its basis: its solves against the matrix multiplied out,
// through replacements and a singular basis; its rows against the exact factorized engine's
// on the same basis; and the hybrid solver's answers on it against lrabench's own engines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hybrid/hybrid_solver.h"
#include "simplex/float_basis_factor.h"
#include "simplex/float_factorized_simplex.h"
#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"

namespace {

using Column = FloatBasisFactor::Column;

// Columns of an m x m matrix: some unit columns (a slack's), the rest a few entries in
// [-5, 5] each, with a diagonal entry so that the matrix is nonsingular in practice.
std::vector<Column> randomBasis(std::uint32_t m, unsigned seed) {
    std::srand(seed);
    std::vector<Column> columns(m);
    for (std::uint32_t p = 0; p < m; ++p) {
        if (std::rand() % 3 == 0) {
            columns[p].emplace_back(p, -1.0);
            continue;
        }
        for (std::uint32_t i = 0; i < m; ++i)
            if (i == p || std::rand() % 6 == 0)
                columns[p].emplace_back(i, i == p ? 7.0 + std::rand() % 3
                                                  : double(std::rand() % 11 - 5));
    }
    return columns;
}

std::vector<double> times(const std::vector<Column>& b, const std::vector<double>& x) {
    std::vector<double> out(b.size(), 0.0);
    for (std::size_t p = 0; p < b.size(); ++p)
        for (const auto& [i, v] : b[p])
            out[i] += v * x[p];
    return out;
}

std::vector<double> timesTransposed(const std::vector<Column>& b, const std::vector<double>& y) {
    std::vector<double> out(b.size(), 0.0);
    for (std::size_t p = 0; p < b.size(); ++p)
        for (const auto& [i, v] : b[p])
            out[p] += v * y[i];
    return out;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// Both solves reproduce their right-hand sides through the matrix.
void expectSolves(const FloatBasisFactor& f, const std::vector<Column>& b) {
    const std::size_t m = b.size();
    std::vector<double> rhs(m);
    for (std::size_t i = 0; i < m; ++i)
        rhs[i] = double(int(i % 7) - 3);
    std::vector<double> x = rhs;
    f.solve(x);
    EXPECT_LT(largestDifference(times(b, x), rhs), 1e-7);
    std::vector<double> y = rhs;
    f.solveTranspose(y);
    EXPECT_LT(largestDifference(timesTransposed(b, y), rhs), 1e-7);
}

TEST(FloatBasisFactor, SolvesThroughTheSingletonsAndTheNucleus) {
    for (std::uint32_t m : {1u, 2u, 7u, 40u, 120u}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << m << " x " << m << ", seed " << seed);
            const std::vector<Column> b = randomBasis(m, seed);
            FloatBasisFactor f;
            ASSERT_TRUE(f.factor(m, b));
            expectSolves(f, b);
        }
    }
}

// A random column of a few entries in [-4, 4] replaces a random one of B, of f and of b alike;
// false when f refuses it (its pivot too small).
bool replaceRandomColumn(FloatBasisFactor& f, std::vector<Column>& b) {
    const std::uint32_t m = static_cast<std::uint32_t>(b.size());
    Column a;
    std::vector<double> d(m, 0.0);
    for (std::uint32_t i = 0; i < m; ++i)
        if (std::rand() % 4 == 0) {
            a.emplace_back(i, double(std::rand() % 9 - 4));
            d[i] = a.back().second;
        }
    f.solve(d);
    const std::uint32_t s = static_cast<std::uint32_t>(std::rand()) % m;
    if (!f.replace(s, d))
        return false;
    b[s] = a;
    return true;
}

// Each replacement in product form solves as the replaced matrix factorized afresh does.
TEST(FloatBasisFactor, ReplacementsSolveAsTheReplacedMatrix) {
    const std::uint32_t m = 30;
    std::vector<Column> b = randomBasis(m, 5);
    FloatBasisFactor f;
    ASSERT_TRUE(f.factor(m, b));
    std::srand(11);
    int made = 0;
    for (int k = 0; k < 40; ++k) {
        if (!replaceRandomColumn(f, b))
            continue;
        ++made;
        expectSolves(f, b);
    }
    EXPECT_GT(made, 20);
    EXPECT_EQ(f.updates(), static_cast<std::size_t>(made));
}

// Rows added with their basic slacks border the factorization, between replacements: each
// state solves as the whole matrix does.
TEST(FloatBasisFactor, BordersSolveAsTheBorderedMatrix) {
    std::uint32_t m = 20;
    std::vector<Column> b = randomBasis(m, 8);
    FloatBasisFactor f;
    ASSERT_TRUE(f.factor(m, b));
    std::srand(17);
    for (int k = 0; k < 24; ++k) {
        if (k % 3 == 0) {
            // Row m: a few entries at the columns there are, and the slack's -1.
            std::vector<std::pair<std::uint32_t, double>> row;
            for (std::uint32_t p = 0; p < m; ++p)
                if (std::rand() % 5 == 0) {
                    row.emplace_back(p, double(std::rand() % 9 - 4));
                    b[p].emplace_back(m, row.back().second);
                }
            f.border(row, -1.0);
            b.push_back(Column{{m, -1.0}});
            ++m;
        } else if (!replaceRandomColumn(f, b)) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "step " << k << ", size " << m);
        ASSERT_EQ(f.size(), m);
        expectSolves(f, b);
    }
}

// A repeated column is dependent: it and the row left without a pivot name the repair, and
// the unit column of that row in its place makes the basis nonsingular.
TEST(FloatBasisFactor, ASingularBasisNamesItsRepair) {
    const std::uint32_t m = 12;
    std::vector<Column> b = randomBasis(m, 2);
    b[1] = {{3, 2.0}, {5, 1.0}, {8, -1.0}};
    b[9] = {{3, 4.0}, {5, 2.0}, {8, -2.0}};
    FloatBasisFactor f;
    ASSERT_FALSE(f.factor(m, b));
    ASSERT_EQ(f.dependentPositions().size(), 1u);
    ASSERT_EQ(f.uncoveredRows().size(), 1u);
    const std::uint32_t p = f.dependentPositions()[0];
    EXPECT_TRUE(p == 1 || p == 9);
    b[p] = {{f.uncoveredRows()[0], -1.0}};
    ASSERT_TRUE(f.factor(m, b));
    expectSolves(f, b);
}

// An installed basis whose columns are dependent (s1 = 2 s0 over x0 and x1) is repaired: a
// column leaves for a slack, every basic value is its row at the nonbasic values, and the
// check that follows answers as the exact engine does.
TEST(FloatFactorized, ASingularBasisIsRepairedOnInstall) {
    const std::vector<std::string> names{"x0", "x1", "s0", "s1", "s2"};
    FloatFactorizedSimplex f(names);
    f.addRow(2, FloatFactorizedSimplex::Entries{{0, 1.0}, {1, 1.0}});
    f.addRow(3, FloatFactorizedSimplex::Entries{{0, 2.0}, {1, 2.0}});
    f.addRow(4, FloatFactorizedSimplex::Entries{{0, 1.0}, {1, -1.0}});
    f.assertLower(2, EpsValue<double>(1.0, 0.0));
    f.assertUpper(3, EpsValue<double>(5.0, 0.0));
    f.assertLower(4, EpsValue<double>(0.5, 0.0));
    f.setBasis({Basic, Basic, AtLower, AtZero, Basic});
    EXPECT_EQ(f.rowUpdate.repairs, 1u);
    std::uint32_t basics = 0;
    for (std::uint32_t b = 0; b < f.numVars; ++b) {
        if (!f.isBasic(b))
            continue;
        ++basics;
        double sum = 0;
        for (std::uint32_t j = 0; j < f.numVars; ++j)
            sum += f.row(b).coeffs[j] * f.currentValue(j).real;
        EXPECT_NEAR(f.currentValue(b).real, sum, 1e-12) << names[b];
    }
    EXPECT_EQ(basics, 3u);
    // 1 <= x0 + x1, 2 x0 + 2 x1 <= 5, x0 - x1 >= 1/2: x0 = 1, x1 = 0 holds.
    EXPECT_TRUE(f.check());
}

// Rows over problem variables, sparse: two to four entries in [-4, 4] each.
struct SparseProblem {
    std::vector<std::string> names;
    std::uint32_t vars;
    std::vector<ExactSimplex::Entries> rows;
};

SparseProblem sparseProblem(std::uint32_t vars, std::uint32_t rows, unsigned seed) {
    std::srand(seed);
    SparseProblem p{makeNames(vars + rows), vars, {}};
    for (std::uint32_t k = 0; k < rows; ++k) {
        ExactSimplex::Entries entries;
        for (std::uint32_t j = 0; j < vars; ++j)
            if (std::rand() % vars < 3 || (j + 1 == vars && entries.size() < 2)) {
                int c = std::rand() % 9 - 4;
                entries.emplace_back(j, Rational(c == 0 ? 1 : c));
            }
        p.rows.push_back(entries);
    }
    return p;
}

// After each check the float engine takes the exact engine's basis: every entry of its rows,
// and after a true check every value, is then the exact one within rounding. Each round
// relaxes every bound and asserts new ones.
TEST(FloatFactorized, RowsAreTheExactRowsOnTheSameBasis) {
    const SparseProblem p = sparseProblem(20, 30, 4);
    HybridSolver h(p.names, p.vars, CheckMode::Hybrid, ExactSide::Factorized,
                   FloatSide::Factorized);
    h.setRule(PivotRule::Steepest);
    for (std::uint32_t k = 0; k < p.rows.size(); ++k)
        h.addRow(p.vars + k, p.rows[k]);
    std::srand(9);
    int sats = 0;
    for (int round = 0; round < 6; ++round) {
        for (std::uint32_t k = 0; k < p.rows.size(); ++k) {
            const int low = std::rand() % 9 - 6;
            h.setLower(p.vars + k, absentBound);
            h.setUpper(p.vars + k, absentBound);
            h.assertLower(p.vars + k, exactBound(low));
            h.assertUpper(p.vars + k, exactBound(low + 3 + std::rand() % 6));
        }
        const bool sat = h.check();
        sats += sat;
        h.resyncFloat();
        const FloatFactorizedSimplex& f = h.floatFactorized;
        const FactorizedSimplex& x = h.factorizedSimplex;
        for (std::uint32_t b = 0; b < f.numVars; ++b) {
            ASSERT_EQ(f.isBasic(b), x.isBasic(b)) << "v" << b;
            if (sat) {
                EXPECT_NEAR(f.currentValue(b).real, x.currentValue(b).real.get_d(), 1e-9)
                    << "v" << b;
            }
            if (!f.isBasic(b))
                continue;
            for (std::uint32_t j = 0; j < f.numVars; ++j)
                ASSERT_NEAR(f.row(b).coeffs[j], x.row(b).coeffs[j].get_d(), 1e-9)
                    << "row v" << b << " at v" << j;
        }
    }
    EXPECT_GT(sats, 0);
}

// The answers of every block, each certified by the exact engine, are those of lrabench's
// own engines (the tableau sides under Bland's rule).
TEST(FloatFactorized, AnswersAsLrabenchsEngines) {
    struct Shape {
        std::uint32_t vars, constraints, blocks;
        std::int32_t range;
    };
    for (const Shape& shape : {Shape{6, 12, 6, 10}, Shape{15, 30, 5, 100}, Shape{30, 60, 3, 5}}) {
        for (PivotRule rule : {PivotRule::Greedy, PivotRule::Steepest, PivotRule::Dual}) {
            SCOPED_TRACE(testing::Message()
                         << shape.vars << " x " << shape.constraints << ", " << ruleName(rule));
            std::srand(shape.vars + shape.blocks);
            const Problem p = generate(shape.vars, shape.constraints, shape.blocks, shape.range);
            HybridSolver own(p.names, p.numVars);
            HybridSolver factorized(p.names, p.numVars, CheckMode::Hybrid, ExactSide::Factorized,
                                    FloatSide::Factorized);
            factorized.setRule(rule);
            addConstraintRows(own, p);
            addConstraintRows(factorized, p);
            int blocks = 0;
            feedBlocks(p, std::tie(own, factorized), [&](const Block&) {
                ASSERT_EQ(factorized.check(), own.check()) << "block " << blocks;
                ++blocks;
            });
            EXPECT_EQ(blocks, static_cast<int>(shape.blocks));
            EXPECT_GT(factorized.floatFactorized.pivotCount, 0u);
        }
    }
}

} // namespace
