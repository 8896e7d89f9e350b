// Peeling the singletons of a square sparsity pattern: the first step of both sparse LU
// factorizations of a basis (simplex/sparse_factor.h, exact; simplex/float_basis_factor.h,
// in doubles). A row with one entry left among the rows and columns still in play pivots on
// that entry (forward, in the order the rows come); when no row waits, a column with one entry
// left does (backward). What neither takes is the nucleus.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct SingletonPeel {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> forward;  // (row, column), in order
    std::vector<std::pair<std::uint32_t, std::uint32_t>> backward; // (row, column), in order
    std::vector<unsigned char> rowGone, columnGone;                // taken by a pivot
};

namespace singleton_peel_detail {
inline std::uint32_t indexOf(std::uint32_t i) { return i; }
template <class T> std::uint32_t indexOf(const std::pair<std::uint32_t, T>& entry) {
    return entry.first;
}
} // namespace singleton_peel_detail

// byRow[r] lists the columns of row r's entries and byColumn[c] the rows of column c's, each
// as the index itself or as the first of a pair; every entry listed is non-zero.
template <class ByRow, class ByColumn>
SingletonPeel peelSingletons(const ByRow& byRow, const ByColumn& byColumn) {
    using singleton_peel_detail::indexOf;
    const std::uint32_t k = static_cast<std::uint32_t>(byRow.size());
    SingletonPeel peel;
    peel.rowGone.assign(k, 0);
    peel.columnGone.assign(k, 0);
    std::vector<std::uint32_t> rowCount(k), columnCount(k);
    std::vector<std::uint32_t> rowQueue, columnQueue;
    for (std::uint32_t i = 0; i < k; ++i) {
        rowCount[i] = static_cast<std::uint32_t>(byRow[i].size());
        columnCount[i] = static_cast<std::uint32_t>(byColumn[i].size());
        if (rowCount[i] == 1)
            rowQueue.push_back(i);
        if (columnCount[i] == 1)
            columnQueue.push_back(i);
    }
    // Each line of the list still in play loses one entry; those left with one wait.
    const auto lose = [&](const auto& list, const std::vector<unsigned char>& gone,
                          std::vector<std::uint32_t>& count, std::vector<std::uint32_t>& queue) {
        for (const auto& entry : list)
            if (!gone[indexOf(entry)] && --count[indexOf(entry)] == 1)
                queue.push_back(indexOf(entry));
    };
    // The one index of the list still in play.
    const auto left = [&](const auto& list, const std::vector<unsigned char>& gone) {
        std::uint32_t at = 0;
        for (const auto& entry : list)
            if (!gone[indexOf(entry)])
                at = indexOf(entry);
        return at;
    };
    const auto remove = [&](std::uint32_t r, std::uint32_t c) {
        peel.rowGone[r] = peel.columnGone[c] = 1;
        lose(byRow[r], peel.columnGone, columnCount, columnQueue);
        lose(byColumn[c], peel.rowGone, rowCount, rowQueue);
    };
    std::size_t nextRow = 0, nextColumn = 0;
    while (nextRow < rowQueue.size() || nextColumn < columnQueue.size()) {
        while (nextRow < rowQueue.size()) {
            const std::uint32_t r = rowQueue[nextRow++];
            if (peel.rowGone[r] || rowCount[r] != 1)
                continue;
            const std::uint32_t c = left(byRow[r], peel.columnGone);
            peel.forward.emplace_back(r, c);
            remove(r, c);
        }
        if (nextColumn < columnQueue.size()) {
            const std::uint32_t c = columnQueue[nextColumn++];
            if (peel.columnGone[c] || columnCount[c] != 1)
                continue;
            const std::uint32_t r = left(byColumn[c], peel.rowGone);
            peel.backward.emplace_back(r, c);
            remove(r, c);
        }
    }
    return peel;
}
