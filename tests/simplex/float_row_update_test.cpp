// The float engine's rows, laid out by slot, when a row arrives after pivots: the new
// variable's column trades places with whatever column holds the last nonbasic slot, which
// after a pivot can be the column of a variable that has just left, non-zero in other rows.
// Checked against rows worked by hand and against the exact engine taking the same steps.
// And what the rows cost: one row of cells per added row, whoever holds it after pivots, and
// no coefficients in the engine's row cache but those of the rows read; and the sweep of a
// sparse entering row at its non-zero entries alone against the dense sweep, and pivots
// made without a region against those of a team.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "problem/problem.h"

#include "simplex/region_work.h"
#include "simplex/simplex.h"
#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"
#include "tests/support/tableau_invariants.h"

namespace {

// Whether d is finite and stands for q (a non-finite double has no rational to compare).
bool equals(double d, const Rational& q) { return std::isfinite(d) && Rational(d) == q; }

// Every basic row entry by entry, every value and the basis of f equal those of x, exactly
// (the data are small integers and halves, which doubles hold exactly).
::testing::AssertionResult sameAsExact(const FloatSimplex& f, const ExactSimplex& x) {
    if (f.getBasis() != x.getBasis())
        return ::testing::AssertionFailure() << "the bases differ";
    for (std::uint32_t b = 0; b < f.numVars; ++b) {
        const EpsValue<double>& got = f.currentValue(b);
        if (!equals(got.real, x.currentValue(b).real) || !equals(got.eps, x.currentValue(b).eps))
            return ::testing::AssertionFailure()
                   << "value of v" << b << ": " << got.real << " + " << got.eps << " eps against "
                   << x.currentValue(b).real << " + " << x.currentValue(b).eps << " eps";
        if (!f.isBasic(b))
            continue;
        for (std::uint32_t j = 0; j < f.numVars; ++j)
            if (!equals(f.row(b).coeffs[j], x.row(b).coeffs[j]))
                return ::testing::AssertionFailure()
                       << "row v" << b << " at v" << j << ": " << f.row(b).coeffs[j] << " against "
                       << x.row(b).coeffs[j];
    }
    return ::testing::AssertionSuccess();
}

// Rows for v6 and v5 first: each holds the last nonbasic slot as it comes, so neither trades.
//   v6 = v0 + 2 v1 + v4,  v5 = v0 - v1 + v2 + 2 v4.
// v4 now holds the last nonbasic slot, and the pivot (v6, v4) hands it to v6. Then
//   v4 = v6 - v0 - 2 v1,  v5 = -v0 - 5 v1 + v2 + 2 v6,
// and v3 = v0 + v1 - 2 v6 is added: its column, zero in every row, trades with v6's, which
// v4 and v5 mention.
TEST(FloatRowUpdate, RowAddedAfterPivotsTradesAColumnThatRowsMention) {
    const auto names = makeNames(7);
    FloatSimplex f(names);
    ExactSimplex x(names);
    const LinearExpr<Rational> early[] = {exactRow(names, {1, 2, 0, 0, 1}),
                                          exactRow(names, {1, -1, 1, 0, 2})};
    const LinearExpr<Rational> late = exactRow(names, {1, 1, 0, 0, 0, 0, -2});
    for (std::uint32_t k = 0; k < 2; ++k) {
        f.addRow(6 - k, KindOps<FloatKind>::row(early[k]));
        x.addRow(6 - k, early[k]);
    }
    f.pivot(6, 4);
    x.pivot(6, 4);
    f.addRow(3, KindOps<FloatKind>::row(late));
    x.addRow(3, late);

    const std::vector<std::pair<std::uint32_t, std::vector<Rational>>> byHand = {
        {3, {1, 1, 0, 0, 0, 0, -2}}, {4, {-1, -2, 0, 0, 0, 0, 1}}, {5, {-1, -5, 1, 0, 0, 0, 2}}};
    for (const auto& [b, coeffs] : byHand)
        for (std::uint32_t j = 0; j < 7; ++j)
            EXPECT_TRUE(equals(f.row(b).coeffs[j], coeffs[j]))
                << "row v" << b << " at v" << j << ": " << f.row(b).coeffs[j] << " against "
                << coeffs[j];
    ASSERT_TRUE(sameAsExact(f, x));

    // The late row in a pivot, then bounds one by one, each followed by a check. With
    //   v4 = -(v0 + 3 v1 + v3) / 2,  v5 = v2 - 4 v1 - v3,  v6 = (v0 + v1 - v3) / 2,
    // the last bound leaves v5 <= 0 against v5 >= 3.
    f.pivot(3, 6);
    x.pivot(3, 6);
    ASSERT_TRUE(sameAsExact(f, x));
    ASSERT_TRUE(tableauInvariants(f));
    struct Step {
        std::uint32_t var;
        bool lower;
        ExactBound bound;
        bool answer;
    };
    const Step steps[] = {{5, true, exactBound(3), true},
                          {4, false, exactBound(-1), true},
                          {2, false, exactBound(0), true},
                          {3, true, exactBound(0), true},
                          {1, true, exactBound(0), false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "bound on v" << s.var);
        if (s.lower) {
            f.assertLower(s.var, KindOps<FloatKind>::lower(s.bound));
            x.assertLower(s.var, s.bound);
        } else {
            f.assertUpper(s.var, KindOps<FloatKind>::upper(s.bound));
            x.assertUpper(s.var, s.bound);
        }
        EXPECT_EQ(x.check(), s.answer);
        EXPECT_EQ(f.check(), s.answer);
        EXPECT_EQ(f.pivotUpdateCount, x.pivotUpdateCount);
        ASSERT_TRUE(sameAsExact(f, x));
    }
    EXPECT_GT(x.pivotUpdateCount, 0u);
}

// Before any pivot a trade moves cells only where a row holds something at one of the two
// slots. v0 = v2 + v3 takes v3's slot, which its own row mentions; v1 = v2 then takes v2's,
// which v0's row mentions; v4 = 0 (no entry at all) and v5 = -0.0 v2 (a negative zero is kept
// bit for bit) trade slots no other row needs moved. Rows by the dense and the sparse addRow.
TEST(FloatRowUpdate, TradesBeforeAnyPivotMoveTheColumnsRowsMention) {
    const auto names = makeNames(6);
    const LinearExpr<Rational> rows[] = {exactRow(names, {0, 0, 1, 1}), exactRow(names, {0, 0, 1}),
                                         exactRow(names, {})};
    for (bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "sparse" : "dense");
        FloatSimplex f(names);
        ExactSimplex x(names);
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t i = k < 2 ? k : 4;
            if (sparse) {
                FloatRowUpdate::Entries entries;
                for (std::uint32_t j = 0; j < 6; ++j)
                    if (rows[k].coeffs[j] != 0)
                        entries.emplace_back(j, rows[k].coeffs[j].get_d());
                f.addRow(i, entries);
            } else {
                f.addRow(i, KindOps<FloatKind>::row(rows[k]));
            }
            x.addRow(i, rows[k]);
        }
        LinearExpr<double> negativeZero = KindOps<FloatKind>::row(exactRow(names, {}));
        negativeZero.coeffs[2] = -0.0;
        f.addRow(5, negativeZero);
        x.addRow(5, exactRow(names, {}));
        EXPECT_TRUE(sameAsExact(f, x));
        EXPECT_TRUE(std::signbit(f.row(5).coeffs[2]));
        EXPECT_EQ(f.row(0).coeffs[3], 1.0);
        EXPECT_EQ(f.row(0).coeffs[2], 1.0);
        EXPECT_EQ(f.row(1).coeffs[2], 1.0);
    }
}

// A generated problem checked block by block against the exact engine: after every check the
// float engine holds exactly one row of cells per constraint, each at a cache-line boundary
// and held by a basic variable, which its sweep order names, the rows it reads agree with the
// exact engine's, and the engine's row cache has coefficients only for the rows read so far.
TEST(FloatRowUpdate, HoldsOneRowPerAddedRowAndFillsTheCacheOnlyWhereRead) {
    std::srand(1);
    const Problem p = generate(5, 10, 3, 10);
    FloatSimplex f(p.names);
    ExactSimplex x(p.names, p.numVars);
    loadProblem(f, p);
    loadProblem(x, p);
    const std::uint32_t n = f.numVars;
    for (std::uint32_t i = 0; i < n; ++i)
        EXPECT_TRUE(f.rows[i].coeffs.empty()) << "v" << i << " before any read";
    std::uint32_t pivots = 0;
    std::vector<unsigned char> read(n, 0);
    feedBlocks(p, std::tie(f, x), [&](const Block& block) {
        SCOPED_TRACE(testing::Message() << "block " << block.index);
        EXPECT_EQ(f.check(), x.check());
        ASSERT_EQ(f.getBasis(), x.getBasis());
        pivots = f.pivotCount;
        const FloatRowUpdate& u = f.rowUpdate;
        ASSERT_EQ(u.rowCells.size(), p.constraints.size());
        std::uint32_t held = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (u.rowOf[i] == nullptr) {
                EXPECT_FALSE(f.isBasic(i)) << "basic v" << i << " without a row";
                continue;
            }
            ++held;
            EXPECT_TRUE(f.isBasic(i)) << "nonbasic v" << i << " holds a row";
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(u.rowOf[i]) % 64, 0u) << "v" << i;
        }
        EXPECT_EQ(held, p.constraints.size());
        // Pivots sweep the rows in their order in memory: slot s is the row of sweepOrder[s].
        ASSERT_EQ(u.sweepOrder.size(), u.rowCells.size());
        for (std::uint32_t s = 0; s < u.rowCells.size(); ++s)
            EXPECT_EQ(u.rowOf[u.sweepOrder[s]], u.rowCells[s]) << "row slot " << s;
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(f.rows[i].coeffs.empty(), !read[i]) << "v" << i;
        // Every third variable read: basic rows against the exact engine's, nonbasic as zeros.
        for (std::uint32_t i = block.index % 3; i < n; i += 3) {
            read[i] = 1;
            const std::vector<double>& got = f.row(i).coeffs;
            ASSERT_EQ(got.size(), n);
            EXPECT_EQ(f.row(i).names, &p.names);
            for (std::uint32_t j = 0; j < n; ++j) {
                const double want = f.isBasic(i) ? mpq_get_d(x.row(i).coeffs[j].get_mpq_t()) : 0.0;
                EXPECT_NEAR(got[j], want, 1e-9) << "row v" << i << " at v" << j;
            }
        }
    });
    EXPECT_GT(pivots, 0u);
    EXPECT_TRUE(tableauInvariants(f)); // reads every row
}

// Generated problems cut down to three coefficients in every `every` a constraint, so that
// entering rows are sparse, on two float engines under the steepest rule on three threads: one
// sweeping densely, one sweeping sparse entering rows at their non-zero entries. After every
// check, and after one more pivot by hand, they agree in every decision (answers, bases, pivot
// counts), in the weights bit for bit, and in every row and value up to the sign of a zero.
TEST(FloatRowUpdate, SparseSweepDecidesAsTheDenseSweep) {
    struct Case {
        std::uint32_t numVars, numConstraints, numBlocks, every;
    };
    const Case cases[] = {{60, 60, 6, 30}, {40, 80, 8, 15}};
    const ThreadCount threads(3);
    std::uint32_t answers[2] = {0, 0};
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.numVars << " x " << cs.numConstraints);
        std::srand(1);
        Problem p = generate(cs.numVars, cs.numConstraints, cs.numBlocks, 10);
        for (std::uint32_t k = 0; k < p.constraints.size(); ++k)
            for (std::uint32_t j = 0; j < p.numVars; ++j)
                if ((j + 7 * k) % cs.every >= 3)
                    p.constraints[k].expr.coeffs[j] = 0;
        FloatSimplex dense(p.names), sparse(p.names);
        dense.rowUpdate.denseSweep = true;
        for (FloatSimplex* e : {&dense, &sparse}) {
            e->ruleSettings.rule = PivotRule::Steepest;
            loadProblem(*e, p);
        }
        const std::uint32_t n = dense.numVars;
        feedBlocks(p, std::tie(dense, sparse), [&](const Block&) {
            for (int step = 0; step < 2; ++step) {
                SCOPED_TRACE(step == 0 ? "after the check" : "after a pivot by hand");
                if (step == 0) {
                    const bool answer = dense.check();
                    ASSERT_EQ(sparse.check(), answer);
                    ++answers[answer];
                } else {
                    // The smallest basic slack and the first nonbasic variable its row mentions.
                    std::uint32_t r = p.numVars, c = 0;
                    while (r < n && !dense.isBasic(r))
                        ++r;
                    ASSERT_LT(r, n);
                    while (c < n && !(dense.isNonbasic(c) && dense.mentions(r, c)))
                        ++c;
                    ASSERT_LT(c, n);
                    dense.pivot(r, c);
                    sparse.pivot(r, c);
                }
                ASSERT_EQ(sparse.getBasis(), dense.getBasis());
                ASSERT_EQ(sparse.pivotCount, dense.pivotCount);
                ASSERT_EQ(sparse.pivotUpdateCount, dense.pivotUpdateCount);
                ASSERT_EQ(sparse.rowUpdate.weighing, dense.rowUpdate.weighing);
                for (std::uint32_t b = 0; b < n; ++b) {
                    ASSERT_TRUE(sparse.values[b] == dense.values[b]) << "value of v" << b;
                    if (!dense.isBasic(b))
                        continue;
                    if (dense.rowUpdate.weighing) {
                        ASSERT_TRUE(
                            identical(sparse.rowUpdate.weight(b), dense.rowUpdate.weight(b)))
                            << "weight of v" << b;
                    }
                    for (std::uint32_t j = 0; j < n; ++j)
                        ASSERT_EQ(sparse.row(b).coeffs[j], dense.row(b).coeffs[j])
                            << "row v" << b << " at v" << j;
                }
            }
        });
        if (HasFatalFailure())
            return;
        EXPECT_GT(dense.pivotUpdateCount, 20u);
        EXPECT_EQ(dense.rowUpdate.sparseSweeps, 0u);
        EXPECT_GE(sparse.rowUpdate.sparseSweeps, 5u);
    }
    EXPECT_GT(answers[0], 0u);
    EXPECT_GT(answers[1], 0u);
}

// Pivots that run on the calling thread, without a region, decide and compute what pivots
// shared by a team of three do: the same answers, pivots, values and rows, bit for bit.
TEST(FloatRowUpdate, PivotsWithoutARegionComputeWhatTheTeamDoes) {
    const ThreadCount threads(3);
    std::srand(1);
    const Problem p = generate(30, 60, 6, 10);
    struct Run {
        std::vector<bool> answers;
        std::vector<std::vector<double>> rows;
        std::vector<EpsValue<double>> values;
        std::uint32_t pivots = 0;
    };
    Run runs[3];
    const std::uint64_t least[3] = {0, 2000, ~std::uint64_t(0)};
    for (int k = 0; k < 3; ++k) {
        setLeastRegionWork(least[k]);
        FloatSimplex e(p.names);
        e.ruleSettings.rule = PivotRule::Steepest;
        loadProblem(e, p);
        feedBlocks(p, std::tie(e), [&](const Block&) { runs[k].answers.push_back(e.check()); });
        for (std::uint32_t b = 0; b < e.numVars; ++b)
            runs[k].rows.push_back(e.row(b).coeffs);
        runs[k].values = e.values;
        runs[k].pivots = e.pivotCount;
    }
    setLeastRegionWork(0);
    EXPECT_GT(runs[0].pivots, 20u);
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(least[k]);
        EXPECT_EQ(runs[k].answers, runs[0].answers);
        EXPECT_EQ(runs[k].pivots, runs[0].pivots);
        for (std::size_t b = 0; b < runs[0].rows.size(); ++b) {
            EXPECT_TRUE(identical(runs[k].values[b].real, runs[0].values[b].real)) << b;
            for (std::size_t j = 0; j < runs[0].rows[b].size(); ++j)
                ASSERT_TRUE(identical(runs[k].rows[b][j], runs[0].rows[b][j])) << b << ", " << j;
        }
    }
}

} // namespace
