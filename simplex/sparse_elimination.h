// Gaussian elimination of what the singletons leave of a sparse basis, one design for both
// number kinds: FloatBasisFactor's nucleus in doubles, SparseModularLu's modulo a word prime.
//
// Markowitz's choice, restricted: the column of fewest live entries (the smaller index on a
// tie), then among its entries within thresholdShare of its largest the row of fewest (the
// smaller row). A column whose largest entry is below Field::pivotTolerance of its largest at
// the start is dependent and left out. Each other row of the column loses it by a multiple of
// the pivot row; the step keeps those multiples (lower) and the pivot row's other entries
// (upper). The field says what a magnitude is (for residues: 1 for any that is not zero, so
// that every such entry may pivot) and does the arithmetic:
//     using Value;                 static constexpr double pivotTolerance;
//     bool isZero(Value);          double magnitude(Value);
//     Value multiplier(Value a, Value pivot);           a / pivot
//     Value subtractProduct(Value x, Value f, Value v); x - f v
//     Value negatedProduct(Value f, Value v);           -(f v), an entry of fill
// Which rows take a multiple, and in which order, depends on the pattern alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Value> struct SparseElimination {
    using Entries = std::vector<std::pair<std::uint32_t, Value>>;
    struct Step {
        std::uint32_t row, column;
        Value pivot;
    };
    std::vector<Step> steps;
    std::vector<Entries> lower, upper; // by step: (row, multiple) and (column, value)
    std::vector<std::uint32_t> dependentColumns;
};

// rows[i]: the entries (column, value) of row i, none zero, empty for a row out of play;
// columns: the columns in play, ascending; rowGone marks the rows out of play and gains the
// pivot rows. False, as soon as it is known, when the factors would hold more than
// entryBudget entries.
template <class Field>
bool eliminateSparsely(const Field& field,
                       std::vector<typename SparseElimination<typename Field::Value>::Entries> rows,
                       const std::vector<std::uint32_t>& columns,
                       std::vector<unsigned char>& rowGone, std::size_t entryBudget,
                       SparseElimination<typename Field::Value>& out) {
    using Number = typename Field::Value;
    using Entries = typename SparseElimination<Number>::Entries;
    constexpr double thresholdShare = 0.1;
    constexpr std::uint32_t none = ~0u;
    const std::uint32_t m = static_cast<std::uint32_t>(rows.size());
    out.steps.clear();
    out.lower.clear();
    out.upper.clear();
    out.dependentColumns.clear();
    std::vector<std::vector<std::uint32_t>> byColumn(m); // by column: rows, maybe stale
    std::vector<std::uint32_t> count(m, 0);              // by column: entries in live rows
    std::vector<double> largestAtStart(m, 0.0);
    std::size_t live = 0, kept = 0; // entries in live rows, and in the steps' lists
    for (std::uint32_t i = 0; i < m; ++i)
        for (const auto& [p, v] : rows[i]) {
            byColumn[p].push_back(i);
            ++count[p];
            ++live;
            largestAtStart[p] = std::max(largestAtStart[p], field.magnitude(v));
        }
    std::vector<unsigned char> columnGone(m, 1);
    for (std::uint32_t p : columns)
        columnGone[p] = 0;
    std::vector<std::uint32_t> slot(m, none); // by column: its index in the row at hand
    const auto valueAt = [&](std::uint32_t i, std::uint32_t p) {
        for (const auto& [q, v] : rows[i])
            if (q == p)
                return v;
        return Number(0);
    };
    for (std::size_t left = columns.size(); left > 0; --left) {
        std::uint32_t c = none;
        for (std::uint32_t p : columns)
            if (!columnGone[p] && (c == none || count[p] < count[c]))
                c = p;
        columnGone[c] = 1;
        double largest = 0.0;
        for (std::uint32_t i : byColumn[c])
            if (!rowGone[i])
                largest = std::max(largest, field.magnitude(valueAt(i, c)));
        if (!(largest > Field::pivotTolerance * largestAtStart[c])) {
            out.dependentColumns.push_back(c);
            continue;
        }
        std::uint32_t r = none;
        for (std::uint32_t i : byColumn[c])
            if (!rowGone[i] && field.magnitude(valueAt(i, c)) >= thresholdShare * largest &&
                (r == none || rows[i].size() < rows[r].size() ||
                 (rows[i].size() == rows[r].size() && i < r)))
                r = i;
        rowGone[r] = 1;
        const Number pivot = valueAt(r, c);
        live -= rows[r].size();
        Entries u;
        for (const auto& [q, v] : rows[r])
            if (q != c) {
                u.emplace_back(q, v);
                --count[q];
            }
        Entries l;
        std::vector<std::uint32_t> others;
        for (std::uint32_t i : byColumn[c])
            if (!rowGone[i])
                others.push_back(i);
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
        for (std::uint32_t i : others) {
            const Number a = valueAt(i, c);
            if (field.isZero(a))
                continue;
            const Number f = field.multiplier(a, pivot);
            l.emplace_back(i, f);
            Entries& row = rows[i];
            for (std::uint32_t k = 0; k < row.size(); ++k)
                slot[row[k].first] = k;
            for (const auto& [q, v] : u) {
                if (slot[q] != none) {
                    row[slot[q]].second = field.subtractProduct(row[slot[q]].second, f, v);
                } else {
                    slot[q] = static_cast<std::uint32_t>(row.size());
                    row.emplace_back(q, field.negatedProduct(f, v));
                    byColumn[q].push_back(i);
                    ++count[q];
                }
            }
            // c leaves the row, and so does every entry that cancelled.
            live -= row.size();
            std::size_t at = 0;
            for (std::size_t k = 0; k < row.size(); ++k) {
                slot[row[k].first] = none;
                if (row[k].first == c)
                    continue;
                if (field.isZero(row[k].second)) {
                    --count[row[k].first];
                    continue;
                }
                row[at++] = row[k];
            }
            row.resize(at);
            live += at;
        }
        kept += 1 + l.size() + u.size();
        out.steps.push_back({r, c, pivot});
        out.lower.push_back(std::move(l));
        out.upper.push_back(std::move(u));
        if (live + kept > entryBudget)
            return false;
    }
    return true;
}
