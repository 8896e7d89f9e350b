// The pivot rules of the check loop, their settings and their statistics. Bland's rule
// ends by itself; the others choose by size and may cycle on a degenerate problem, so an
// engine following one of them counts, within each check, the pivots in which a variable
// leaves the basis for the second time or later. After
// repeatBase + repeatsPerVariable * numVars such repeats (1000 + 10 per variable) the rest of
// that check follows Bland's rule; at most numVars + that many pivots precede the switch, and
// Bland's rule is finite from there on. The limit grows with the size because repeats do,
// without any cycle: on the benchmark's problems of V x 2V the greedy rule repeated 0.3 times
// per variable at V = 400, 0.8 at 600 and 3.7 at 800 (the steepest rule at most 0.33), and a
// switch at that size would leave the check to Bland's rule and its millions of pivots.
//
//   bland     the smallest broken variable leaves; the smallest suitable partner enters.
//   greedy    the broken variable farthest outside its bound leaves (an epsilon-only
//             violation ranks below every real one); of the suitable partners the one with
//             the largest |coefficient| enters; ties go to the smaller index.
//   steepest  the broken variable b with the largest violation^2 / w_b leaves, w_b being
//             1 + the sum of the squares of b's row at the nonbasic variables that were
//             given rows (the slacks; for a slack b this is its row of the basis inverse);
//             entering as greedy. The float engine keeps the weights in its row sweep,
//             the factorized exact side as dual Devex weights from the entering column;
//             the residue tableau, whose rows live as residues, chooses as greedy.
//   dual      as steepest until the sum of the real violations has gone 100 pivots without a
//             new least in a check (PivotChooser::stallLimit); from then on, in the float
//             engines, the entering partner comes from the dual simplex's ratio test on
//             costs of the check's own. Each variable nonbasic at the switch gets a cost of
//             its own (from 1 to 2, by a hash of its index) in the direction it may move
//             from its bound, nothing when it may move both ways or neither; the reduced
//             costs start at those costs and every pivot updates them from the leaving
//             row. The partner is the suitable one of the
//             smallest |cost / coefficient| (Harris's two passes: within a tolerance of it,
//             the largest |coefficient|), and partners with both bounds finite that the
//             leaving variable can pass while it stays outside its bound flip to their
//             other bound instead (the bound-flipping ratio test). The dual objective of
//             those costs then grows with every pivot that moves it: a measure of progress
//             that the zero costs of the other rules lack, on degenerate problems where
//             they wander. The exact engines choose as steepest.
//
// An engine holds its RuleSettings and its RuleStats; the state of one check (the repeats,
// the switch) lives in the PivotChooser that the check makes (simplex/pivot_chooser.h).
#pragma once

#include <cstdint>
#include <string>

enum class PivotRule { Bland, Greedy, Steepest, Dual };

// "bland", "greedy", "steepest", "dual".
const char* ruleName(PivotRule rule);
// The rule of that name; false for any other text.
bool parseRule(const std::string& text, PivotRule& rule);
// Every name, in the order of the enumeration, separated by ", ".
std::string ruleNames();

// Repeats of a leaving variable within one check before the switch to Bland's rule: a
// base, and so many per variable of the engine.
constexpr std::uint32_t defaultRepeatBase = 1000;
constexpr std::uint32_t defaultRepeatsPerVariable = 10;

// The float engine's tolerances under greedy and steepest (never under Bland's rule, whose
// pivots stay those of its definition; the exact engines keep exact tests). Entries of a
// float row that are exact zeros come out of a pivot as rounding errors, and basic values
// that meet a bound exactly as values a rounding error outside it: pivoting on either fills
// the float tableau with huge values and ends its search in a conflict that the exact side
// must refute pivot by pivot. So a partner whose |coefficient| is below floatPivotTolerance
// times the largest |coefficient| at a nonbasic variable of the row is no partner, and a
// violation whose real part is at most floatViolationTolerance * max(1, |bound|) (or, with a
// real part of zero, whose epsilon part is at most that of the bound's epsilon part) is met.
// The exact side verifies every answer, so these change only the float search's choices.
constexpr double floatPivotTolerance = 1e-9;
constexpr double floatViolationTolerance = 1e-9;

// No variable: an index no engine has.
constexpr std::uint32_t noVariable = 0xffffffffu;

// How every check of an engine chooses its pivots: the rule, and the repeats within one check
// after which the rest of that check follows Bland's rule.
struct RuleSettings {
    PivotRule rule = PivotRule::Bland;
    std::uint32_t repeatBase = defaultRepeatBase;
    std::uint32_t repeatsPerVariable = defaultRepeatsPerVariable;

    // The repeats within one check of an engine of numVars variables before the switch.
    std::uint64_t repeatLimit(std::uint32_t numVars) const {
        return repeatBase + static_cast<std::uint64_t>(repeatsPerVariable) * numVars;
    }
};

// What the rule did, over every check of an engine.
struct RuleStats {
    std::uint64_t blandPivots = 0;       // check-loop pivots made after a switch
    std::uint32_t switches = 0;          // checks that switched to Bland's rule
    std::uint32_t conflict = noVariable; // the row that ended the last check false, if any
};
