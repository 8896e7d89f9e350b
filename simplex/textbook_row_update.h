// The row update as written: every coefficient of the tableau is a Number held in `rows`
// and `alphaRows`, and a pivot rewrites them in place with the kind's own arithmetic,
//     x = 1 / a,   rows[c][k] = (-rows[r][k]) * x,   rows[c][r] = x,   rows[c][c] = 0,
//     rows[b][j] = rows[b][j] + y * rows[c][j]   for nonbasic j, with y = rows[b][c],
// and the multiplier rows alike. The exact engine falls back on it (and moves the values in
// its own enter); the float update borrows its multiplier steps.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "problem/linear_expr.h"

template <class Kind> struct Simplex;

template <class Kind> struct TextbookRowUpdate {
    using Number = typename Kind::Number;
    using Move = std::pair<std::uint32_t, typename Kind::Value>;

    // The new row of c from the row of r, on the calling thread, before the sets change.
    void enter(Simplex<Kind>& e, std::uint32_t r, std::uint32_t c) const {
        Number x;
        Kind::reciprocal(x, e.rows[r].coeffs[c]);
        const Number* rowR = e.rows[r].coeffs.data();
        Number* rowC = e.rows[c].coeffs.data();
        for (std::uint32_t k = 0; k < e.numVars; ++k)
            Kind::negatedProduct(rowC[k], rowR[k], x);
        rowC[r] = x;
        Kind::setZero(rowC[c]);
        enterAlpha(e, r, c, x);
    }

    // The multiplier row of c from that of r, with x = 1 / rows[r][c].
    static void enterAlpha(Simplex<Kind>& e, std::uint32_t r, std::uint32_t c, const Number& x) {
        if (!e.alphaRows || e.alphaCount == 0)
            return;
        const Number* alphaR = (*e.alphaRows)[r].coeffs.data();
        Number* alphaC = (*e.alphaRows)[c].coeffs.data();
        for (std::uint32_t k = 0; k < e.alphaCount; ++k)
            Kind::negatedProduct(alphaC[k], alphaR[k], x);
    }

    // Basic row b no longer mentions c; nonbasic holds the columns after the exchange. A row
    // with y = 0 stays exactly as it was, and so does c's own.
    void eliminate(Simplex<Kind>& e, std::uint32_t b, std::uint32_t, std::uint32_t c,
                   const std::vector<std::uint32_t>& nonbasic,
                   typename Kind::Scratch& scratch) const {
        if (b == c)
            return;
        Number* rowB = e.rows[b].coeffs.data();
        const Number& y = rowB[c];
        if (Kind::isZero(y))
            return;
        const Number* rowC = e.rows[c].coeffs.data();
        for (std::uint32_t j : nonbasic)
            Kind::addProduct(rowB[j], y, rowC[j], scratch);
        eliminateAlpha(e, b, c, y, scratch);
        Kind::setZero(rowB[c]);
    }

    // alphaRows[b] += y * alphaRows[c], for the y = rows[b][c] != 0 of the pivot.
    static void eliminateAlpha(Simplex<Kind>& e, std::uint32_t b, std::uint32_t c, const Number& y,
                               typename Kind::Scratch& scratch) {
        if (!e.alphaRows || e.alphaCount == 0)
            return;
        Number* alphaB = (*e.alphaRows)[b].coeffs.data();
        const Number* alphaC = (*e.alphaRows)[c].coeffs.data();
        for (std::uint32_t k = 0; k < e.alphaCount; ++k)
            Kind::addProduct(alphaB[k], y, alphaC[k], scratch);
    }

    // Each nonbasic variable of moves goes to its value, every basic value following its row.
    void moveNonbasic(Simplex<Kind>& e, const std::vector<Move>& moves) const {
        for (const Move& m : moves)
            e.update(m.first, m.second);
    }
};
