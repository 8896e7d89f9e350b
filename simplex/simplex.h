// The simplex engine, one design built for two number kinds: FloatSimplex on doubles and
// ExactSimplex on GMP rationals. The tableau is dense, one row per variable.
//
// Invariants, kept by every operation while `satisfied` holds and no bound was relaxed:
//   - every variable is in exactly one of `basic` and `nonbasic`;
//   - for basic b, rows[b] states b = sum_j rows[b][j] * j with non-zero entries only at
//     nonbasic j, and values[b] equals that sum at the current nonbasic values;
//   - every nonbasic value lies within its bounds;
//   - every basic variable outside its bounds is in `broken` (which may hold more).
// alphaRows[b], when present, holds the multipliers with which the constraint rows, as
// added, combine into the current row of b; no decision reads it.
//
// The row-update type of the kind (`rowUpdate`) may hold the rows in a form of its own
// between reads; `row`, `alphaRow`, `coefficient` and `mentions` read through it, and
// `rows` and `alphaRows` themselves are exact only for rows those reads have brought back.
//
// Every walk over variables or sets goes in ascending index order: pivot choices (Bland's
// rule) and basis installation depend on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "problem/linear_expr.h"
#include "simplex/index_set.h"
#include "simplex/kind.h"
#include "simplex/pivot_rule.h"

// The code of one variable in an exported basis.
enum BasisStatus : int {
    Basic = 0,   // basic
    AtZero = 1,  // nonbasic, on neither bound; imported as (0, 0)
    AtLower = 2, // nonbasic, on its lower bound but not on its upper bound
    AtUpper = 3, // nonbasic, on its upper bound
};

template <class Kind> struct Simplex {
    using Number = typename Kind::Number;
    using Value = typename Kind::Value;
    using Bound = typename Kind::Bound;
    using Row = LinearExpr<Number>;

    std::uint32_t numVars;                 // all variables, slacks included
    const std::vector<std::string>* names; // the problem's names, not owned
    mutable std::vector<Row> rows;         // rows[b] defines basic b (see rowUpdate)
    std::vector<Bound> lower;              // lower bound per variable
    std::vector<Bound> upper;              // upper bound per variable
    std::vector<Value> values;             // current assignment
    std::uint32_t alphaCount = 0;          // columns of alphaRows, one per constraint
    std::unique_ptr<std::vector<std::string>> alphaNames; // alpha0, alpha1, ...
    std::unique_ptr<std::vector<Row>> alphaRows;          // multipliers per row, or null
    bool satisfied = true;                                // false once a conflict was found
    bool relaxed = false;                    // a bound was replaced since the last check
    IndexSet basic;                          // the basic variables
    IndexSet nonbasic;                       // the nonbasic variables
    IndexSet broken;                         // work list of the check loop
    std::uint32_t pivotUpdateCount = 0;      // calls of pivotAndUpdate
    std::uint32_t pivotCount = 0;            // calls of pivot, by anyone
    typename Kind::RowUpdate rowUpdate;      // holds the rows during pivots; reads them
    std::vector<std::uint32_t> basicList;    // pivot's basic variables, ascending
    std::vector<std::uint32_t> nonbasicList; // pivot's nonbasic variables, ascending
    bool listsCurrent = false;               // the two lists match the sets
    PivotChoice choice;                      // the pivot rule of check and what it did

    // An engine over names, without alphaRows.
    explicit Simplex(const std::vector<std::string>& names);
    // The same, with alphaRows over the slack variables firstSlack .. numVars-1.
    Simplex(const std::vector<std::string>& names, std::uint32_t firstSlack);
    ~Simplex();
    Simplex(const Simplex&) = delete;
    Simplex& operator=(const Simplex&) = delete;

    // tableau: i becomes basic with row expr (zero at every basic variable, and values[i]
    // already equal to expr at the current values).
    void addRow(std::uint32_t i, const Row& expr);

    // bounds: replace a bound and raise `relaxed`; nothing else moves.
    void setLower(std::uint32_t x, const Bound& b);
    void setUpper(std::uint32_t x, const Bound& b);
    // bounds: tighten if stronger, record a conflict, repair the value of x.
    void assertLower(std::uint32_t x, const Bound& b);
    void assertUpper(std::uint32_t x, const Bound& b);
    // Move nonbasic x to v; every basic value follows its row.
    void update(std::uint32_t x, const Value& v);
    // Every basic b other than skip moves by rows[b][j] * d, as the rows read now.
    void shiftBasicValues(std::uint32_t skip, std::uint32_t j, const Value& d);
    // values[b] += d, then refreshBroken(b).
    void shiftValue(std::uint32_t b, const Value& d);
    // values[b] += c * d, part by part, then refreshBroken(b).
    void shiftValueBy(std::uint32_t b, const Number& c, const Value& d,
                      typename Kind::Scratch& scratch);
    // Membership of b in `broken` from its value and bounds.
    void refreshBroken(std::uint32_t b);
    // `broken` becomes exactly the basic variables outside their bounds.
    void recomputeBroken();

    // check: whether the asserted bounds can all be met, by Bland's rule or choice.rule.
    bool check();
    // Basic i leaves at value v, nonbasic j enters; rows[i][j] != 0.
    void pivotAndUpdate(std::uint32_t i, std::uint32_t j, const Value& v);

    // basicList and nonbasicList refilled from the sets, unless they already match them.
    void refreshLists();

    // pivot: basic r leaves, nonbasic c enters; rows[r][c] != 0. Moves no value.
    void pivot(std::uint32_t r, std::uint32_t c) { exchange(r, c, nullptr); }
    // The same; with theta, every basic b other than r and c also moves by rows[b][c] * theta
    // (the coefficient before the pivot), wherever the row update has that row at hand.
    void exchange(std::uint32_t r, std::uint32_t c, const Value* theta);

    // basis: the codes of the current basis, one per variable.
    std::vector<BasisStatus> getBasis() const;
    // Install a basis given as codes, putting nonbasic variables on this engine's bounds.
    void setBasis(const std::vector<BasisStatus>& status);

    std::uint32_t variableCount() const { return numVars; }
    const std::string& variableName(std::uint32_t i) const { return (*names)[i]; }
    const Row& row(std::uint32_t i) const { return rowUpdate.row(*this, i); }
    const Bound& lowerBound(std::uint32_t i) const { return lower[i]; }
    const Bound& upperBound(std::uint32_t i) const { return upper[i]; }
    const Value& currentValue(std::uint32_t i) const { return values[i]; }
    bool hasAlphaRows() const { return alphaRows != nullptr; }
    const Row& alphaRow(std::uint32_t i) const { return rowUpdate.alphaRow(*this, i); }
    // rows[b][j] of basic b, as the row update reads it.
    const Number& coefficient(std::uint32_t b, std::uint32_t j) const {
        return rowUpdate.entry(*this, b, j);
    }
    // Whether rows[b][j] of basic b is not zero.
    bool mentions(std::uint32_t b, std::uint32_t j) const {
        return rowUpdate.mentions(*this, b, j);
    }
    bool isBasic(std::uint32_t i) const { return basic.contains(i); }
    bool isNonbasic(std::uint32_t i) const { return nonbasic.contains(i); }
    bool isBroken(std::uint32_t i) const { return broken.contains(i); }
    bool hasBroken() const { return !broken.empty(); }
    bool brokenEmpty() const { return broken.empty(); }
    const IndexSet& brokenSet() const { return broken; }
    bool isSatisfied() const { return satisfied; }
    bool isRelaxed() const { return relaxed; }
};

// A new vector of count names: alpha0, alpha1, ...
std::vector<std::string>* makeAlphaNames(std::uint32_t count);

using FloatSimplex = Simplex<FloatKind>;
using ExactSimplex = Simplex<ExactKind>;

extern template struct Simplex<FloatKind>;
extern template struct Simplex<ExactKind>;
