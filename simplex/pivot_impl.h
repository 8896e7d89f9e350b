// The pivot: basic r leaves, nonbasic c enters. The calling thread solves r's row for c,
//     c = sum_k (-rows[r][k] / a) * k + (1 / a) * r,
// then every other basic row b with y = rows[b][c] != 0 is rewritten in an OpenMP parallel
// region to no longer mention c:
//     rows[b][j] <- rows[b][j] + y * rows[c][j]   for nonbasic j,
// and alphaRows the same way. The kind's row-update type carries out both steps on the form
// it holds the rows in (the numbers themselves, or their residues); it is called for every
// basic row in the region, c's own included, and may finish there what the update of no
// other row reads. A pivot of the check loop also moves every basic value by its row's
// coefficient of c before the pivot; the row update does that where it reads that
// coefficient: on the thread that rewrites the row, or before the region (the two contracts
// of engine.h). The list of basic variables (ascending, or in the row update's sweepOrder) is
// shared among the threads by the block rule of row_blocks.h, so each row is written by
// exactly one thread and the result depends neither on the thread count nor on the order. The lists
// of basic and nonbasic variables are engine members, kept by every pivot without allocating (a
// pivot trades one entry of each).
#pragma once

#include <algorithm>

#include "simplex/region_work.h"
#include "simplex/row_blocks.h"
#include "simplex/simplex.h"

namespace simplex_detail {

// Shared by all threads of one pivot's region; read only while it runs.
template <class Kind> struct RowUpdateTask {
    Simplex<Kind>* engine;                       // the engine being pivoted
    std::uint32_t leaving;                       // the leaving variable r
    std::uint32_t column;                        // the entering variable c
    const std::vector<std::uint32_t>* basicList; // basic variables after the exchange, in the
                                                 // order they are swept (SweepOrder)
    const std::vector<std::uint32_t>* nonbasic;  // nonbasic variables after it, ascending
    const typename Kind::Value* theta;           // the step of the values, or null
};

// In the ascending list, out leaves and in takes its place in the order; the vector keeps
// its size and so never allocates.
inline void trade(std::vector<std::uint32_t>& list, std::uint32_t out, std::uint32_t in) {
    auto gone = std::lower_bound(list.begin(), list.end(), out);
    auto place = std::lower_bound(list.begin(), list.end(), in);
    if (place <= gone) { // in < out: shift [place, gone) one up
        std::move_backward(place, gone, gone + 1);
        *place = in;
    } else { // out < in: shift (gone, place) one down
        std::move(gone + 1, place, gone);
        *(place - 1) = in;
    }
}

// The body of every thread: rewrites the basic rows of this thread's block (the row update
// leaves c's own row as enter wrote it, or finishes it).
template <class Kind> void updateBasicRows(const RowUpdateTask<Kind>* task) {
    Simplex<Kind>& e = *task->engine;
    const std::vector<std::uint32_t>& list = *task->basicList;
    std::size_t begin, end;
    threadBlock(list.size(), begin, end);
    if (begin == end)
        return;
    typename Kind::Scratch& scratch = Kind::threadScratch();
    for (std::size_t p = begin; p < end; ++p) {
        if constexpr (MovesValuesInEliminate<typename Simplex<Kind>::RowUpdate, Kind>)
            e.rowUpdate.eliminate(e, list[p], task->leaving, task->column, *task->nonbasic,
                                  task->theta, scratch);
        else
            e.rowUpdate.eliminate(e, list[p], task->leaving, task->column, *task->nonbasic,
                                  scratch);
    }
}

} // namespace simplex_detail

template <class Kind> void Simplex<Kind>::refreshLists() {
    if (listsCurrent)
        return;
    basicList.clear();
    nonbasicList.clear();
    for (std::uint32_t i = 0; i < numVars; ++i)
        (basic.contains(i) ? basicList : nonbasicList).push_back(i);
    listsCurrent = true;
}

template <class Kind>
void Simplex<Kind>::exchange(std::uint32_t r, std::uint32_t c, const Value* theta) {
    if constexpr (MovesValuesInEnter<RowUpdate, Kind>)
        rowUpdate.enter(*this, r, c, theta);
    else
        rowUpdate.enter(*this, r, c);

    basic.insert(c);
    nonbasic.erase(c);
    nonbasic.insert(r);
    basic.erase(r);

    if (listsCurrent) {
        simplex_detail::trade(basicList, r, c);
        simplex_detail::trade(nonbasicList, c, r);
    } else {
        refreshLists();
    }

    // A row update that holds no rows has none to rewrite: no region is opened for it.
    if constexpr (!HoldsNoRows<RowUpdate>) {
        const std::vector<std::uint32_t>* swept = &basicList;
        if constexpr (SweepOrder<RowUpdate>)
            swept = &rowUpdate.sweepOrder;
        simplex_detail::RowUpdateTask<Kind> task{this, r, c, swept, &nonbasicList, theta};
        bool region = true;
        if constexpr (requires(RowUpdate & u) { u.sweepWork(std::size_t()); })
            region = worthRegion(rowUpdate.sweepWork(swept->size()));
#pragma omp parallel if (region)
        simplex_detail::updateBasicRows(&task);
    }

    ++pivotCount;
}
