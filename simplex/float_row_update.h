// The float engine's row update: the rows live in one matrix whose columns are laid out by
// slot, not by variable, so that the nonbasic columns are always the first slots and a
// pivot's row update is one contiguous sweep.
//
// Only basic variables have rows: one row of cells per added row, in a row slot of its own,
// found through rowOf. Row b's coefficient of variable j is rowOf[b][slotOf[j]]; slots 0 ..
// nonbasicSlots-1 hold the nonbasic variables, the others the basic ones. A pivot (r leaves,
// c enters) only trades the slots of r and c: r takes c's nonbasic slot q, c takes r's basic
// slot s, and c takes r's row of cells, rewritten in place (every step below reads an entry
// of r's row before it writes the same entry of c's). Every entry, at nonbasic and basic
// columns alike, keeps the bits the textbook update on rows by variable gives it:
//     row c:             (-rows[r][k]) * x at every slot, then x at q and +0.0 at s (the
//                        nonbasic slots before the region, the basic ones inside it, by
//                        the thread whose block holds c);
//     basic b, y != 0:   slot q first takes b's old entry of r (from s), then every
//                        nonbasic slot k becomes rows[c][k] * y + rows[b][k], and s +0.0;
//     basic b, y == 0:   the entries at q and s trade places, so nothing changes but the
//                        layout.
// A row's cells are allocated when its row is added, on the calling thread, and stay where
// they are: each row is a whole number of cache lines and starts on one. Before the first
// pivot a trade of two slots that every row holds +0.0 at moves nothing in the cells, so adding
// the rows of a file costs their entries, not rows x rows. The engine's `rows`
// hold no coefficients until `row` copies a basic row out by variable (a variable without a
// row reads as zeros).
//
// When the entering row is sparse (no more than a quarter of its nonbasic entries non-zero),
// a row with a finite y is swept at those entries alone: an entry the dense sweep would
// rewrite as 0 * y + e keeps e, which differs from the dense result at most in the sign of a
// zero, so no decision changes (zeros of either sign test as zero and square to +0.0). Only
// what prints the rows sees the difference: denseSweep keeps every entry's bits.
//
// For the steepest-edge rule the update also keeps, once startWeights has run, the weight of
// every basic row b, w_b = 1 + the sum of rows[b][k]^2 over the nonbasic k that were given a
// row (slacks), in the order of float_weight_kernel.h; a row with y == 0 keeps its weight, the
// entering row gets its own in enter. A row swept densely has its weight summed in the same
// sweep; one swept at a sparse entering row's entries has it marked stale, and `weight` sums
// it from the row when it is read. Either way the weight is the sum over the row as it stands
// (zeros add +0.0), so its bits do not depend on when it is summed. Adding a row ends the
// weights until the next startWeights.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "numbers/eps_value.h"
#include "problem/linear_expr.h"
#include "simplex/float_weight_kernel.h"
#include "simplex/kind.h"

template <class Kind> struct Simplex;
template <class Kind> struct RowUpdateOf;

struct FloatRowUpdate {
    using Row = LinearExpr<double>;
    using Move = std::pair<std::uint32_t, EpsValue<double>>;
    using Entries = std::vector<std::pair<std::uint32_t, double>>;

    // A block of rows' cells, mapped zero-filled from the system (its pages are cleared by the
    // kernel when first touched, so a page no sweep reaches costs nothing), unmapped whole.
    struct Unmap {
        std::size_t bytes = 0;
        void operator()(double* cells) const;
    };
    using Slab = std::unique_ptr<double[], Unmap>;

    static constexpr bool rowsOnDemand = true; // `rows` are filled where they are read
    static constexpr bool keepsRows = true;    // every pivot rewrites the rows held here

    std::uint32_t stride = 0;              // doubles a row, a whole number of cache lines; 0
                                           // until the first row is added
    std::uint32_t nonbasicSlots = 0;       // slots of the nonbasic variables
    std::vector<Slab> slabs;               // the memory of every row, in blocks of rows
    double* slabNext = nullptr;            // the next row's cells in the last block
    std::size_t slabRowsLeft = 0;          // rows the last block still has room for
    std::vector<double*> rowCells;         // by row slot: the rows, one per added row
    std::vector<unsigned char> written;    // by slot: some row may hold other than +0.0
                                           // there (before the first pivot)
    bool pivoted = false;                  // a pivot has rewritten the rows: every slot may
                                           // hold anything
    std::vector<double*> rowOf;            // by variable: its row's cells, null without a row
    std::vector<std::uint32_t> rowSlot;    // by variable: the row slot of its row
    std::vector<std::uint32_t> sweepOrder; // by row slot: the basic variable holding it, the
                                           // order of the rows in memory, which pivots sweep
    double reciprocal = 0.0;               // x = 1 / a of the pivot under way
    std::vector<std::uint32_t> slotOf;     // by variable
    std::vector<std::uint32_t> varAt;      // by slot: the variable there
    std::vector<unsigned char> hasRow;     // by variable: was given a row
    bool denseSweep = false;               // every pivot sweeps every nonbasic slot
    std::vector<std::uint32_t> sweepSlots; // the pivot's entering row: its non-zero nonbasic
                                           // slots, when it is swept at those alone
    bool sparseSweep = false;              // the pivot under way sweeps sweepSlots alone
    std::uint64_t sparseSweeps = 0;        // pivots that swept sweepSlots alone
    struct alignas(64) Count {
        std::uint64_t n = 0;
    };
    std::vector<Count> rewrittenBy; // by thread: rows rewritten since sweepWork
    static constexpr std::uint32_t noRow = ~0u;
    mutable std::uint32_t scannedRow = noRow;        // whose row's non-zero slots are these,
    mutable std::vector<std::uint32_t> scannedSlots; // unchanged since they were walked
    bool sweptBefore = false;                        // rewrittenBy counts a pivot's rows
    bool weighing = false;                           // weights are kept
    std::vector<double> weights;                     // by variable: w_b of basic b, while weighing,
                                                     // unless stale
    std::vector<unsigned char> staleWeight; // by variable: weights[b] is to be summed again
    std::vector<std::uint64_t> slackMask;   // by slot: every bit set where hasRow, while weighing

    // rows[i] becomes expr; a nonbasic i moves its column among the basic slots.
    void addRow(Simplex<FloatKind>& e, std::uint32_t i, const Row& expr);
    // The same from the row's non-zero entries: every other entry of the row +0.0, and the
    // trade of i's column made only in the rows that are read (i's own and the basic ones).
    void addRow(Simplex<FloatKind>& e, std::uint32_t i, const Entries& entries);
    // i, a variable the engine has just added (the last), becomes basic with the row of the
    // entries over the problem variables: each nonbasic one's coefficient where it stands,
    // each basic one's row times its coefficient, summed in the entries' order; i's value
    // follows from theirs. Rows grow wider (copied once) when i does not fit their stride.
    void addSlack(Simplex<FloatKind>& e, std::uint32_t i, const Entries& entries);
    // Every row written afresh for the basis e's sets now hold (as many basic variables as
    // rows): column(c, out) gives, for each nonbasic c in ascending order, out = (basic b,
    // coefficient) of every row that mentions c. Slots go to the nonbasic variables ascending, then
    // the basic ones; each basic row takes a row of cells. The weights end.
    void reload(Simplex<FloatKind>& e,
                const std::function<void(std::uint32_t,
                                         std::vector<std::pair<std::uint32_t, double>>&)>& column);
    // The new row of c at the nonbasic slots from the row of r, and the traded slots, on the
    // calling thread, before the sets change.
    void enter(Simplex<FloatKind>& e, std::uint32_t r, std::uint32_t c);
    // Basic row b no longer mentions c (inside the parallel region, after the exchange); a
    // value step theta moves b's value first, by b's coefficient of c before the pivot. For
    // b = c it writes the entries of c's row at the basic slots, which no other row's update
    // reads.
    void eliminate(Simplex<FloatKind>& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                   const std::vector<std::uint32_t>& nonbasic, const EpsValue<double>* theta,
                   FloatScratch& scratch);

    const double& entry(const Simplex<FloatKind>&, std::uint32_t b, std::uint32_t j) const {
        const double* row = stride != 0 ? rowOf[b] : nullptr;
        return row ? row[slotOf[j]] : zero;
    }
    bool mentions(const Simplex<FloatKind>& e, std::uint32_t b, std::uint32_t j) const {
        return entry(e, b, j) != 0.0;
    }
    // About the entries the pivot under way (after enter) rewrites in that many basic rows:
    // its swept slots in as many rows as the last pivot rewrote (every row, the first time),
    // and a few entries' worth a row for reading its coefficient of the entering column.
    std::uint64_t sweepWork(std::size_t rows);
    // f(j, coefficient) for every nonbasic j that basic b's row mentions, in slot order. The
    // slots are kept: a pivot of b that follows, before any row changes, walks them alone.
    template <class F>
    void forEachNonbasicEntry(const Simplex<FloatKind>&, std::uint32_t b, F f) const {
        const double* row = stride != 0 ? rowOf[b] : nullptr;
        scannedRow = noRow;
        if (!row)
            return;
        scannedSlots.clear();
        for (std::uint32_t k = 0; k < nonbasicSlots; ++k)
            if (row[k] != 0.0) {
                scannedSlots.push_back(k);
                f(varAt[k], row[k]);
            }
        scannedRow = b;
    }
    // rows[i] of basic i, copied out by variable into the engine's `rows`; zeros for a
    // variable without a row.
    const Row& row(const Simplex<FloatKind>& e, std::uint32_t i) const;
    const Row& alphaRow(const Simplex<FloatKind>& e, std::uint32_t i) const;

    // The weight of every basic row, kept by every pivot from now on.
    void startWeights(const Simplex<FloatKind>& e);
    // w_b of basic b, while weighing: summed now if it is stale.
    double weight(std::uint32_t b) {
        if (staleWeight[b]) {
            weights[b] = 1.0 + maskedSquares(rowOf[b], slackMask.data(), nonbasicSlots);
            staleWeight[b] = 0;
        }
        return weights[b];
    }

    // Each nonbasic variable of moves goes to its value, every basic value following its row.
    void moveNonbasic(Simplex<FloatKind>& e, const std::vector<Move>& moves) const;

  private:
    static constexpr double zero = 0.0; // every entry of a variable without a row
    void layOut(const Simplex<FloatKind>& e);
    // The cells of i's row: those it has, or a new row of +0.0 entries in a new row slot.
    double* cellsFor(std::uint32_t i);
    // Variables u and v trade slots, in every row; nothing moves in the cells while both
    // slots hold +0.0 in every row (rows only added, at other variables).
    void tradeSlots(std::uint32_t u, std::uint32_t v);
    // A new block of cells for up to left more rows (those the engine may still add).
    void newSlab(std::size_t left);
    // Every row moved into new cells of the given stride, entries kept.
    void widen(std::uint32_t newStride);
    // v written at slot k of a row: the slot is marked written unless v is +0.0.
    void noteWritten(std::uint32_t k, double v) {
        if (v != 0.0 || std::signbit(v))
            written[k] = 1;
    }
    // i, just given a row, leaves the nonbasic slots for a basic one; the weights end.
    void takeBasicSlot(std::uint32_t i);
};

template <> struct RowUpdateOf<FloatKind> { using type = FloatRowUpdate; };
