/*
 * Reads the five texts into parameters once, then builds one problem at a time and hands it to the
 * action, so each problem is destroyed before the next is generated; running out of memory ends
 * with status 1.
 */
#include "driver/bench_main.h"

#include <iostream>
#include <new>

int runBenchmark(const std::string& program, const char* const texts[5],
                 const RunAction& action) {
    BenchParams params;
    if (!parseParams(texts, params, program, std::cerr))
        return 2;
    try {
        for (std::uint32_t run = 0; run < params.runs; ++run) {
            Problem problem = generate(params.numVars, params.numConstraints, params.numBlocks,
                                       params.range);
            action(problem);
        }
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << program << ": out of memory: the problem is too large for this machine"
                  << std::endl;
        return 1;
    }
    return 0;
}
