/*
 * Strips the leading option pairs from a command's arguments, settles the run options from them
 * and passes the rest to runBenchmark. While scanning it only remembers the texts; they are parsed
 * after helpOrWrongCount has let the remaining arguments pass, so a bad value is reported only
 * then.
 */
#include "driver/rule_command.h"

#include <omp.h>

#include <iostream>

namespace {

constexpr unsigned long maxThreads = 4096;

// N of --threads N: a whole number from 1 to maxThreads, in decimal digits only.
bool parseThreads(const std::string& text, const std::string& program, int& threads) {
    // At most four digits reach stoul, so it can neither overflow nor throw. Whatever fails this
    // test becomes 0 and falls to the range check below: "0012" is read as 12, "+4" and "00012"
    // are refused.
    const bool digits = !text.empty() && text.size() <= 4 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long n = digits ? std::stoul(text) : 0;
    if (n < 1 || n > maxThreads) {
        std::cerr << program << ": --threads must be a whole number from 1 to " << maxThreads
                  << ", not '" << text << "'" << std::endl;
        return false;
    }
    threads = static_cast<int>(n);
    return true;
}

} // namespace

const char* const ruleHelp =
    "  --rule NAME       the pivot rule of both engines: bland (the default), greedy or\n"
    "                    steepest (docs/pivot-rules.md); with it, one more line on standard\n"
    "                    error after each run's statistics:\n"
    "                      RULE NAME: float F pivots by the rule and B by bland after S\n"
    "                      switches, exact ...\n";

const char* const threadsHelp =
    "  --threads N       N threads in every parallel region, as OMP_NUM_THREADS=N\n";

int ruleCommandMain(const std::vector<const char*>& given, const std::string& program,
                    const char* help, const RuleCommand& command, RunOptions& options,
                    const RunAction& action) {
    std::vector<const char*> args(given);
    const char* ruleText = nullptr;
    const char* threadsText = nullptr;
    // An option is taken only together with a value, so a lone "--rule" at the end stays among the
    // arguments to be counted. The first argument that is not an accepted option ends the scan,
    // and options after it are not recognised.
    while (args.size() >= 2) {
        const std::string option = args[0];
        if (option == "--rule")
            ruleText = args[1];
        else if (option == "--threads" && command.threadsOption)
            threadsText = args[1];
        else
            break;
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::string synopsis =
        std::string(command.threadsOption ? "[--rule NAME] [--threads N] " : "[--rule NAME] ") +
        benchSynopsis;
    if (std::optional<int> status = helpOrWrongCount(args, program, synopsis, help))
        return *status;
    if (ruleText != nullptr && !parseRule(ruleText, options.rule)) {
        std::cerr << program << ": --rule must be one of " << ruleNames() << ", not '" << ruleText
                  << "'" << std::endl;
        return 2;
    }
    // Zero means that no count was given, since parseThreads accepts none below 1; OpenMP's own
    // setting then stays untouched.
    int threads = 0;
    if (threadsText != nullptr && !parseThreads(threadsText, program, threads))
        return 2;
    if (threads > 0)
        omp_set_num_threads(threads);
    options.reportRule = ruleText != nullptr || command.alwaysReport;
    // The side depends on the rule, so this must follow parseRule. Without factorizedSide the
    // caller's choice stands, and the memory estimate below follows it too.
    if (command.factorizedSide)
        options.side = exactSideFor(options.rule);
    return runBenchmark(program, args.data(), action, options.side == ExactSide::Factorized);
}
