#include "driver/rule_options.h"

#include <omp.h>

namespace {

constexpr unsigned long maxThreads = 4096;

} // namespace

Option ruleOption(RunOptions& options, const char* engines) {
    return {"--rule", "NAME",
            std::string("the pivot rule of ") + engines +
                ": bland (the default), greedy or steepest; with it, one more line on "
                "standard error after each run's statistics, on the pivots made by the rule "
                "(man lrabench-run tells the rules and the line)",
            [&options](const std::string& text) {
                if (!parseRule(text, options.rule))
                    return "--rule must be one of " + ruleNames() + ", not '" + text + "'";
                options.reportRule = true;
                return std::string();
            }};
}

Option threadsOption() {
    return {"--threads", "N", "N threads in every parallel region, as OMP_NUM_THREADS=N",
            [](const std::string& text) {
                // Decimal digits only: strtol's sign, blanks and trailing text are refused.
                const bool digits = !text.empty() && text.size() <= 4 &&
                                    text.find_first_not_of("0123456789") == std::string::npos;
                const unsigned long n = digits ? std::stoul(text) : 0;
                if (n < 1 || n > maxThreads)
                    return "--threads must be a whole number from 1 to " +
                           std::to_string(maxThreads) + ", not '" + text + "'";
                omp_set_num_threads(static_cast<int>(n));
                return std::string();
            }};
}
