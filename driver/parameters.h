// The five benchmark parameters and their limits. Values outside the limits never reach the
// generator, whose arithmetic is undefined there, and a problem too large for the machine's
// memory (limits/memory_estimate.h) is refused before anything is allocated.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

struct BenchParams {
    std::uint32_t runs = 0;           // problems generated and solved
    std::uint32_t numVars = 0;        // problem variables per problem
    std::uint32_t numConstraints = 0; // constraints (and slack variables) per problem
    std::uint32_t numBlocks = 0;      // checks per problem
    std::int32_t range = 0;           // values lie between -(range-1) and range-1
};

// Converts the five texts with strtol (base 10, so " 7", "+7" and "7x" read as 7 and a text
// without digits as 0), then checks every limit. On a value outside its limits it writes one
// line naming the parameter, its value and the limit to err, prefixed by program, and
// returns false. A saturated value is shown as typed, cut after 20 digits. Last, when runs is
// not 0, refuses with one line a problem whose peakBytes exceeds the memory the run may take.
// factorized: the run's exact side is the factorized one, whose own estimate applies.
bool parseParams(const char* const texts[5], BenchParams& params, const std::string& program,
                 std::ostream& err, bool factorized = false);
