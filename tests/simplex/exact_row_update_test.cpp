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
        std::vector<LinearExpr<Rational>> rows;
        for (const Constraint& k : p.constraints)
            rows.push_back(k.expr);
        FloatSimplex f(p.names);
        ExactSimplex textbook(p.names, p.numVars), residues(p.names, p.numVars),
            lazy(p.names, p.numVars);
        holdToTextbook(textbook);
        residues.rowUpdate.primeLimit = lazy.rowUpdate.primeLimit = primeLimit;
        lazy.rowUpdate.valueHeadroom = 0;
        loadProblem(f, p);
        for (ExactSimplex* e : {&textbook, &residues, &lazy})
            loadProblem(*e, p);
        std::uint32_t first = 0;
        for (std::size_t b = 0; b < p.blockSizes.size(); ++b) {
            SCOPED_TRACE(testing::Message() << "block " << b);
            for (std::uint32_t n = 0; n < p.blockSizes[b]; ++n, ++first) {
                const ExactBound bound = slackBound(p.constraints[first]);
                f.assertUpper(p.numVars + first, toFloatUpper(bound));
                for (ExactSimplex* e : {&textbook, &residues, &lazy})
                    e->assertUpper(p.numVars + first, bound);
            }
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
        }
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
