// The check loop, by Bland's rule: repair the smallest broken basic variable with the
// smallest suitable nonbasic variable of its row, until nothing is broken (true) or a
// violated variable has no suitable partner (a conflict, false). A coefficient of zero never
// makes a variable suitable, and all room-to-move tests are strict.
#pragma once

#include "simplex/choose_impl.h"
#include "simplex/simplex.h"

template <class Kind> bool Simplex<Kind>::check() {
    if (choice.rule != PivotRule::Bland)
        return checkByRule(*this);
    if (relaxed) {
        recomputeBroken();
        satisfied = true;
        relaxed = false;
    }
    while (satisfied) {
        std::uint32_t i = broken.first();
        if (i == numVars)
            break;
        broken.erase(i);
        bool increase;
        const Bound* target;
        if (Kind::belowLower(values[i], lower[i])) {
            increase = true;
            target = &lower[i];
        } else if (Kind::aboveUpper(values[i], upper[i])) {
            increase = false;
            target = &upper[i];
        } else {
            continue;
        }
        // i must increase: j enters when it can move in the direction of sign(c).
        // i must decrease: the opposite direction.
        std::uint32_t entering = numVars;
        for (std::uint32_t j = nonbasic.first(); j != numVars; j = nonbasic.next(j)) {
            if (!mentions(i, j))
                continue;
            const Number& c = coefficient(i, j);
            bool up;
            if (Kind::isPositive(c))
                up = increase;
            else if (Kind::isNegative(c))
                up = !increase;
            else
                continue;
            if (up ? Kind::canIncrease(values[j], upper[j])
                   : Kind::canDecrease(values[j], lower[j])) {
                entering = j;
                break;
            }
        }
        if (entering == numVars)
            satisfied = false;
        else
            pivotAndUpdate(i, entering, Kind::valueOf(*target));
    }
    return satisfied;
}

// theta = (v - values[i]) / a, part by part; values[i] = v; the exchange, in which every
// other basic k moves by rows[k][j] * theta; then j moves by theta.
template <class Kind>
void Simplex<Kind>::pivotAndUpdate(std::uint32_t i, std::uint32_t j, const Value& v) {
    const Number& a = coefficient(i, j);
    Value theta = (v - values[i]) / a;
    values[i] = v;
    broken.erase(i);
    exchange(i, j, &theta);
    shiftValue(j, theta);
    ++pivotUpdateCount;
}
