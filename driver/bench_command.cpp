/*
 * Turns a command line of five operands into a series of generated problems, each handed to a
 * caller's action. The command line is read first, and a status from that step ends the program
 * before anything is generated. Otherwise the five texts go to runBenchmark, which parses them and
 * alternates generating and acting, one problem at a time. With a progress meter, the action is
 * wrapped so that the meter hears of each run first.
 */
#include "driver/bench_command.h"

#include <iostream>
#include <new>

#include "hybrid/progress_meter.h"
#include "limits/failure.h"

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
        // Pushes out what finished runs left buffered in std::cout before the exit call.
        std::cout.flush();
        exitOutOfMemory();
    }
    return 0;
}

const char* const benchOperands = "runs numVars numConstraints numBlocks range";

const char* const parameterHelp =
    "  runs            problems to generate and solve (0 or more)\n"
    "  numVars         problem variables per problem\n"
    "  numConstraints  constraints per problem\n"
    "  numBlocks       checks per problem, 1 to numConstraints (1 when there are none)\n"
    "  range           coefficients and bounds lie between -(range-1) and range-1\n";

std::optional<int> readBenchCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                        std::vector<std::string>& texts) {
    // A status here is final and is passed up; nullopt means carry on with the operands in texts.
    if (std::optional<int> status = readCommandLine(line, argc, argv, texts))
        return status;
    if (texts.size() == 5)
        return std::nullopt;
    const std::string given = texts.empty()       ? std::string("no arguments")
                              : texts.size() == 1 ? std::string("1 argument")
                                                  : std::to_string(texts.size()) + " arguments";
    return refuse(line.program, given + ", but 5 are needed: " + benchOperands);
}

int benchCommandMain(const CommandLine& line, int argc, const char* const* argv,
                     const RunAction& action) {
    return benchCommandMain(line, argc, argv, {}, action);
}

int benchCommandMain(const CommandLine& line, int argc, const char* const* argv,
                     const std::function<bool()>& factorized, const RunAction& action) {
    std::vector<std::string> texts;
    if (std::optional<int> status = readBenchCommandLine(line, argc, argv, texts))
        return *status;
    // These pointers borrow from texts, which must stay unchanged until runBenchmark returns.
    const char* const five[5] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(),
                                 texts[3].c_str(), texts[4].c_str()};
    // Asked only after the command line is read, so the answer can depend on parsed options. An
    // empty function counts as false; calling it would throw.
    const bool factorizedSide = factorized && factorized();
    ProgressMeter* meter = showProgressOnTerminal(line.program);
    if (meter == nullptr)
        return runBenchmark(line.program, five, action, factorizedSide);
    std::uint64_t run = 0;
    return runBenchmark(
        line.program, five,
        [&](const Problem& p) {
            // Incremented before use, so runs count from 1.
            meter->startRun(++run);
            action(p);
        },
        factorizedSide);
}
