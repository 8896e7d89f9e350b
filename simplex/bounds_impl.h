// Bounds, value updates and the broken set, outside any pivot. Asserts tighten a bound only
// when it is stronger, record a conflict with the opposite bound at once (the bound stays
// stored), and repair the value: a violated basic variable is marked broken, a violated
// nonbasic one is moved onto the bound with every basic value following it.
#pragma once

#include "simplex/simplex.h"

template <class Kind> void Simplex<Kind>::setLower(std::uint32_t x, const Bound& b) {
    lower[x] = b;
    relaxed = true;
}

template <class Kind> void Simplex<Kind>::setUpper(std::uint32_t x, const Bound& b) {
    upper[x] = b;
    relaxed = true;
}

template <class Kind> void Simplex<Kind>::assertLower(std::uint32_t x, const Bound& b) {
    if (!Kind::tighterLower(lower[x], b))
        return;
    lower[x] = b;
    if (upper[x] < b) {
        satisfied = false;
        return;
    }
    if (Kind::belowLower(values[x], b)) {
        if (basic.contains(x))
            broken.insert(x);
        else
            update(x, Kind::valueOf(b));
    }
}

template <class Kind> void Simplex<Kind>::assertUpper(std::uint32_t x, const Bound& b) {
    if (!Kind::tighterUpper(upper[x], b))
        return;
    upper[x] = b;
    if (b < lower[x]) {
        satisfied = false;
        return;
    }
    if (Kind::aboveUpper(values[x], b)) {
        if (basic.contains(x))
            broken.insert(x);
        else
            update(x, Kind::valueOf(b));
    }
}

// delta = v - values[x]; values[b] += rows[b][x] * delta for every basic b; values[x] = v.
// x itself enters `broken`, so the next check sees work to do and drops it without a pivot.
template <class Kind> void Simplex<Kind>::update(std::uint32_t x, const Value& v) {
    broken.insert(x);
    shiftBasicValues(numVars, x, v - values[x]);
    values[x] = v;
}

template <class Kind>
void Simplex<Kind>::shiftBasicValues(std::uint32_t skip, std::uint32_t j, const Value& d) {
    typename Kind::Scratch& scratch = Kind::threadScratch();
    for (std::uint32_t b = basic.first(); b != numVars; b = basic.next(b))
        if (b != skip)
            shiftValueBy(b, coefficient(b, j), d, scratch);
}

template <class Kind> void Simplex<Kind>::shiftValue(std::uint32_t b, const Value& d) {
    values[b] += d;
    refreshBroken(b);
}

template <class Kind>
void Simplex<Kind>::shiftValueBy(std::uint32_t b, const Number& c, const Value& d,
                                 typename Kind::Scratch& scratch) {
    Kind::addProduct(values[b].real, c, d.real, scratch);
    Kind::addProduct(values[b].eps, c, d.eps, scratch);
    refreshBroken(b);
}

// The flag is written only when it changes: inside a pivot's region that keeps the flags'
// cache lines clean for the thread that scans them next.
template <class Kind> void Simplex<Kind>::refreshBroken(std::uint32_t b) {
    const bool outside = violates(values[b], lower[b], upper[b]);
    if (outside == broken.contains(b))
        return;
    if (outside)
        broken.insert(b);
    else
        broken.erase(b);
}

template <class Kind> void Simplex<Kind>::recomputeBroken() {
    for (std::uint32_t i = 0; i < numVars; ++i) {
        if (basic.contains(i) && violates(values[i], lower[i], upper[i]))
            broken.insert(i);
        else
            broken.erase(i);
    }
}
