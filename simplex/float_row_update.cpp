#include "simplex/float_row_update.h"

#include <algorithm>
#include <utility>

#include "simplex/engine.h"
#include "simplex/float_row_kernel.h"
#include "simplex/float_weight_kernel.h"
#include "simplex/textbook_row_update.h"

namespace {

constexpr std::uint32_t lineDoubles = 8; // doubles in a 64-byte cache line

} // namespace

// Every variable nonbasic, in the slot of its own index; every entry +0.0.
void FloatRowUpdate::layOut(const FloatSimplex& e) {
    const std::uint32_t n = e.numVars;
    stride = (n + lineDoubles - 1) / lineDoubles * lineDoubles;
    storage.assign(static_cast<std::size_t>(n) * stride + lineDoubles, 0.0);
    const std::uintptr_t lineBytes = lineDoubles * sizeof(double);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(storage.data());
    cells = storage.data() + (lineBytes - address % lineBytes) % lineBytes / sizeof(double);
    slotOf.resize(n);
    for (std::uint32_t j = 0; j < n; ++j)
        slotOf[j] = j;
    nonbasicSlots = n;
    hasRow.assign(n, 0);
}

void FloatRowUpdate::tradeSlots(std::uint32_t numVars, std::uint32_t u, std::uint32_t v) {
    const std::uint32_t su = slotOf[u], sv = slotOf[v];
    for (std::uint32_t b = 0; b < numVars; ++b) {
        double* row = cells + static_cast<std::size_t>(b) * stride;
        std::swap(row[su], row[sv]);
    }
    slotOf[u] = sv;
    slotOf[v] = su;
}

void FloatRowUpdate::addRow(FloatSimplex& e, std::uint32_t i, const Row& expr) {
    if (stride == 0)
        layOut(e);
    double* row = cells + static_cast<std::size_t>(i) * stride;
    for (std::uint32_t j = 0; j < e.numVars; ++j)
        row[slotOf[j]] = expr.coeffs[j];
    e.rows[i].names = expr.names;
    hasRow[i] = 1;
    weighing = false;
    if (slotOf[i] < nonbasicSlots) {
        // i trades with the variable in the last nonbasic slot.
        const std::uint32_t last = nonbasicSlots - 1;
        tradeSlots(e.numVars, i,
                   static_cast<std::uint32_t>(std::find(slotOf.begin(), slotOf.end(), last) -
                                              slotOf.begin()));
        --nonbasicSlots;
    }
}

// A row once written (a variable basic before) is cleared first; the rows of the other
// nonbasic variables keep their slots' old contents, as a pivot writes an entering row whole.
void FloatRowUpdate::addRow(FloatSimplex& e, std::uint32_t i, const Entries& entries) {
    if (stride == 0)
        layOut(e);
    double* row = cells + static_cast<std::size_t>(i) * stride;
    std::fill(row, row + e.numVars, 0.0);
    for (const auto& [j, c] : entries)
        row[slotOf[j]] = c;
    e.rows[i].names = e.names;
    hasRow[i] = 1;
    weighing = false;
    if (slotOf[i] < nonbasicSlots) {
        const std::uint32_t su = slotOf[i], sv = --nonbasicSlots;
        const std::uint32_t v = static_cast<std::uint32_t>(
            std::find(slotOf.begin(), slotOf.end(), sv) - slotOf.begin());
        std::swap(row[su], row[sv]);
        for (std::uint32_t b = e.basic.first(); b != e.numVars; b = e.basic.next(b)) {
            double* rowB = cells + static_cast<std::size_t>(b) * stride;
            std::swap(rowB[su], rowB[sv]);
        }
        slotOf[i] = sv;
        slotOf[v] = su;
    }
}

void FloatRowUpdate::enter(FloatSimplex& e, std::uint32_t r, std::uint32_t c) {
    const std::uint32_t q = slotOf[c], s = slotOf[r];
    const double* rowR = cells + static_cast<std::size_t>(r) * stride;
    double* rowC = cells + static_cast<std::size_t>(c) * stride;
    FloatKind::reciprocal(reciprocal, rowR[q]);
    const double x = reciprocal;
    for (std::uint32_t k = 0; k < nonbasicSlots; ++k)
        FloatKind::negatedProduct(rowC[k], rowR[k], x);
    slotOf[r] = q;
    slotOf[c] = s;
    rowC[q] = x;
    if (weighing) {
        slackMask[q] = hasRow[r] ? ~std::uint64_t(0) : 0;
        weights[c] = 1.0 + maskedSquares(rowC, slackMask.data(), nonbasicSlots);
    }
    TextbookRowUpdate<FloatKind>::enterAlpha(e, r, c, x);
}

void FloatRowUpdate::eliminate(FloatSimplex& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                               const std::vector<std::uint32_t>&, const EpsValue<double>* theta,
                               FloatScratch& scratch) {
    const std::uint32_t q = slotOf[r], s = slotOf[c];
    if (b == c) {
        // r's old row is still whole: nobody writes a nonbasic row in the region.
        const double* rowR = cells + static_cast<std::size_t>(r) * stride;
        double* rowC = cells + static_cast<std::size_t>(c) * stride;
        for (std::uint32_t k = nonbasicSlots; k < e.numVars; ++k)
            FloatKind::negatedProduct(rowC[k], rowR[k], reciprocal);
        FloatKind::setZero(rowC[s]);
        return;
    }
    double* row = cells + static_cast<std::size_t>(b) * stride;
    const double y = row[q];
    if (theta)
        e.shiftValueBy(b, y, *theta, scratch);
    if (FloatKind::isZero(y)) {
        std::swap(row[q], row[s]);
        return;
    }
    row[q] = row[s];
    const double* rowC = cells + static_cast<std::size_t>(c) * stride;
    if (weighing)
        weights[b] = 1.0 + addMultipleWeighed(row, y, rowC, slackMask.data(), nonbasicSlots);
    else
        addMultiple(row, y, rowC, nonbasicSlots);
    TextbookRowUpdate<FloatKind>::eliminateAlpha(e, b, c, y, scratch);
    FloatKind::setZero(row[s]);
}

void FloatRowUpdate::startWeights(const FloatSimplex& e) {
    if (weighing || stride == 0)
        return;
    slackMask.assign(e.numVars, 0);
    for (std::uint32_t j = 0; j < e.numVars; ++j)
        if (slotOf[j] < nonbasicSlots && hasRow[j])
            slackMask[slotOf[j]] = ~std::uint64_t(0);
    weights.assign(e.numVars, 1.0);
    for (std::uint32_t b = 0; b < e.numVars; ++b)
        if (e.basic.contains(b))
            weights[b] = 1.0 + maskedSquares(cells + static_cast<std::size_t>(b) * stride,
                                             slackMask.data(), nonbasicSlots);
    weighing = true;
}

const FloatRowUpdate::Row& FloatRowUpdate::row(const FloatSimplex& e, std::uint32_t i) const {
    if (stride != 0) {
        const double* cellsOfI = cells + static_cast<std::size_t>(i) * stride;
        std::vector<double>& out = e.rows[i].coeffs;
        for (std::uint32_t j = 0; j < e.numVars; ++j)
            out[j] = cellsOfI[slotOf[j]];
    }
    return e.rows[i];
}

const FloatRowUpdate::Row& FloatRowUpdate::alphaRow(const FloatSimplex& e, std::uint32_t i) const {
    return (*e.alphaRows)[i];
}

void FloatRowUpdate::moveNonbasic(FloatSimplex& e, const std::vector<Move>& moves) const {
    TextbookRowUpdate<FloatKind>().moveNonbasic(e, moves);
}
