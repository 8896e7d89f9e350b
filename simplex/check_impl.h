// The check loop: repair broken basic variables, one pivotAndUpdate each, until nothing is
// broken (true) or a violated variable has no suitable partner in its row (a conflict,
// false). The chooser of the engine's rule (simplex/pivot_chooser.h) names both variables of
// every pivot; under Bland's rule the smallest broken variable leaves and the smallest
// suitable partner enters (simplex/repair_impl.h says which partners are suitable). A hint, a row
// another engine ended its check on, is tried first as a conflict by every rule but Bland's.
#pragma once

#include "simplex/pivot_chooser.h"
#include "simplex/simplex.h"

template <class Kind> bool Simplex<Kind>::check(std::uint32_t hint) {
    if (relaxed) {
        recomputeBroken();
        satisfied = true;
        relaxed = false;
    }
    ruleStats.conflict = noVariable;
    if (!satisfied || broken.empty())
        return satisfied;
    PivotChooser<Kind> chooser(*this);
    if (chooser.triesHint() && hint < numVars && basic.contains(hint) && broken.contains(hint) &&
        isConflictRow(hint)) {
        broken.erase(hint);
        satisfied = false;
        ruleStats.conflict = hint;
        return false;
    }
    while (satisfied) {
        const std::uint32_t i = chooser.leaving();
        if (i == numVars)
            break;
        broken.erase(i);
        bool increase;
        const Bound* target = violatedBound(i, increase);
        const std::uint32_t j = chooser.entering(i, increase);
        if (j == numVars) {
            satisfied = false;
            ruleStats.conflict = i;
            break;
        }
        chooser.pivoted(i);
        pivotAndUpdate(i, j, Kind::valueOf(*target));
        if (listener != nullptr && pivotUpdateCount % CheckListener::pivotsPerNotice == 0)
            listener->pivoted();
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
