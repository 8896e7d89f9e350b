// The five benchmark parameters and their limits. Values outside the limits never reach the
// generator, whose arithmetic is undefined there, and a problem too large for the machine's
// memory is refused before anything is allocated.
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
// factorized: the run's exact side is the factorized one, whose memory factorizedPeakBytes
// estimates.
bool parseParams(const char* const texts[5], BenchParams& params, const std::string& program,
                 std::ostream& err, bool factorized = false);

// Bytes that one problem and the solver over it hold as built, before any pivot: the dense
// tableaux of both engines, the multiplier rows and the constraints. A floor: pivots lengthen
// the exact numbers.
double estimatedBytes(std::uint32_t numVars, std::uint32_t numConstraints);

// Bytes of the exact engine's residue tableau at its largest: every basic row's entries at
// the nonbasic columns, one word per prime, with as many primes as the Hadamard bound of
// rows with coefficients below range in size can need. Grows with numVars^2 * numConstraints
// (and the logarithm of numConstraints * range^2); 0 when no pivot can happen.
double residueBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range);

// The estimate of a run's peak: four times the floor, which covers the growth of the rationals
// measured on the benchmark's ladder (up to 3.7 times), plus the residue tableau; or the
// floor itself when no pivot can happen (no variables or no constraints). A run is refused
// when it exceeds memoryLimit().
double peakBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range);

// The estimate of a run's peak on the factorized exact side (docs/exact-factorized.md): the
// problem's dense expressions, the float engine's tableau, and the exact side's sparse rows,
// factors modulo a prime, lifting digits and rows read, each number at the bits of Hadamard's
// bound; a quarter more for the allocator.
double factorizedPeakBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range);

// The line that refuses a problem of numVars variables and numConstraints constraints (each
// with its slack) and coefficients below range in size whose peakBytes exceeds memoryLimit(),
// prefixed by program; empty when the problem fits or no limit could be read.
std::string memoryRefusal(const std::string& program, std::uint32_t numVars,
                          std::uint32_t numConstraints, std::int32_t range,
                          bool factorized = false);
