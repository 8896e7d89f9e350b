/*
 * Builds the table entries for --rule and --threads: each pairs its help text with a function that
 * checks the typed value and applies it as soon as it is read. The rule is stored in the caller's
 * variables, which must outlive the returned Option, while the thread count goes to setUserTeam.
 */
#include "driver/rule_options.h"

#include "driver/team_size.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace {

constexpr unsigned long maxThreads = 4096;

// "bland (the default), greedy, steepest or dual", the default marked wherever it stands.
std::string ruleChoices(PivotRule defaultRule) {
    // The help lists the rules named here, but the refusal takes its list from ruleNames(), so a
    // new rule has to be added here as well.
    const PivotRule all[] = {PivotRule::Bland, PivotRule::Greedy, PivotRule::Steepest,
                             PivotRule::Dual};
    std::string text;
    for (std::size_t k = 0; k < std::size(all); ++k) {
        text += k == 0 ? "" : k + 1 == std::size(all) ? " or " : ", ";
        text += ruleName(all[k]);
        if (all[k] == defaultRule)
            text += " (the default)";
    }
    return text;
}

} // namespace

Option ruleOption(PivotRule& rule, const char* engines, bool* reportRule, PivotRule defaultRule) {
    // The default only marks a word in the help; rule is not set to it, so the caller must
    // initialise rule to match.
    std::string help =
        std::string("the pivot rule of ") + engines + ": " + ruleChoices(defaultRule);
    help += reportRule ? "; with it, one more line on standard error after each run's statistics, "
                         "on the pivots made by the rule (man lrabench-run tells the rules and "
                         "the line)"
                       : " (man lrabench-run tells the rules)";
    return {"--rule", "NAME", help, [&rule, reportRule](const std::string& text) {
                if (!parseRule(text, rule))
                    return "--rule must be one of " + ruleNames() + ", not '" + text + "'";
                // Reached only with a valid rule, so a refused one never switches the report on.
                if (reportRule)
                    *reportRule = true;
                return std::string();
            }};
}

Option threadsOption() {
    return {"--threads", "N",
            "N threads in every parallel region, as OMP_NUM_THREADS=N; without either, "
            "a team sized by the problem and the cores idle when the first region opens",
            [](const std::string& text) {
                // Decimal digits only: strtol's sign, blanks and trailing text are refused.
                const bool digits = !text.empty() && text.size() <= 4 &&
                                    text.find_first_not_of("0123456789") == std::string::npos;
                // Text that fails the digit test becomes 0 and is refused by the range check:
                // "4097" is converted and found too large, "10000" is never converted.
                const unsigned long n = digits ? std::stoul(text) : 0;
                if (n < 1 || n > maxThreads)
                    return "--threads must be a whole number from 1 to " +
                           std::to_string(maxThreads) + ", not '" + text + "'";
                setUserTeam(static_cast<unsigned>(n));
                return std::string();
            }};
}
