// The five benchmark parameters and their limits. Values outside the limits never reach the
// generator, whose arithmetic is undefined there, and a problem too large for the machine's
// memory is refused before anything is allocated.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

struct BenchParams {
    std::uint32_t runs = 0;            // problems generated and solved
    std::uint32_t numVars = 0;         // problem variables per problem
    std::uint32_t numConstraints = 0;  // constraints (and slack variables) per problem
    std::uint32_t numBlocks = 0;       // checks per problem
    std::int32_t range = 0;            // values lie between -(range-1) and range-1
};

// Converts the five texts with strtol (base 10, so " 7", "+7" and "7x" read as 7 and a text
// without digits as 0), then checks every limit. On a value outside its limits it writes one
// line naming the parameter, its value and the limit to err, prefixed by program, and
// returns false.
bool parseParams(const char* const texts[5], BenchParams& params, const std::string& program,
                 std::ostream& err);

// Rough bytes that one problem and the solver over it hold at once: the dense tableaux of
// both engines, the multiplier rows and the constraints.
double estimatedBytes(std::uint32_t numVars, std::uint32_t numConstraints);

// Physical memory of this machine in bytes, or 0 when unknown.
double physicalMemoryBytes();
