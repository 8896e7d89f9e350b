#include "simplex/float_row_update.h"

#include <omp.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "simplex/engine.h"
#include "simplex/float_row_kernel.h"
#include "simplex/textbook_row_update.h"

namespace {

constexpr std::uint32_t lineDoubles = 8; // doubles in a 64-byte cache line
// An entering row is swept at its non-zero slots alone when at most one in this many of its
// nonbasic slots holds one: below that the contiguous vector sweep is faster.
constexpr std::uint32_t sparseShare = 4;
// Rows' cells are mapped in blocks of about this many bytes. (Huge pages were tried: each
// fault clears 2 MiB where a sparse model touches a few lines, and compaction made the times
// vary threefold.)
constexpr std::size_t slabBytes = std::size_t(8) << 20;

// The doubles of n entries rounded up to whole cache lines.
std::uint32_t wholeLines(std::uint32_t n) {
    return (n + lineDoubles - 1) / lineDoubles * lineDoubles;
}

} // namespace

// Every variable nonbasic, in the slot of its own index, and without a row.
void FloatRowUpdate::layOut(const FloatSimplex& e) {
    const std::uint32_t n = e.numVars;
    stride = wholeLines(n);
    rowOf.assign(n, nullptr);
    rowSlot.assign(n, 0);
    sweepOrder.reserve(n);
    slotOf.resize(n);
    varAt.resize(n);
    for (std::uint32_t j = 0; j < n; ++j)
        slotOf[j] = varAt[j] = j;
    nonbasicSlots = n;
    hasRow.assign(n, 0);
    written.assign(n, 0);
    sweepSlots.reserve(n);
}

void FloatRowUpdate::Unmap::operator()(double* cells) const { munmap(cells, bytes); }

void FloatRowUpdate::newSlab(std::size_t left) {
    const std::size_t rowBytes = std::size_t(stride) * sizeof(double);
    const std::size_t rows = std::min(left, std::max<std::size_t>(1, slabBytes / rowBytes));
    const std::size_t bytes = rows * rowBytes;
    void* cells = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (cells == MAP_FAILED)
        throw std::bad_alloc();
    slabs.emplace_back(static_cast<double*>(cells), Unmap{bytes});
    slabNext = slabs.back().get();
    slabRowsLeft = rows;
}

double* FloatRowUpdate::cellsFor(std::uint32_t i) {
    if (rowOf[i])
        return rowOf[i];
    if (slabRowsLeft == 0)
        newSlab(rowOf.size() - rowCells.size()); // each row belongs to one variable
    rowOf[i] = slabNext;                         // +0.0 throughout, as mapped
    slabNext += stride;
    --slabRowsLeft;
    rowSlot[i] = static_cast<std::uint32_t>(rowCells.size());
    sweepOrder.push_back(i);
    rowCells.push_back(rowOf[i]);
    return rowOf[i];
}

void FloatRowUpdate::tradeSlots(std::uint32_t u, std::uint32_t v) {
    const std::uint32_t su = slotOf[u], sv = slotOf[v];
    scannedRow = noRow;
    if (pivoted || written[su] || written[sv])
        for (double* row : rowCells)
            std::swap(row[su], row[sv]);
    std::swap(written[su], written[sv]);
    slotOf[u] = sv;
    slotOf[v] = su;
    varAt[sv] = u;
    varAt[su] = v;
}

void FloatRowUpdate::addRow(FloatSimplex& e, std::uint32_t i, const Row& expr) {
    scannedRow = noRow;
    if (stride == 0)
        layOut(e);
    double* row = cellsFor(i);
    for (std::uint32_t j = 0; j < e.numVars; ++j) {
        row[slotOf[j]] = expr.coeffs[j];
        noteWritten(slotOf[j], expr.coeffs[j]);
    }
    e.rows[i].names = expr.names;
    takeBasicSlot(i);
}

// A new row starts as +0.0; the row of a variable already basic is cleared first.
void FloatRowUpdate::addRow(FloatSimplex& e, std::uint32_t i, const Entries& entries) {
    scannedRow = noRow;
    if (stride == 0)
        layOut(e);
    const bool held = rowOf[i] != nullptr;
    double* row = cellsFor(i);
    if (held)
        std::fill_n(row, e.numVars, 0.0);
    for (const auto& [j, c] : entries) {
        row[slotOf[j]] = c;
        noteWritten(slotOf[j], c);
    }
    e.rows[i].names = e.names;
    takeBasicSlot(i);
}

void FloatRowUpdate::widen(std::uint32_t newStride) {
    const std::uint32_t oldStride = stride;
    const std::vector<Slab> old = std::move(slabs);
    slabs.clear();
    slabRowsLeft = 0;
    stride = newStride;
    for (std::size_t k = 0; k < rowCells.size(); ++k) {
        if (slabRowsLeft == 0)
            newSlab(rowOf.size() - k);
        std::copy_n(rowCells[k], oldStride, slabNext);
        rowCells[k] = slabNext;
        slabNext += stride;
        --slabRowsLeft;
    }
    for (std::uint32_t b : sweepOrder)
        rowOf[b] = rowCells[rowSlot[b]];
}

// The new slot is the last one, among the basic slots; no row holds anything there yet.
void FloatRowUpdate::addSlack(FloatSimplex& e, std::uint32_t i, const Entries& entries) {
    const std::uint32_t n = e.numVars;
    scannedRow = noRow;
    if (stride == 0) {
        addRow(e, i, entries); // no row yet: every variable nonbasic, laid out afresh
        return;
    }
    if (n > stride)
        widen(wholeLines(std::max(n, 2 * stride)));
    rowOf.push_back(nullptr);
    rowSlot.push_back(0);
    slotOf.push_back(n - 1);
    varAt.push_back(i);
    hasRow.push_back(1);
    written.push_back(0);
    weighing = false;
    double* row = cellsFor(i);
    EpsValue<double> value;
    for (const auto& [j, a] : entries) {
        value.real += a * e.values[j].real;
        value.eps += a * e.values[j].eps;
        if (slotOf[j] < nonbasicSlots) {
            row[slotOf[j]] += a;
            continue;
        }
        const double* rowJ = rowOf[j];
        for (std::uint32_t k = 0; k < nonbasicSlots; ++k)
            row[k] += a * rowJ[k];
    }
    if (!pivoted) // after a pivot every slot may hold anything anyway
        for (std::uint32_t k = 0; k < nonbasicSlots; ++k)
            noteWritten(k, row[k]);
    e.rows[i].names = e.names;
    e.values[i] = value;
}

void FloatRowUpdate::reload(
    FloatSimplex& e,
    const std::function<void(std::uint32_t, std::vector<std::pair<std::uint32_t, double>>&)>&
        column) {
    const std::uint32_t n = e.numVars;
    scannedRow = noRow;
    std::uint32_t slot = 0, rowSlotNext = 0;
    for (std::uint32_t j = 0; j < n; ++j)
        if (e.nonbasic.contains(j)) {
            slotOf[j] = slot;
            varAt[slot++] = j;
            rowOf[j] = nullptr;
        }
    nonbasicSlots = slot;
    for (std::uint32_t b = 0; b < n; ++b)
        if (e.basic.contains(b)) {
            slotOf[b] = slot;
            varAt[slot++] = b;
            rowOf[b] = rowCells[rowSlotNext];
            rowSlot[b] = rowSlotNext;
            sweepOrder[rowSlotNext++] = b;
            std::fill_n(rowOf[b], stride, 0.0);
        }
    std::vector<std::pair<std::uint32_t, double>> entries;
    for (std::uint32_t k = 0; k < nonbasicSlots; ++k) {
        entries.clear();
        column(varAt[k], entries);
        for (const auto& [b, v] : entries)
            rowOf[b][k] = v;
    }
    std::fill(written.begin(), written.end(), 1);
    pivoted = true;
    weighing = false;
    sparseSweep = false;
    sweepSlots.clear();
    sweptBefore = false;
}

void FloatRowUpdate::takeBasicSlot(std::uint32_t i) {
    hasRow[i] = 1;
    weighing = false;
    if (slotOf[i] < nonbasicSlots) {
        // i trades with the variable in the last nonbasic slot.
        const std::uint32_t last = nonbasicSlots - 1;
        tradeSlots(i, static_cast<std::uint32_t>(std::find(slotOf.begin(), slotOf.end(), last) -
                                                 slotOf.begin()));
        --nonbasicSlots;
    }
}

void FloatRowUpdate::enter(FloatSimplex& e, std::uint32_t r, std::uint32_t c) {
    const std::uint32_t q = slotOf[c], s = slotOf[r];
    pivoted = true;
    const std::uint32_t scanned = scannedRow;
    scannedRow = noRow; // every row changes from here on
    // c takes r's row: each entry is read as r's before it is written as c's.
    double* rowC = rowOf[r];
    const double* rowR = rowC;
    rowOf[c] = rowC;
    rowOf[r] = nullptr;
    rowSlot[c] = rowSlot[r];
    sweepOrder[rowSlot[c]] = c;
    FloatKind::reciprocal(reciprocal, rowR[q]);
    const double x = reciprocal;
    sweepSlots.clear();
    sparseSweep = false;
    if (denseSweep) {
        for (std::uint32_t k = 0; k < nonbasicSlots; ++k)
            FloatKind::negatedProduct(rowC[k], rowR[k], x);
    } else {
        // The non-zero slots are gathered in the same pass (slot q's entry, about -1, is
        // replaced by x below: non-zero either way). A zero entry stays as it is: the product
        // would differ at most in its sign, and a page of zeros stays unwritten. Where the
        // rule has just walked r's row, only its non-zero slots are visited.
        const auto step = [&](std::uint32_t k) {
            FloatKind::negatedProduct(rowC[k], rowR[k], x);
            if (rowC[k] != 0.0)
                sweepSlots.push_back(k);
        };
        if (scanned == r) {
            for (std::uint32_t k : scannedSlots)
                step(k);
        } else {
            for (std::uint32_t k = 0; k < nonbasicSlots; ++k)
                if (rowR[k] != 0.0)
                    step(k);
        }
        sparseSweep = sweepSlots.size() <= nonbasicSlots / sparseShare;
        sparseSweeps += sparseSweep;
    }
    slotOf[r] = q;
    slotOf[c] = s;
    varAt[q] = r;
    varAt[s] = c;
    rowC[q] = x;
    if (weighing) {
        slackMask[q] = hasRow[r] ? ~std::uint64_t(0) : 0;
        // Every non-zero entry of the row is at a slot gathered above.
        weights[c] =
            1.0 + (denseSweep ? maskedSquares(rowC, slackMask.data(), nonbasicSlots)
                              : maskedSquaresAt(rowC, slackMask.data(), sweepSlots.data(),
                                                static_cast<std::uint32_t>(sweepSlots.size())));
        staleWeight[c] = 0;
    }
    TextbookRowUpdate<FloatKind>::enterAlpha(e, r, c, x);
}

void FloatRowUpdate::eliminate(FloatSimplex& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                               const std::vector<std::uint32_t>&, const EpsValue<double>* theta,
                               FloatScratch& scratch) {
    const std::uint32_t q = slotOf[r], s = slotOf[c];
    if (b == c) {
        // r's old entries at the basic slots are still in c's row: enter wrote only the
        // nonbasic ones, and no other row's update writes this row.
        double* rowC = rowOf[c];
        for (std::uint32_t k = nonbasicSlots; k < e.numVars; ++k)
            FloatKind::negatedProduct(rowC[k], rowC[k], reciprocal);
        FloatKind::setZero(rowC[s]);
        return;
    }
    double* row = rowOf[b];
    const double y = row[q];
    if (theta)
        e.shiftValueBy(b, y, *theta, scratch);
    if (FloatKind::isZero(y)) {
        std::swap(row[q], row[s]);
        return;
    }
    row[q] = row[s];
    // Counted only while a region's worth is being judged (sweepWork has sized the counts).
    if (!rewrittenBy.empty()) {
        const std::size_t thread = static_cast<std::size_t>(omp_get_thread_num());
        if (thread < rewrittenBy.size())
            ++rewrittenBy[thread].n;
    }
    const double* rowC = rowOf[c];
    if (sparseSweep && std::isfinite(y)) {
        addMultipleAt(row, y, rowC, sweepSlots.data(),
                      static_cast<std::uint32_t>(sweepSlots.size()));
        if (weighing)
            staleWeight[b] = 1;
    } else if (weighing) {
        weights[b] = 1.0 + addMultipleWeighed(row, y, rowC, slackMask.data(), nonbasicSlots);
    } else {
        addMultiple(row, y, rowC, nonbasicSlots);
    }
    TextbookRowUpdate<FloatKind>::eliminateAlpha(e, b, c, y, scratch);
    FloatKind::setZero(row[s]);
}

std::uint64_t FloatRowUpdate::sweepWork(std::size_t rows) {
    const std::size_t threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    if (rewrittenBy.size() < threads)
        rewrittenBy.resize(threads);
    std::uint64_t rewritten = 0;
    for (Count& count : rewrittenBy) {
        rewritten += count.n;
        count.n = 0;
    }
    if (!sweptBefore)
        rewritten = rows;
    sweptBefore = true;
    const std::uint64_t swept = sparseSweep ? sweepSlots.size() : nonbasicSlots;
    return rewritten * swept + rows * 8;
}

void FloatRowUpdate::startWeights(const FloatSimplex& e) {
    if (weighing || stride == 0)
        return;
    slackMask.assign(e.numVars, 0);
    for (std::uint32_t j = 0; j < e.numVars; ++j)
        if (slotOf[j] < nonbasicSlots && hasRow[j])
            slackMask[slotOf[j]] = ~std::uint64_t(0);
    weights.assign(e.numVars, 1.0);
    staleWeight.assign(e.numVars, 0);
    for (std::uint32_t b = 0; b < e.numVars; ++b)
        if (e.basic.contains(b))
            weights[b] = 1.0 + maskedSquares(rowOf[b], slackMask.data(), nonbasicSlots);
    weighing = true;
}

const FloatRowUpdate::Row& FloatRowUpdate::row(const FloatSimplex& e, std::uint32_t i) const {
    Row& out = e.rows[i];
    // A row that was never added has the names of no variable (the engine built it so).
    if (out.names->empty())
        out.names = e.names;
    out.coeffs.resize(e.numVars);
    const double* cellsOfI = stride != 0 ? rowOf[i] : nullptr;
    for (std::uint32_t j = 0; j < e.numVars; ++j)
        out.coeffs[j] = cellsOfI ? cellsOfI[slotOf[j]] : 0.0;
    return out;
}

const FloatRowUpdate::Row& FloatRowUpdate::alphaRow(const FloatSimplex& e, std::uint32_t i) const {
    return (*e.alphaRows)[i];
}

void FloatRowUpdate::moveNonbasic(FloatSimplex& e, const std::vector<Move>& moves) const {
    TextbookRowUpdate<FloatKind>().moveNonbasic(e, moves);
}
