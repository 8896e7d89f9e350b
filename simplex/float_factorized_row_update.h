// The float engine without a tableau: the constraint rows as added and a factorization of the
// basis in doubles (simplex/float_basis_factor.h); every tableau entry is computed where
// something reads it. For the user's sparse files, whose dense tableau is rows x columns
// however few entries the rows have.
//
// Every row is added for a slack s_k over the problem variables: s_k = sum_j a_kj x_j, so
// with M = [A | -I] over all variables z, M z = 0, and a basis of m columns B (one per row),
//     z_B = -B^-1 N z_N.
// The row of basic b at position p is one solve with B^T (B^T y = e_p): its coefficient of a
// nonbasic slack s_k is y_k, that of a nonbasic x_j is -sum_k y_k a_kj. The column of a
// nonbasic c is one solve with B (B d = M_c): b's coefficient of c is -d_p. The basic values
// are one solve for each part (real, eps).
//
// A row's entry that cancels to within dropTolerance of the sum of the magnitudes that made
// it is zero: the noise of the solve is no pivot. A pivot moves the basic values by the
// entering column and replaces the leaving column of B in product form; after
// refactorInterval replacements (fewer when their entries outweigh the factorization's), or
// one with too small a pivot, the next read factorizes
// the new basis and recomputes the basic values from the nonbasic ones. A basis that is
// singular to working precision (installed, or reached by a pivot on noise) is repaired: its
// dependent columns become nonbasic, within their bounds, and the slacks of the rows left
// without a column basic.
//
// `rows` of the engine is the cache of the reads: the row of basic b is there while
// rowRead[b], until the basis changes; one column is kept beside them.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "numbers/eps_value.h"
#include "problem/linear_expr.h"
#include "simplex/float_basis_factor.h"
#include "simplex/kind.h"

template <class Kind> struct Simplex;
template <class Kind> struct RowUpdateOf;
enum BasisStatus : int;

struct FloatFactorizedRowUpdate {
    using Engine = Simplex<FloatFactorizedKind>;
    using Row = LinearExpr<double>;
    using Move = std::pair<std::uint32_t, EpsValue<double>>;
    using Entries = std::vector<std::pair<std::uint32_t, double>>;
    static constexpr bool rowsOnDemand = true; // the engine allocates no dense rows
    static constexpr std::uint32_t none = ~0u;
    static constexpr double dropTolerance = 1e-11;

    // By constraint, in the order the rows came: its slack and its row's entries.
    std::vector<std::uint32_t> slackOf;
    std::vector<Entries> terms;
    // By variable: the constraint of its row, or none; and the entries of its column (a
    // problem variable's: (constraint, a_kj)).
    std::vector<std::uint32_t> constraintOf;
    std::vector<Entries> columnTerms;

    // The basis: the variable at each position of B, and each variable's position (none
    // when nonbasic); `factor` is of it while factorCurrent.
    std::vector<std::uint32_t> basisAt;
    std::vector<std::uint32_t> positionOf;
    mutable FloatBasisFactor factor;
    mutable bool factorCurrent = false;
    mutable bool valuesStale = false; // pivots since the last factorization moved the values
    std::uint32_t refactorInterval = 64;
    mutable std::uint64_t factorizations = 0;
    mutable std::uint32_t repairs = 0; // columns a basis could not hold

    // The reads since the basis last changed.
    mutable std::vector<unsigned char> rowRead; // by variable
    mutable std::vector<std::uint32_t> readRows;
    mutable std::vector<std::vector<std::uint32_t>> rowEntries; // by variable: non-zero slots
    mutable std::vector<std::vector<double>> spare; // cleared coefficients of forgotten rows
    mutable std::uint32_t columnOf = none;          // the variable whose column is kept, if any
    mutable std::uint32_t lastMiss = none;          // the row of the last entry read from neither
    mutable std::vector<double> column;             // by basic variable: its coefficient
    mutable std::vector<double> columnByPosition;   // d = B^-1 M_c
    mutable std::vector<double> magnitude;          // by variable: scratch of readRow
    mutable std::vector<unsigned char> touched;     // by variable: scratch of readRow
    mutable std::unique_ptr<Row> zeroRow;           // the row of a nonbasic variable
    mutable std::vector<double> leavingY;           // B^-T e_p of the last row read, by row
    std::vector<double> tau;                        // B^-1 leavingY, scratch of enter
    mutable std::uint32_t leavingYOf = none;        // whose, until the basis changes

    // Dual steepest-edge weights for the steepest rule: by variable, the squared norm of basic
    // b's row of B^-1 (1 + the squares of its row at the nonbasic slacks, for a slack), as the
    // float tableau weighs its rows. They are exact from the basis of slacks, where all are 1,
    // and each pivot updates them exactly (one more solve, with the leaving row's y); a basis
    // installed, repaired or bordered by new rows starts the weights it changed again at 1.
    // They last from check to check.
    bool weighing = false;
    std::vector<double> weights;
    static constexpr double leastWeight = 1e-4;
    void startWeights(const Engine& e);
    double weight(std::uint32_t i) const { return weights[i]; }

    // Row i (a slack without one) is the entries, over problem variables.
    void addRow(Engine& e, std::uint32_t i, const Row& expr);
    void addRow(Engine& e, std::uint32_t i, const Entries& entries);
    // i, the variable the engine has just added (the last), becomes basic with the row of the
    // entries; its value follows from theirs.
    void addSlack(Engine& e, std::uint32_t i, const Entries& entries);
    // The pivot's first step (r leaves, c enters): with theta, every basic value but r's
    // moves by its coefficient of c times theta; c's column replaces r's in the factor.
    void enter(Engine& e, std::uint32_t r, std::uint32_t c, const EpsValue<double>* theta);
    void eliminate(Engine&, std::uint32_t, std::uint32_t, std::uint32_t,
                   const std::vector<std::uint32_t>&, FloatScratch&) {}

    const double& entry(const Engine& e, std::uint32_t b, std::uint32_t j) const;
    bool mentions(const Engine& e, std::uint32_t b, std::uint32_t j) const;
    const Row& row(const Engine& e, std::uint32_t i) const;
    const Row& alphaRow(const Engine& e, std::uint32_t i) const;
    // f(j, coefficient) for the non-zero entries of basic i's row, each at a nonbasic j.
    template <class E, class F> void forEachNonbasicEntry(const E& e, std::uint32_t i, F f) const;

    void moveNonbasic(Engine& e, const std::vector<Move>& moves);
    // The basis of status, factorized at once (repaired when singular), nonbasic variables on
    // this engine's bounds, basic values from one solve each part.
    void install(Engine& e, const std::vector<BasisStatus>& status);
    void recomputeBasicValues(Engine& e) const;

    // rows[b] of basic b, and the column of nonbasic c into `column` (simplex/reads_on_demand.h
    // reads through them).
    void readRow(const Engine& e, std::uint32_t b) const;
    void readColumn(const Engine& e, std::uint32_t c) const;

  private:
    void forget(const Engine& e) const;
    void ensureFactor(const Engine& e) const;
    bool refactor(const Engine& e) const;
    // f(k, a) for the entries of variable v's column in M = [A | -I]: (its constraint, -1) for
    // a slack, (k, a_kv) for a problem variable.
    template <class F> void forEachColumnEntry(std::uint32_t v, F f) const {
        if (constraintOf[v] != none) {
            f(constraintOf[v], -1.0);
            return;
        }
        for (const auto& [k, a] : columnTerms[v])
            f(k, a);
    }
    // The column of variable v in M, by constraint, into a vector of m zeros.
    void scatterColumn(std::uint32_t v, std::vector<double>& out) const;
    // The right-hand side of B z_B = -N z_N gains nonbasic j's part for the value z.
    void addMoved(std::uint32_t j, const EpsValue<double>& z, std::vector<double>& real,
                  std::vector<double>& eps) const;
};

template <class E, class F>
void FloatFactorizedRowUpdate::forEachNonbasicEntry(const E& e, std::uint32_t i, F f) const {
    if (!rowRead[i])
        readRow(e, i);
    const std::vector<double>& coeffs = e.rows[i].coeffs;
    for (std::uint32_t j : rowEntries[i])
        f(j, coeffs[j]);
}

template <> struct RowUpdateOf<FloatFactorizedKind> { using type = FloatFactorizedRowUpdate; };
