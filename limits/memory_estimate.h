// What a problem will take in memory, estimated from its shape before anything is allocated,
// and the line that refuses it when that is more than the run may take (memoryLimit()).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Bytes that one problem and the solver over it hold as built, before any pivot: the exact
// engine's dense tableau and multiplier rows, the float engine's rows (one per constraint, and
// as much again for the rows a dump reads back) and the constraints.
double estimatedBytes(std::uint32_t numVars, std::uint32_t numConstraints);

// Bytes of the exact engine's residue tableau at its largest: every basic row's entries at
// the nonbasic columns, one word per prime, with as many primes as the Hadamard bound of
// rows with coefficients below range in size can need. Grows with numVars^2 * numConstraints
// (and the logarithm of numConstraints * range^2); 0 when no pivot can happen.
double residueBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range);

// The estimate of a run's peak: the process itself, then 1.25 times the tableaux as built
// (the rows read back lengthen; measured peaks stayed within 5% of them) and the residue
// tableau; or the tableaux alone when no pivot can happen (no variables or no constraints).
// A run is refused when it exceeds memoryLimit().
double peakBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range);

// The estimate of a run's peak on the factorized exact side (docs/exact-factorized.md): the
// problem as the caller holds it, the float engine's rows (one per constraint, over all
// variables), the variables' bounds and values, and the exact side's sparse rows, factors
// modulo a prime, lifting digits and rows read, each number at the bits of Hadamard's bound;
// a quarter more for the allocator. sparseEntries: the entries of a file's constraint rows,
// which the caller holds sparse; without it the problem is a generated one, every constraint
// a dense expression over all variables.
// With floatFactorized, the float engine holds a factorization of its basis in place of rows:
// its entries by row and by column, a dense nucleus of up to min(V, C) squared, its updates.
double factorizedPeakBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range,
                           std::optional<std::uint64_t> sparseEntries = std::nullopt,
                           bool floatFactorized = false);

// The line that refuses a problem of numVars variables and numConstraints constraints (each
// with its slack) and coefficients below range in size whose peakBytes (factorizedPeakBytes,
// on the factorized side, with sparseEntries and floatFactorized as there) exceeds
// memoryLimit(), prefixed by program;
// empty when the problem fits or no limit could be read. A limit that leaves nothing free
// refuses every problem.
std::string memoryRefusal(const std::string& program, std::uint32_t numVars,
                          std::uint32_t numConstraints, std::int32_t range, bool factorized,
                          std::optional<std::uint64_t> sparseEntries = std::nullopt,
                          bool floatFactorized = false);
