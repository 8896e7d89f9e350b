// Slacks added to engines that have pivoted: each new row is the constraint written over the
// nonbasic variables of the basis as it stands. Checked against the definitions of the rows
// (the factorized engine's multipliers, exactly), against a float engine built with every row
// at once and given the same basis, and against the tableau engine deciding the same bounds
// from scratch; the float rows outgrow their first stride on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hybrid/hybrid_solver.h"
#include "tests/support/engine_kit.h"
#include "tests/support/tableau_invariants.h"

namespace {

constexpr std::uint32_t problemVars = 6;

struct Grown {
    ExactSimplex::Entries entries;
    LinearExpr<Rational> dense; // over every variable of the final engine
    Rational low, high;
};

// A row of two to four coefficients in [-4, 4] over the problem variables and bounds around
// its value at a point of integers in [0, 4], mostly with room, now and then cutting the point
// off (which may make the whole set unsat).
Grown randomRow(const std::vector<std::string>& names, const std::vector<int>& point) {
    Grown g{{}, LinearExpr<Rational>(&names), 0, 0};
    int value = 0;
    for (std::uint32_t j = 0; j < problemVars; ++j)
        if (std::rand() % 2 == 0 || (j + 1 == problemVars && g.entries.size() < 2)) {
            int c = std::rand() % 9 - 4;
            if (c == 0)
                c = 1;
            g.entries.emplace_back(j, Rational(c));
            g.dense.coeffs[j] = c;
            value += c * point[j];
        }
    const int room = std::rand() % 5;
    g.low = value - room;
    g.high = std::rand() % 12 == 0 ? value - 1 : value + room + 1;
    return g;
}

TEST(AddSlack, RowsAreTheConstraintsOverTheBasisAsItStands) {
    const std::uint32_t firstRows = 3, grownRows = 24;
    for (PivotRule rule : {PivotRule::Greedy, PivotRule::Steepest, PivotRule::Dual}) {
        for (CheckMode mode : {CheckMode::Hybrid, CheckMode::ExactOnly}) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(testing::Message() << ruleName(rule) << ", seed " << seed
                                                << (mode == CheckMode::ExactOnly ? ", exact" : ""));
                std::srand(seed);
                std::vector<std::string> names = makeNames(problemVars);
                std::vector<std::string> all = names; // the final engine's names, for the rows
                for (std::uint32_t k = 0; k < firstRows + grownRows; ++k)
                    all.push_back("s" + std::to_string(k));
                std::vector<int> point;
                for (std::uint32_t j = 0; j < problemVars; ++j)
                    point.push_back(std::rand() % 5);
                std::vector<Grown> rows;
                for (std::uint32_t k = 0; k < firstRows + grownRows; ++k)
                    rows.push_back(randomRow(all, point));

                for (std::uint32_t k = 0; k < firstRows; ++k)
                    names.push_back(all[problemVars + k]);
                HybridSolver grown(names, problemVars, mode, ExactSide::Factorized);
                grown.setRule(rule);
                auto bound = [&](HybridSolver& s, std::uint32_t k) {
                    s.assertLower(problemVars + k, exactBound(rows[k].low));
                    s.assertUpper(problemVars + k, exactBound(rows[k].high));
                };
                // The variables' box, then the first count rows, each with its bounds.
                auto load = [&](HybridSolver& s, std::uint32_t count) {
                    for (std::uint32_t j = 0; j < problemVars; ++j) {
                        s.assertLower(j, exactBound(0));
                        s.assertUpper(j, exactBound(4));
                    }
                    for (std::uint32_t k = 0; k < count; ++k) {
                        s.addRow(problemVars + k, rows[k].entries);
                        bound(s, k);
                    }
                };
                load(grown, firstRows);
                bool sat = grown.check();
                for (std::uint32_t k = firstRows; k < firstRows + grownRows && sat; ++k) {
                    names.push_back(all[problemVars + k]);
                    grown.addSlack(rows[k].entries);
                    bound(grown, k);
                    sat = grown.check();

                    // The tableau engine, given every row at once, decides the same.
                    const std::uint32_t count = k + 1;
                    HybridSolver fresh(names, problemVars, CheckMode::ExactOnly);
                    load(fresh, count);
                    ASSERT_EQ(sat, fresh.check()) << "after row " << k;

                    std::vector<LinearExpr<Rational>> definitions;
                    for (std::uint32_t r = 0; r < count; ++r) {
                        definitions.emplace_back(&names);
                        for (const auto& [j, q] : rows[r].entries)
                            definitions.back().coeffs[j] = q;
                    }
                    const FactorizedSimplex& e = grown.factorizedSimplex;
                    ASSERT_EQ(e.numVars, problemVars + count);
                    EXPECT_TRUE(tableauInvariants(e)) << "after row " << k;
                    EXPECT_TRUE(alphaInvariant(e, definitions, problemVars)) << "after row " << k;
                    if (mode == CheckMode::ExactOnly)
                        continue;

                    // The float rows against a float engine built with every row and given
                    // the same basis by exchanges.
                    const FloatSimplex& f = grown.floatSimplex;
                    FloatSimplex built(names);
                    for (std::uint32_t r = 0; r < count; ++r) {
                        FloatSimplex::Entries converted;
                        for (const auto& [j, q] : rows[r].entries)
                            converted.emplace_back(j, q.get_d());
                        built.addRow(problemVars + r, converted);
                    }
                    built.setBasis(f.getBasis());
                    for (std::uint32_t b = 0; b < f.numVars; ++b) {
                        ASSERT_EQ(built.isBasic(b), f.isBasic(b));
                        if (!f.isBasic(b))
                            continue;
                        for (std::uint32_t j = 0; j < f.numVars; ++j)
                            EXPECT_NEAR(f.row(b).coeffs[j], built.row(b).coeffs[j], 1e-9)
                                << "row v" << b << " at v" << j << " after row " << k;
                    }
                    EXPECT_TRUE(tableauInvariants(f)) << "after row " << k;
                }
            }
        }
    }
}

// The engines that keep their tableau of residues have a fixed set of variables.
TEST(AddSlack, TheTableauSideRefuses) {
    const std::vector<std::string> names = makeNames(3);
    HybridSolver solver(names, 2);
    EXPECT_THROW(solver.addSlack({{0, Rational(1)}}), std::logic_error);
}

} // namespace
