/*
 * Converts pivot rules to names and back; parsing and listing both take their spelling from
 * ruleName.
 */
#include "simplex/pivot_rule.h"

namespace {

// A rule missing here is neither parsed nor listed; ruleNames keeps this order.
constexpr PivotRule rules[] = {PivotRule::Bland, PivotRule::Greedy, PivotRule::Steepest,
                               PivotRule::Dual};

} // namespace

const char* ruleName(PivotRule rule) {
    switch (rule) {
    case PivotRule::Greedy:
        return "greedy";
    case PivotRule::Steepest:
        return "steepest";
    case PivotRule::Dual:
        return "dual";
    // Bland has no case of its own and lands here.
    default:
        return "bland";
    }
}

// The match is exact, case included; on false, rule keeps its previous value.
bool parseRule(const std::string& text, PivotRule& rule) {
    for (PivotRule r : rules) {
        if (text == ruleName(r)) {
            rule = r;
            return true;
        }
    }
    return false;
}

std::string ruleNames() {
    std::string names;
    for (PivotRule r : rules) {
        if (!names.empty())
            names += ", ";
        names += ruleName(r);
    }
    return names;
}
