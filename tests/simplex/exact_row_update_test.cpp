// The exact engine on residues against the same engine held to the textbook update on
// rationals (a row update that has given up on residues), on generated problems fed block by
// block: every decision (answers, pivot counts, bases, broken sets) and every rational read
// back (rows, multipliers, values) must be the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "problem/problem.h"
#include "simplex/simplex.h"
#include "tests/support/block_feed.h"
#include "tests/support/engine_kit.h"
#include "tests/support/engine_state.h"
#include "tests/support/tableau_invariants.h"

namespace {

struct Case {
    const char* name;
    std::uint32_t numVars, numConstraints, numBlocks;
    std::int32_t range;
    int runs;
};

// Range 3 and 5 make exact zeros common (setBasis meets zero first candidates and exchanges it
// cannot make); 2147483647 gives the largest entries; one constraint per block gives many
// small checks.
const Case cases[] = {
    {"degenerate", 5, 10, 3, 3, 8},
    {"zeros", 6, 12, 4, 5, 8},
    {"largestRange", 6, 12, 3, 2147483647, 4},
    {"blockPerConstraint", 6, 12, 12, 100, 4},
    {"square", 8, 8, 2, 100, 4},
    {"wide", 10, 5, 2, 100, 4},
};

// The textbook engine: told its rows may not be integral, it never leaves the rationals.
void holdToTextbook(ExactSimplex& e) { e.rowUpdate.residuesApply = false; }

// Runs the hybrid sequence (float check, basis into the exact engines, exact checks) or the
// exact checks alone, and compares the engines after every step. `lazy` is compared only at
// the end, so its rows stay in residues throughout, as in the benchmark; with no primes to
// spare, it sums most basic values from lifted integers rather than in residues.
// Returns how often the residue engines loaded their tableau more than once.
std::uint32_t compareOnCase(const Case& c, bool hybrid, std::uint32_t primeLimit) {
    std::srand(1);
    std::uint32_t reloads = 0;
    for (int run = 0; run < c.runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        const Problem p = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
        const std::vector<LinearExpr<Rational>> rows = constraintRows(p);
        FloatSimplex f(p.names);
        ExactSimplex textbook(p.names, p.numVars), residues(p.names, p.numVars),
            lazy(p.names, p.numVars);
        holdToTextbook(textbook);
        residues.rowUpdate.primeLimit = lazy.rowUpdate.primeLimit = primeLimit;
        lazy.rowUpdate.valueHeadroom = 0;
        loadProblem(f, p);
        for (ExactSimplex* e : {&textbook, &residues, &lazy})
            loadProblem(*e, p);
        feedBlocks(p, std::tie(f, textbook, residues, lazy), [&](const Block&) {
            if (hybrid && !textbook.brokenEmpty()) {
                f.check();
                const std::vector<BasisStatus> basis = f.getBasis();
                for (ExactSimplex* e : {&textbook, &residues, &lazy})
                    e->setBasis(basis);
                EXPECT_TRUE(sameState(engineState(residues), engineState(textbook)));
            }
            const bool answer = textbook.check();
            EXPECT_EQ(residues.check(), answer);
            EXPECT_EQ(lazy.check(), answer);
            EXPECT_TRUE(sameState(engineState(residues), engineState(textbook)));
            EXPECT_TRUE(tableauInvariants(residues));
            EXPECT_TRUE(alphaInvariant(residues, rows, p.numVars));
        });
        EXPECT_TRUE(residues.rowUpdate.active);
        EXPECT_TRUE(sameState(engineState(lazy), engineState(textbook)));
        reloads += residues.rowUpdate.loads - 1 + lazy.rowUpdate.loads - 1;
    }
    return reloads;
}

} // namespace

TEST(ExactRowUpdate, ResiduesGiveTheTextbookRationalsInTheHybridSequence) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compareOnCase(c, true, 1u << 31);
    }
}

TEST(ExactRowUpdate, ResiduesGiveTheTextbookRationalsInExactChecksAlone) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compareOnCase(c, false, 1u << 31);
    }
}

// Primes below 256 divide pivot elements often: the tableau is reloaded with other primes,
// and nothing read back changes.
TEST(ExactRowUpdate, PrimesThatDividePivotElementsAreReplaced) {
    std::uint32_t reloads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reloads += compareOnCase(c, true, 256) + compareOnCase(c, false, 256);
    }
    EXPECT_GT(reloads, 10u);
}

// Rows over slack variables that have no row of their own: the multipliers can no longer be
// read off the rows, and ride along in residues.
TEST(ExactRowUpdate, MultipliersOutsideSlackFormRideInResidues) {
    const auto names = makeNames(7);
    // s4 = x0 + 2 x1 - x2 + 3 s6,  s5 = -x0 + x1 + 2 x2 - s6; s6 has no row
    const std::vector<LinearExpr<Rational>> rows = {exactRow(names, {1, 2, -1, 0, 0, 0, 3}),
                                                    exactRow(names, {-1, 1, 2, 0, 0, 0, -1})};
    ExactSimplex textbook(names, 4), residues(names, 4);
    holdToTextbook(textbook);
    for (ExactSimplex* e : {&textbook, &residues}) {
        e->addRow(4, rows[0]);
        e->addRow(5, rows[1]);
        e->pivot(4, 1);
        e->pivot(5, 6);
        e->pivot(1, 2);
    }
    EXPECT_FALSE(residues.rowUpdate.slackForm);
    EXPECT_TRUE(residues.rowUpdate.active);
    EXPECT_EQ(residues.rowUpdate.tableau.alphaCount, 3u);
    EXPECT_TRUE(sameState(engineState(residues), engineState(textbook)));
}

// A row added after pivots brings the rows back to rationals; the next pivot reloads them
// with a bound that counts the new row.
TEST(ExactRowUpdate, RowAddedAfterPivotsSettlesAndReloads) {
    const auto names = makeNames(6);
    ExactSimplex textbook(names, 3), residues(names, 3);
    holdToTextbook(textbook);
    for (ExactSimplex* e : {&textbook, &residues}) {
        e->addRow(3, exactRow(names, {3, -2, 5}));
        e->addRow(4, exactRow(names, {1, 4, -1}));
        e->pivot(3, 0);
        e->pivot(4, 2);
    }
    EXPECT_TRUE(residues.rowUpdate.active);
    // s5 over the nonbasic variables now: x1, s3, s4
    const LinearExpr<Rational> late = exactRow(names, {0, 7, 0, -3, 2});
    textbook.addRow(5, late);
    residues.addRow(5, late);
    EXPECT_FALSE(residues.rowUpdate.active);
    EXPECT_TRUE(sameState(engineState(residues), engineState(textbook)));
    for (ExactSimplex* e : {&textbook, &residues})
        e->pivot(5, 1);
    EXPECT_TRUE(residues.rowUpdate.active);
    EXPECT_TRUE(sameState(engineState(residues), engineState(textbook)));
}

// A late row of the largest coefficients over small early ones: the bound of the reload must
// count it. The early rows alone give H = floor(sqrt(26 * 20 * 10)) = 72, which one prime
// below 256 covers; the late row's entries, near 2^31, would wrap modulo that prime. With
// no headroom and primes that small nothing else hides an undercount.
TEST(ExactRowUpdate, LateRowOfLargeCoefficientsWidensTheBound) {
    const auto names = makeNames(6);
    ExactSimplex textbook(names, 3), residues(names, 3);
    holdToTextbook(textbook);
    residues.rowUpdate.valueHeadroom = 0;
    residues.rowUpdate.primeLimit = 256;
    // s3 = 3 x0 - 2 x1 + 5 x2, s4 = x0 + 4 x1 - x2; then s5 over x1, s3, s4
    const LinearExpr<Rational> late = exactRow(names, {0, 2147483647, 0, -2147483646, 2147483645});
    for (ExactSimplex* e : {&textbook, &residues}) {
        e->addRow(3, exactRow(names, {3, -2, 5}));
        e->addRow(4, exactRow(names, {1, 4, -1}));
        e->pivot(3, 0);
        e->pivot(4, 2);
        e->addRow(5, late);
        e->pivot(5, 1);
        e->pivot(0, 3);
    }
    EXPECT_TRUE(residues.rowUpdate.active);
    EXPECT_EQ(residues.rowUpdate.loads, 2u);
    EXPECT_TRUE(sameState(engineState(residues), engineState(textbook)));
}

// s2 = 2 x0 - x1 and s3 = x0 + 2 x1 have orthogonal columns, so Hadamard's bound is met:
// H = sqrt(5 * 5) = 5 = |det|. Once s2 leaves for x0 (delta = -2), s3 = s2 / 2 + 5 x1 / 2,
// and with x1 = 10 the sum for s3's value is R * V = 5 * 10, exactly H times the sum of the
// |V|. The one prime below 98, 97, covers 2H + 1 = 11 but not 2 * 50 + 1, so the sum must be
// taken in integers; an H one short (4) would pass 97 > 2 * 4 * 10 + 1 and let 50 wrap to -47.
TEST(ExactRowUpdate, ValueSumAtTheFullBoundIsNotTakenInResidues) {
    const auto names = makeNames(4);
    ExactSimplex e(names, 2);
    e.rowUpdate.valueHeadroom = 0;
    e.rowUpdate.primeLimit = 98;
    e.addRow(2, exactRow(names, {2, -1}));
    e.addRow(3, exactRow(names, {1, 2}));
    e.setLower(1, exactBound(10));
    e.setLower(2, exactBound(0));
    e.setBasis({Basic, AtLower, AtLower, Basic});
    ASSERT_TRUE(e.rowUpdate.active);
    EXPECT_EQ(e.rowUpdate.tableau.crt.product, 97);
    const Rational byHand[] = {5, 10, 0, 25}; // x0 = (s2 + x1) / 2, s3 = x0 + 2 x1
    for (std::uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(e.currentValue(v).real, byHand[v]) << "v" << v;
        EXPECT_EQ(e.currentValue(v).eps, 0) << "v" << v;
    }
}

// Primes below 8 cannot cover the bound of even this small tableau: the first pivot refuses
// loudly instead of lifting residues that could stand for two integers.
TEST(ExactRowUpdateDeathTest, TooFewPrimesRefuseThePivot) {
    const auto names = makeNames(4);
    ExactSimplex e(names, 2);
    e.addRow(2, exactRow(names, {97, -89}));
    e.addRow(3, exactRow(names, {-83, 79}));
    e.rowUpdate.primeLimit = 8;
    EXPECT_DEATH(e.pivot(2, 0), "too few primes");
}
