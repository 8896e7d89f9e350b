// The pivot: basic r leaves, nonbasic c enters. The calling thread solves r's row for c,
//     c = sum_k (-rows[r][k] / a) * k + (1 / a) * r,
// then every other basic row b with y = rows[b][c] != 0 is rewritten in an OpenMP parallel
// region to no longer mention c:
//     rows[b][j] <- rows[b][j] + y * rows[c][j]   for nonbasic j,
// and alphaRows the same way. The list of basic variables is cut by position into equal
// contiguous blocks, one per thread (the block rule of a static schedule), so each row is
// written by exactly one thread and the result does not depend on the thread count. The
// lists of basic and nonbasic variables are engine members, refilled by every pivot without
// allocating; a float row is rewritten in one vector sweep that stores only its nonbasic
// entries, so every other entry keeps its bits.
#pragma once

#include <omp.h>

#include "simplex/simplex.h"

namespace simplex_detail {

// Shared by all threads of one pivot's region; read only while it runs.
template <class Kind>
struct RowUpdateTask {
    Simplex<Kind>* engine;                       // the engine being pivoted
    std::uint32_t column;                        // the entering variable c
    const std::vector<std::uint32_t>* basicList; // basic variables after the exchange, ascending
    PivotColumns nonbasic;                       // nonbasic variables after it
};

// Positions [begin, end) of list p of n entries for thread t of T: q = ceil(n / T).
inline void blockOf(std::size_t n, std::size_t t, std::size_t threads, std::size_t& begin,
                    std::size_t& end) {
    std::size_t q = n / threads + (n % threads != 0 ? 1 : 0);
    begin = t * q;
    end = begin + q;
    if (begin > n)
        begin = n;
    if (end > n)
        end = n;
}

// The body of every thread: rewrites the basic rows of this thread's block.
template <class Kind>
void updateBasicRows(const RowUpdateTask<Kind>* task) {
    using Number = typename Kind::Number;
    Simplex<Kind>& e = *task->engine;
    const std::uint32_t c = task->column;
    const std::vector<std::uint32_t>& list = *task->basicList;
    const PivotColumns& nonbasic = task->nonbasic;
    std::size_t begin, end;
    blockOf(list.size(), static_cast<std::size_t>(omp_get_thread_num()),
            static_cast<std::size_t>(omp_get_num_threads()), begin, end);
    if (begin == end)
        return;
    typename Kind::Scratch& scratch = Kind::threadScratch();
    const Number* rowC = e.rows[c].coeffs.data();
    const Number* alphaC =
        (e.alphaRows && e.alphaCount != 0) ? (*e.alphaRows)[c].coeffs.data() : nullptr;
    for (std::size_t p = begin; p < end; ++p) {
        std::uint32_t b = list[p];
        if (b == c)
            continue;
        Number* rowB = e.rows[b].coeffs.data();
        const Number& y = rowB[c];
        if (Kind::isZero(y)) {
            Kind::keepRow(e.rowScale, rowB, nonbasic);
            if (alphaC)
                Kind::keepRow(e.rowScale, (*e.alphaRows)[b].coeffs.data(),
                              AllColumns{e.alphaCount});
            continue;
        }
        Kind::addMultiple(e.rowScale, false, rowB, y, rowC, nonbasic, scratch);
        if (alphaC) {
            Number* alphaB = (*e.alphaRows)[b].coeffs.data();
            Kind::addMultiple(e.rowScale, true, alphaB, y, alphaC,
                              AllColumns{e.alphaCount}, scratch);
        }
        Kind::setZero(rowB[c]);
    }
}

}  // namespace simplex_detail

template <class Kind>
void Simplex<Kind>::pivot(std::uint32_t r, std::uint32_t c) {
    const bool withAlpha = alphaRows && alphaCount != 0;
    std::vector<Number>* alphaR = withAlpha ? &(*alphaRows)[r].coeffs : nullptr;
    std::vector<Number>* alphaC = withAlpha ? &(*alphaRows)[c].coeffs : nullptr;
    if (Kind::deferred(rowScale)) {
        Kind::deferredEnteringRow(rowScale, rows[r].coeffs, rows[c].coeffs, r, c, alphaR, alphaC);
    } else {
        Number x;
        Kind::reciprocal(x, rows[r].coeffs[c]);
        const Number* rowR = rows[r].coeffs.data();
        Number* rowC = rows[c].coeffs.data();
        for (std::uint32_t k = 0; k < numVars; ++k)
            Kind::negatedProduct(rowC[k], rowR[k], x);
        rowC[r] = x;
        Kind::setZero(rowC[c]);
        if (withAlpha)
            for (std::uint32_t k = 0; k < alphaCount; ++k)
                Kind::negatedProduct((*alphaC)[k], (*alphaR)[k], x);
    }

    basic.insert(c);
    nonbasic.erase(c);
    nonbasic.insert(r);
    basic.erase(r);

    basicList.clear();
    nonbasicList.clear();
    for (std::uint32_t i = 0; i < numVars; ++i)
        (basic.contains(i) ? basicList : nonbasicList).push_back(i);

    Kind::preparePivot(rowScale, numVars, rows[r].coeffs[c], rows[c].coeffs.data(), nonbasicList,
                       withAlpha ? alphaC->data() : nullptr, alphaCount);
    simplex_detail::RowUpdateTask<Kind> task{this, c, &basicList,
                                             PivotColumns{&nonbasicList, nonbasic.flags.get()}};
#pragma omp parallel
    simplex_detail::updateBasicRows(&task);
    Kind::finishPivot(rowScale, rows[r].coeffs, alphaR);

    ++pivotCount;
}
