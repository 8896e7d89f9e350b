// Basis export and import. A basis crosses between engines as number-free codes: basic, or
// nonbasic on the upper bound, on the lower bound, or on neither. The importing engine puts
// its nonbasic variables on its own bounds, so the exact engine receives exact bounds.
#pragma once

#include "simplex/simplex.h"

// The upper bound is tested first: a variable on equal bounds is exported as AtUpper.
template <class Kind> std::vector<BasisStatus> Simplex<Kind>::getBasis() const {
    std::vector<BasisStatus> status(numVars, AtZero);
    for (std::uint32_t i = 0; i < numVars; ++i) {
        if (basic.contains(i))
            status[i] = Basic;
        else if (Kind::onBound(values[i], upper[i]))
            status[i] = AtUpper;
        else if (Kind::onBound(values[i], lower[i]))
            status[i] = AtLower;
    }
    return status;
}

template <class Kind>
typename Kind::Value Simplex<Kind>::withinBounds(std::uint32_t i, const Value& v) const {
    if (Kind::belowLower(v, lower[i]))
        return Kind::importTarget(lower[i]);
    if (Kind::aboveUpper(v, upper[i]))
        return Kind::importTarget(upper[i]);
    return v;
}

template <class Kind> bool Simplex<Kind>::placeByCode(std::uint32_t i, BasisStatus code) {
    switch (code) {
    case AtLower:
        values[i] = Kind::importTarget(lower[i]);
        return true;
    case AtUpper:
        values[i] = Kind::importTarget(upper[i]);
        return true;
    case AtZero:
        values[i] = zeroTarget(i);
        return true;
    default:
        return false;
    }
}

// 1. Every variable that should be basic and is not enters in exchange for the smallest
//    basic variable that should leave and whose row mentions it (a zero pivot element
//    cannot be exchanged; when no candidate has a non-zero one, the variable stays
//    nonbasic and the following check pays with extra pivots).
// 2. Every nonbasic variable is moved to the position its code gives, on this engine's
//    own bound (AtZero at zero when zero lies within its bounds, else on the bound zero
//    violates); a Basic code left over by step 1 keeps the variable where it is. Every
//    basic value follows its row.
// 3. `broken` is rebuilt from the basic variables.
//
// Nothing reads the rows between the exchanges but their zero tests, which the row update
// answers in whatever form it holds the rows.
// A row update that installs bases itself (InstallsBasis) does steps 1 and 2 its own way.
template <class Kind> void Simplex<Kind>::setBasis(const std::vector<BasisStatus>& status) {
    if constexpr (InstallsBasis<RowUpdate, Kind>) {
        rowUpdate.install(*this, status);
        listsCurrent = false;
        recomputeBroken();
        return;
    }
    for (std::uint32_t i = 0; i < numVars; ++i) {
        if (status[i] != Basic || basic.contains(i))
            continue;
        for (std::uint32_t j = basic.first(); j != numVars; j = basic.next(j)) {
            if (status[j] != Basic && mentions(j, i)) {
                pivot(j, i);
                break;
            }
        }
    }
    std::vector<Move> moves;
    for (std::uint32_t i = nonbasic.first(); i != numVars; i = nonbasic.next(i)) {
        switch (status[i]) {
        case AtLower:
            moves.emplace_back(i, Kind::importTarget(lower[i]));
            break;
        case AtUpper:
            moves.emplace_back(i, Kind::importTarget(upper[i]));
            break;
        case AtZero:
            moves.emplace_back(i, zeroTarget(i));
            break;
        default:
            break;
        }
    }
    rowUpdate.moveNonbasic(*this, moves);
    recomputeBroken();
}
