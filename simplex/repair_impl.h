// What can repair a violated basic variable: the bound it violates, whether a nonbasic
// variable of its row can move it back (suitable, the smallest such partner), and whether no
// variable can (a conflict row). The check loop and every rule's choice read these; the
// certificates read the conflict row the same way. A coefficient of zero never makes a
// variable suitable, and all room-to-move tests are strict.
#pragma once

#include "simplex/simplex.h"

template <class Kind>
const typename Kind::Bound* Simplex<Kind>::violatedBound(std::uint32_t i, bool& increase) const {
    if (Kind::belowLower(values[i], lower[i])) {
        increase = true;
        return &lower[i];
    }
    increase = false;
    return Kind::aboveUpper(values[i], upper[i]) ? &upper[i] : nullptr;
}

// i must increase: j is suitable when it can move in the direction of sign(c).
// i must decrease: the opposite direction.
template <class Kind>
std::uint32_t Simplex<Kind>::suitablePartner(std::uint32_t i, bool increase) const {
    for (std::uint32_t j = nonbasic.first(); j != numVars; j = nonbasic.next(j)) {
        if (!mentions(i, j))
            continue;
        if (suitable(j, coefficient(i, j), increase))
            return j;
    }
    return numVars;
}

// c > 0 moves j with the variable, c < 0 against it; c = 0 (or a NaN) not at all.
template <class Kind>
bool Simplex<Kind>::suitable(std::uint32_t j, const Number& c, bool increase) const {
    bool up;
    if (Kind::isPositive(c))
        up = increase;
    else if (Kind::isNegative(c))
        up = !increase;
    else
        return false;
    return up ? Kind::canIncrease(values[j], upper[j]) : Kind::canDecrease(values[j], lower[j]);
}

template <class Kind> bool Simplex<Kind>::isConflictRow(std::uint32_t i) const {
    bool increase;
    return violatedBound(i, increase) && suitablePartner(i, increase) == numVars;
}
