#include "driver/command_line.h"

#include <cstring>
#include <iostream>
#include <new>

#include "driver/failure.h"

int runBenchmark(const std::string& program, const char* const texts[5], const RunAction& action,
                 bool factorized) {
    installFailureHandlers(program);
    BenchParams params;
    if (!parseParams(texts, params, program, std::cerr, factorized))
        return 2;
    try {
        for (std::uint32_t run = 0; run < params.runs; ++run) {
            Problem problem =
                generate(params.numVars, params.numConstraints, params.numBlocks, params.range);
            action(problem);
        }
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        exitOutOfMemory();
    }
    return 0;
}

const char* const benchSynopsis = "runs numVars numConstraints numBlocks range";

const char* const parameterHelp =
    "  runs            problems to generate and solve (0 or more)\n"
    "  numVars         problem variables per problem\n"
    "  numConstraints  constraints per problem\n"
    "  numBlocks       checks per problem, 1 to numConstraints (1 when there are none)\n"
    "  range           coefficients and bounds lie between -(range-1) and range-1\n";

std::optional<int> helpOrWrongCount(const std::vector<const char*>& args,
                                    const std::string& program, const std::string& synopsis,
                                    const char* help) {
    if (args.size() == 1 &&
        (std::strcmp(args[0], "--help") == 0 || std::strcmp(args[0], "-h") == 0)) {
        std::cout << help;
        return 0;
    }
    if (args.size() != 5) {
        std::cerr << "usage: " << program << ' ' << synopsis << " (see --help)" << std::endl;
        return 2;
    }
    return std::nullopt;
}

int commandMain(const std::vector<const char*>& args, const std::string& program, const char* help,
                const RunAction& action) {
    if (std::optional<int> status = helpOrWrongCount(args, program, benchSynopsis, help))
        return *status;
    return runBenchmark(program, args.data(), action);
}
