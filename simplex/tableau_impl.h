// Construction and rows. The sets and bounds are allocated here once; later operations never
// reallocate them, but for addSlack, which adds a variable between checks. `rows` are allocated
// here with their coefficients unless the row update fills them where they are read (RowsOnDemand),
// and `alphaRows` too unless it holds no rows to rewrite (HoldsNoRows). The default teardown frees
// alphaRows before its names (members go in reverse order of declaration).
#pragma once

#include <stdexcept>
#include <string>

#include "simplex/simplex.h"

namespace simplex_detail {
// The names of a row built without coefficients (RowsOnDemand).
inline const std::vector<std::string> noNames;
} // namespace simplex_detail

template <class Kind>
Simplex<Kind>::Simplex(const std::vector<std::string>& n)
    : numVars(static_cast<std::uint32_t>(n.size())), names(&n),
      rows(n.size(), Row(RowsOnDemand<RowUpdate> ? &simplex_detail::noNames : &n)),
      lower(n.size(), Kind::absentLower()), upper(n.size(), Kind::absentUpper()), values(n.size()),
      basic(numVars), nonbasic(numVars), broken(numVars) {
    for (std::uint32_t i = 0; i < numVars; ++i)
        nonbasic.insert(i);
    basicList.reserve(numVars);
    nonbasicList.reserve(numVars);
}

// Slack variable firstSlack + k starts as 1 times constraint k: alphaRows[firstSlack+k][k] = 1.
template <class Kind>
Simplex<Kind>::Simplex(const std::vector<std::string>& n, std::uint32_t firstSlack) : Simplex(n) {
    alphaCount = numVars - firstSlack;
    alphaNames.reset(makeAlphaNames(alphaCount));
    if constexpr (HoldsNoRows<RowUpdate>) {
        alphaRows = std::make_unique<std::vector<Row>>(numVars, Row(&simplex_detail::noNames));
        return;
    }
    alphaRows = std::make_unique<std::vector<Row>>(numVars, Row(alphaNames.get()));
    for (std::uint32_t k = 0; k < alphaCount; ++k)
        (*alphaRows)[firstSlack + k].coeffs[k] = Number(1);
}

template <class Kind> void Simplex<Kind>::addRow(std::uint32_t i, const Row& expr) {
    rowUpdate.addRow(*this, i, expr);
    basic.insert(i);
    nonbasic.erase(i);
    listsCurrent = false;
}

template <class Kind> void Simplex<Kind>::addRow(std::uint32_t i, const Entries& entries) {
    rowUpdate.addRow(*this, i, entries);
    basic.insert(i);
    nonbasic.erase(i);
    listsCurrent = false;
}

template <class Kind> std::uint32_t Simplex<Kind>::addSlack(const Entries& entries) {
    if constexpr (requires { rowUpdate.addSlack(*this, numVars, entries); }) {
        const std::uint32_t i = numVars++;
        rows.emplace_back(RowsOnDemand<RowUpdate> ? &simplex_detail::noNames : names);
        lower.push_back(Kind::absentLower());
        upper.push_back(Kind::absentUpper());
        values.emplace_back();
        basic.grow(numVars);
        nonbasic.grow(numVars);
        broken.grow(numVars);
        if (alphaRows) {
            alphaNames->push_back("alpha" + std::to_string(alphaCount++));
            alphaRows->emplace_back(&simplex_detail::noNames);
        }
        rowUpdate.addSlack(*this, i, entries);
        basic.insert(i);
        listsCurrent = false;
        return i;
    } else {
        throw std::logic_error("this engine holds a fixed set of variables");
    }
}
