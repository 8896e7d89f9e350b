// The simplex engine, one design built for two number kinds: Simplex<Kind>, its state, its
// operations and the contract of the row-update type that holds its tableau. The two engines
// themselves, FloatSimplex and ExactSimplex with their row updates, are simplex/simplex.h.
// The tableau has one row per basic variable, dense over all variables.
//
// Invariants, kept by every operation while `satisfied` holds and no bound was relaxed, on
// the tableau as `row(b)` reads it:
//   - every variable is in exactly one of `basic` and `nonbasic`;
//   - for basic b, row(b) states b = sum_j row(b)[j] * j with non-zero entries only at
//     nonbasic j, and values[b] equals that sum at the current nonbasic values;
//   - every nonbasic value lies within its bounds;
//   - every basic variable outside its bounds is in `broken` (which may hold more).
// alphaRow(b), when the engine has multipliers, holds those with which the constraint rows,
// as added, combine into the current row of b; no decision reads it.
//
// The tableau lives in the kind's row-update type (`rowUpdate`, RowUpdateOf below), in a
// form of its own; `row`, `alphaRow`, `coefficient` and `mentions` read through it. `rows`
// and `alphaRows` are only the cache those reads fill: an entry is current once a read has
// brought it back.
//
// Every walk over variables or sets goes in ascending index order: pivot choices (Bland's
// rule) and basis installation depend on it.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "problem/linear_expr.h"
#include "simplex/check_listener.h"
#include "simplex/index_set.h"
#include "simplex/kind.h"
#include "simplex/pivot_rule.h"

template <class Kind> struct Simplex;

// The row-update type of a kind: `type` holds the tableau's coefficients and carries out the
// two steps of every pivot. Each row-update header specialises it for its kind.
template <class Kind> struct RowUpdateOf;

// What every row-update type U of a kind offers the engine: adding a row, the reads, and
// moving nonbasic variables wholesale (every basic value following its row).
template <class U, class Kind>
concept RowUpdateReads =
    requires(U& u, const U& cu, Simplex<Kind>& e, const Simplex<Kind>& ce, std::uint32_t i,
             const LinearExpr<typename Kind::Number>& expr,
             const std::vector<std::pair<std::uint32_t, typename Kind::Value>>& moves) {
    u.addRow(e, i, expr);
    { cu.entry(ce, i, i) } -> std::same_as<const typename Kind::Number&>;
    { cu.mentions(ce, i, i) } -> std::same_as<bool>;
    { cu.row(ce, i) } -> std::same_as<const LinearExpr<typename Kind::Number>&>;
    { cu.alphaRow(ce, i) } -> std::same_as<const LinearExpr<typename Kind::Number>&>;
    u.moveNonbasic(e, moves);
};

// The two steps of a pivot (r leaves, c enters): enter(e, r, c, ...) on the calling thread
// before the sets change, then eliminate(e, b, r, c, nonbasic, ..., scratch) for every basic
// b (c included) inside the parallel region, nonbasic being the columns after the exchange.
// A pivot of the check loop also moves every other basic value by its row's coefficient of c
// times a step theta; exactly one of the two steps takes theta and does that:
//   - enter, before any row changes (reading the rows as they stand), or
template <class U, class Kind>
concept MovesValuesInEnter = requires(U& u, Simplex<Kind>& e, std::uint32_t i,
                                      const typename Kind::Value* theta,
                                      const std::vector<std::uint32_t>& nonbasic,
                                      typename Kind::Scratch& scratch) {
    u.enter(e, i, i, theta);
    u.eliminate(e, i, i, i, nonbasic, scratch);
};
//   - eliminate, on the thread that rewrites row b, before it changes.
template <class U, class Kind>
concept MovesValuesInEliminate = requires(U& u, Simplex<Kind>& e, std::uint32_t i,
                                          const typename Kind::Value* theta,
                                          const std::vector<std::uint32_t>& nonbasic,
                                          typename Kind::Scratch& scratch) {
    u.enter(e, i, i);
    u.eliminate(e, i, i, i, nonbasic, theta, scratch);
};

template <class U, class Kind>
concept RowUpdateFor = RowUpdateReads<U, Kind> &&
    (MovesValuesInEnter<U, Kind> != MovesValuesInEliminate<U, Kind>);

// A row update that says in which order a pivot's region sweeps the basic rows (its
// sweepOrder: every basic variable after the exchange, kept by enter), e.g. the order of their
// rows in memory; without it the region sweeps them in ascending order. No row's update reads
// another row being rewritten, so the order changes no result.
template <class U>
concept SweepOrder = requires(const U& u) {
    { u.sweepOrder } -> std::convertible_to<const std::vector<std::uint32_t>&>;
};

enum BasisStatus : int;

// A row update that installs a whole basis itself (its sets, its nonbasic values and every
// basic value), in place of setBasis's exchanges; setBasis then only rebuilds `broken`.
template <class U, class Kind>
concept InstallsBasis = requires(U& u, Simplex<Kind>& e, const std::vector<BasisStatus>& s) {
    u.install(e, s);
};

// A row update that fills `rows` only where they are read: the engine builds them without
// coefficients.
template <class U>
concept RowsOnDemand = U::rowsOnDemand;

// A row update with rows on demand that holds no tableau to rewrite either (it does not say
// keepsRows): the engine builds `alphaRows` without coefficients too, and a pivot opens no
// parallel region. One that keeps rows of its own form rewrites them in every pivot's region.
template <class U>
concept HoldsNoRows = RowsOnDemand<U> && !requires {
    requires U::keepsRows;
};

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
    using RowUpdate = typename RowUpdateOf<Kind>::type;
    using Move = std::pair<std::uint32_t, Value>; // a nonbasic variable and its new value
    using Entries = std::vector<std::pair<std::uint32_t, Number>>; // a row's non-zero entries

    std::uint32_t numVars;                 // all variables, slacks included
    const std::vector<std::string>* names; // the problem's names, not owned
    mutable std::vector<Row> rows;         // row(b) as last read, for basic b (see rowUpdate)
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
    RowUpdate rowUpdate;                     // holds the tableau; reads it into rows
    std::vector<std::uint32_t> basicList;    // pivot's basic variables, ascending
    std::vector<std::uint32_t> nonbasicList; // pivot's nonbasic variables, ascending
    bool listsCurrent = false;               // the two lists match the sets
    RuleSettings ruleSettings;               // how every check chooses its pivots
    RuleStats ruleStats;                     // what the rule did, over every check
    CheckListener* listener = nullptr;       // told of the check loop's pivots, when set

    // An engine over names, without alphaRows.
    explicit Simplex(const std::vector<std::string>& names);
    // The same, with alphaRows over the slack variables firstSlack .. numVars-1.
    Simplex(const std::vector<std::string>& names, std::uint32_t firstSlack);
    Simplex(const Simplex&) = delete;
    Simplex& operator=(const Simplex&) = delete;

    // tableau: i becomes basic with row expr (zero at every basic variable, and values[i]
    // already equal to expr at the current values).
    void addRow(std::uint32_t i, const Row& expr);
    // The same from the row's non-zero entries (variable, coefficient), variables ascending:
    // each row update takes them in time of their number, not of numVars, where it can.
    void addRow(std::uint32_t i, const Entries& entries);

    // tableau: a new variable, the last (numVars grows by one), basic with the row of the
    // entries over the problem variables, basic or not; its value follows from theirs. Only
    // the engines whose row update adds slacks (its addSlack) grow: the float and the
    // factorized ones. The slack is a constraint's (alphaCount grows too) when the engine
    // has multipliers.
    std::uint32_t addSlack(const Entries& entries);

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

    // check: whether the asserted bounds can all be met, pivoting by ruleSettings.rule; a
    // rule other than Bland's first tries the row hint (another engine's conflict) as a
    // conflict.
    bool check(std::uint32_t hint = noVariable);
    // The bound that basic i violates, increase telling whether i must rise to meet it (it
    // lies below its lower bound); null when i violates neither.
    const Bound* violatedBound(std::uint32_t i, bool& increase) const;
    // The smallest nonbasic j whose coefficient in i's row lets it move i up (increase) or
    // down, with room to move that way; numVars when there is none.
    std::uint32_t suitablePartner(std::uint32_t i, bool increase) const;
    // Whether nonbasic j, of coefficient c in the row of a variable that must rise
    // (increase) or fall, can move the way that helps it.
    bool suitable(std::uint32_t j, const Number& c, bool increase) const;
    // Whether basic i violates a bound and no nonbasic variable of its row can repair it:
    // the row is a conflict.
    bool isConflictRow(std::uint32_t i) const;
    // Basic i leaves at value v, nonbasic j enters; rows[i][j] != 0.
    void pivotAndUpdate(std::uint32_t i, std::uint32_t j, const Value& v);

    // basicList and nonbasicList refilled from the sets, unless they already match them.
    void refreshLists();

    // pivot: basic r leaves, nonbasic c enters; rows[r][c] != 0. Moves no value.
    void pivot(std::uint32_t r, std::uint32_t c) { exchange(r, c, nullptr); }
    // The same; with theta, every basic b other than r and c also moves by rows[b][c] * theta
    // (the coefficient before the pivot), wherever the row update has that row at hand.
    void exchange(std::uint32_t r, std::uint32_t c, const Value* theta);

    // i joins `basic` (and leaves `nonbasic`) or the other way round; nothing else moves.
    void placeIn(std::uint32_t i, bool isBasic) {
        (isBasic ? basic : nonbasic).insert(i);
        (isBasic ? nonbasic : basic).erase(i);
    }
    // basis: the codes of the current basis, one per variable.
    std::vector<BasisStatus> getBasis() const;
    // Install a basis given as codes, putting nonbasic variables on this engine's bounds.
    void setBasis(const std::vector<BasisStatus>& status);
    // Where an AtZero code places nonbasic i: at zero, or on the bound that zero violates
    // (the exporting engine's rounded bounds may contain zero where this engine's do not).
    Value zeroTarget(std::uint32_t i) const { return withinBounds(i, Value()); }
    // v, or the bound of i that v violates.
    Value withinBounds(std::uint32_t i, const Value& v) const;
    // Nonbasic i goes where its code puts it (AtLower, AtUpper, AtZero, as setBasis places
    // them); false, with nothing moved, for Basic: a column the basis could not hold.
    bool placeByCode(std::uint32_t i, BasisStatus code);

    std::uint32_t variableCount() const { return numVars; }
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
    bool brokenEmpty() const { return broken.empty(); }
    bool isSatisfied() const { return satisfied; }
    bool isRelaxed() const { return relaxed; }
};

// A new vector of count names: alpha0, alpha1, ...
std::vector<std::string>* makeAlphaNames(std::uint32_t count);

using FloatSimplex = Simplex<FloatKind>;
using ExactSimplex = Simplex<ExactKind>;
using FactorizedSimplex = Simplex<FactorizedKind>;
