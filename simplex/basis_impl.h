// Basis export and import. A basis crosses between engines as number-free codes: basic, or
// nonbasic on the upper bound, on the lower bound, or on neither. The importing engine puts
// its nonbasic variables on its own bounds, so the exact engine receives exact bounds.
#pragma once

#include "simplex/simplex.h"

// The upper bound is tested first: a variable on equal bounds is exported as AtUpper.
template <class Kind>
std::vector<BasisStatus> Simplex<Kind>::getBasis() const {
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

// 1. Every variable that should be basic and is not enters in exchange for the smallest
//    basic variable that should leave and whose row mentions it (a zero pivot element
//    cannot be exchanged; when no candidate has a non-zero one, the variable stays
//    nonbasic and the following check pays with extra pivots).
// 2. Every nonbasic variable is moved to the position its code gives, on this engine's
//    own bound; a Basic code left over by step 1 keeps the variable where it is.
// 3. `broken` is rebuilt from the basic variables.
//
// Nothing reads the rows between the exchanges but their zero tests, so the exact engine
// defers lowest terms across them (exact_row_scale.h) and settles the rows once at the end.
template <class Kind>
void Simplex<Kind>::setBasis(const std::vector<BasisStatus>& status) {
    bool exchanged = false;
    for (std::uint32_t i = 0; i < numVars; ++i) {
        if (status[i] != Basic || basic.contains(i))
            continue;
        for (std::uint32_t j = basic.first(); j != numVars; j = basic.next(j)) {
            if (status[j] != Basic && !Kind::isZero(rows[j].coeffs[i])) {
                if (!exchanged)
                    Kind::deferRows(rowScale, rows, alphaRows.get(), basic);
                exchanged = true;
                pivot(j, i);
                break;
            }
        }
    }
    if (exchanged)
        Kind::settleRows(rowScale, rows, alphaRows.get(), basic);
    for (std::uint32_t i = nonbasic.first(); i != numVars; i = nonbasic.next(i)) {
        switch (status[i]) {
        case AtLower:
            update(i, Kind::importTarget(lower[i]));
            break;
        case AtUpper:
            update(i, Kind::importTarget(upper[i]));
            break;
        case AtZero:
            update(i, Value());
            break;
        default:
            break;
        }
    }
    recomputeBroken();
}
