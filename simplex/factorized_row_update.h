// The factorized exact side's row update: the constraint rows as added and a factorization of
// the basis, in place of a tableau; every tableau entry is computed where something reads it.
//
// Every row is added for a slack variable s_k = firstSlack + k over the problem variables,
// and kept scaled to integers: L_k s_k = sum_j a_kj x_j, L_k the least common multiple of
// its denominators. A basis has k basic problem variables x_B and k nonbasic slacks S_N
// (among those with a row); only F = [a_rj] over r in S_N and j in x_B needs factorizing
// (simplex/sparse_factor.h: singletons peeled, the nucleus by simplex/exact_factor.h):
//     x_B = F^-1 (L s_{S_N} - a[S_N, N] x_N),    s_t = (a_t . x) / L_t for the basic slacks.
// So a basic problem variable's row is one solve with F^T (F^T y = e_p), a basic slack's
// another (F^T y = a[t, x_B]); the column of a nonbasic variable is one solve with F; the
// basic values are one solve with two right-hand sides (real and eps parts).
//
// `rows` and `alphaRows` of the engine are the cache of those reads: the row of basic b is
// there while rowRead[b], until the basis changes; one column is kept beside them. The
// multipliers follow from the row, since the equation of s_k is the only one to mention s_k:
//     alphaRows[b][k] = 1 if b = s_k,  0 if s_k is another basic variable,  -rows[b][s_k] else.
//
// A pivot moves the basic values by the entering column (one solve) and replaces the leaving
// column of the basis matrix by the entering one (simplex/updated_basis.h); the reads after
// it solve with that matrix, until refactorInterval updates (or one that cannot be made)
// leave the factorization to be rebuilt at the next read. Installing a basis factorizes it
// at once; a basis singular in exact arithmetic is repaired: its dependent columns stay
// nonbasic (at the float engine's value for them, when it is given and within their
// bounds) and the slacks of the rows left out become basic.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "numbers/eps_value.h"
#include "problem/linear_expr.h"
#include "simplex/kind.h"
#include "simplex/sparse_factor.h"
#include "simplex/updated_basis.h"

template <class Kind> struct Simplex;
template <class Kind> struct RowUpdateOf;
enum BasisStatus : int;

struct FactorizedRowUpdate {
    using Engine = Simplex<FactorizedKind>;
    using Row = LinearExpr<Rational>;
    using Move = std::pair<std::uint32_t, EpsValue<Rational>>;
    using Entries = std::vector<std::pair<std::uint32_t, Rational>>;
    static constexpr bool rowsOnDemand = true; // the engine allocates no dense rows

    // Row k as added, scaled: scale * s_k = sum of terms (problem variable, integer).
    struct Equation {
        bool present = false;
        mpz_class scale = 1;
        std::vector<std::pair<std::uint32_t, Integer>> terms;
    };
    std::vector<Equation> equations; // by constraint
    // By problem variable: (constraint, index of the term in its equation).
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> columns;

    // The basis the factorization is of: x_B and S_N ascending, and each one's position.
    std::vector<std::uint32_t> basicColumns; // problem variables
    std::vector<std::uint32_t> pivotRows;    // constraints
    std::vector<std::uint32_t> position;     // by variable, in one of the two lists
    mutable SparseFactor factor;
    mutable bool factorCurrent = false; // factor (and its updates) match the engine's basis
    // The whole basis matrix since F was factorized: while it holds updates, the lists and
    // F are of the basis it started from, and every read solves with it instead.
    mutable UpdatedBasis updated;
    mutable bool updatesStarted = false;              // updated holds B_0 of the last factorization
    mutable std::vector<std::uint32_t> rowSlot;       // by constraint: its row of B
    mutable std::vector<std::uint32_t> basisAt;       // by position of B: the basic variable
    mutable std::vector<std::uint32_t> basisPosition; // by basic variable: its position in B
    // Pivots between two factorizations: the updates' cost grows with their number, a
    // factorization's does not.
    std::uint32_t refactorInterval = 64;
    std::uint32_t repairs = 0; // columns an installed basis could not hold
    // The values the float engine ended its search with, by variable, while a caller installs
    // that engine's basis; null otherwise. A column the basis cannot hold stays nonbasic at its
    // float value when that lies within its bounds.
    const std::vector<EpsValue<double>>* floatValues = nullptr;

    // The reads since the basis last changed.
    mutable std::vector<unsigned char> rowRead, alphaRead; // by variable
    mutable std::vector<std::uint32_t> readRows;
    mutable std::uint32_t columnOf = ~0u;             // the variable whose column is kept, if any
    mutable std::uint32_t lastMiss = ~0u;             // the row of the last entry read from neither
    mutable std::vector<Rational> column;             // by basic variable
    mutable std::vector<std::vector<Rational>> spare; // coefficients of forgotten rows, reused
    mutable std::unique_ptr<Row> zeroRow, zeroAlpha;

    // Dual Devex weights for the steepest rule (simplex/pivot_chooser.h): by variable, a
    // basic row's estimate of its squared norm against the reference of the check's start,
    // where every weight is 1; each pivot updates them from the entering column it reads
    // anyway (enter). Doubles from exact values, so the same at any thread count.
    bool weighing = false;
    std::vector<double> weights;
    void startWeights(const Engine& e);
    double weight(std::uint32_t i) const { return weights[i]; }

    // rows[i] becomes expr; i must be a slack without a row and expr free of slacks.
    void addRow(Engine& e, std::uint32_t i, const Row& expr);
    // The same from the row's non-zero entries, in time of their number.
    void addRow(Engine& e, std::uint32_t i, const Entries& entries);
    // i, the variable the engine has just added (the last), becomes basic with the row of
    // the entries; its value follows from theirs. F stays as it is (the basis gains a basic
    // slack); the factorization is rebuilt at the next read only if pivots had updated it.
    void addSlack(Engine& e, std::uint32_t i, const Entries& entries);
    // The pivot's first step (r leaves, c enters): with theta, every basic value but r's
    // moves by its coefficient of c times theta; c's column replaces r's in `updated`, or
    // the factorization becomes stale.
    void enter(Engine& e, std::uint32_t r, std::uint32_t c, const EpsValue<Rational>* theta);
    // Nothing to rewrite: no row is held.
    void eliminate(Engine&, std::uint32_t, std::uint32_t, std::uint32_t,
                   const std::vector<std::uint32_t>&, ProductScratch&) {}

    // The columns of the nonbasic variables cs, out[i] by variable: one solve with as many
    // right-hand sides (a column read each, once pivots have updated the factorization).
    void readColumns(const Engine& e, const std::vector<std::uint32_t>& cs,
                     std::vector<std::vector<Rational>>& out) const;
    const Rational& entry(const Engine& e, std::uint32_t b, std::uint32_t j) const;
    bool mentions(const Engine& e, std::uint32_t b, std::uint32_t j) const;
    const Row& row(const Engine& e, std::uint32_t i) const;
    const Row& alphaRow(const Engine& e, std::uint32_t i) const;

    // Each nonbasic variable of moves goes to its value; every basic value is recomputed.
    void moveNonbasic(Engine& e, const std::vector<Move>& moves);
    // setBasis: the basis of status, factorized at once (repaired when singular), nonbasic
    // variables on this engine's bounds, basic values from one solve.
    void install(Engine& e, const std::vector<BasisStatus>& status);

    // Every basic value from the nonbasic ones.
    void recomputeBasicValues(Engine& e);

    // rows[b] of basic b, and the column of nonbasic c into `column` (simplex/reads_on_demand.h
    // reads through them).
    void readRow(const Engine& e, std::uint32_t b) const;
    void readColumn(const Engine& e, std::uint32_t c) const;

  private:
    std::uint32_t firstSlack(const Engine& e) const;
    // Where column i, dropped from an installed basis, stays nonbasic.
    EpsValue<Rational> droppedValue(const Engine& e, std::uint32_t i) const;
    void forget(const Engine& e) const;
    // The lists from the engine's basis and F factorized; false when F is singular.
    bool refactor(const Engine& e, std::uint32_t attempts) const;
    void ensureFactor(const Engine& e) const;
    // rows[b], named, of numVars zero coefficients (in a forgotten row's storage if any).
    Row& clearedRow(const Engine& e, std::uint32_t b) const;
    // The same through `updated`.
    void readUpdatedRow(const Engine& e, std::uint32_t b) const;
    void readUpdatedColumn(const Engine& e, std::uint32_t c) const;
    // The column of variable v in B, by row slot.
    UpdatedBasis::Column basisColumn(const Engine& e, std::uint32_t v) const;
    // B_0 from the lists, after F was factorized.
    void startUpdates(const Engine& e) const;
    // The constraints whose slack is basic, ascending: their values follow from the rest.
    std::vector<std::uint32_t> basicSlackRows(const Engine& e, std::uint32_t n) const;
};

template <> struct RowUpdateOf<FactorizedKind> { using type = FactorizedRowUpdate; };
