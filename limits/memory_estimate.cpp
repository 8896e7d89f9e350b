#include "limits/memory_estimate.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "limits/memory_limit.h"

namespace {

// One entry of a dense exact tableau at its smallest: the mpq_t itself and the heap limbs of
// its numerator and denominator, with the allocator's overhead (measured: 96 bytes). Entries
// grow as pivots make their numbers longer, so this is a floor, not a forecast.
constexpr double exactEntryBytes = 96;
constexpr double floatEntryBytes = 8;
// Peak resident memory of whole solves, measured on the benchmark's ladder, reached up to 3.7
// times this floor as the pivots lengthen the numbers; a problem that can make no pivot stays
// at the floor.
constexpr double peakGrowth = 4;
// The exact engine's residue tableau (simplex/residue_tableau.h) on top: one 4-byte word per
// prime for each entry of the basic rows at the nonbasic columns.
constexpr double residueWordBytes = 4;
// Bits of the primes the residues use, each just below 2^31, counted low for a margin.
constexpr double primeBits = 30;
// Bits the primes' product covers beyond the Hadamard bound: 2H + 1 and 64 bits for sums of
// values (simplex/exact_row_update.cpp).
constexpr double primeHeadroomBits = 65;

} // namespace

// n = numVars + numConstraints variables: an n x n tableau in each engine, an n x m
// multiplier matrix in the exact one, and m constraint expressions of n coefficients each.
double estimatedBytes(std::uint32_t numVars, std::uint32_t numConstraints) {
    double n = static_cast<double>(numVars) + numConstraints;
    double m = numConstraints;
    return n * n * (exactEntryBytes + floatEntryBytes) + 2 * n * m * exactEntryBytes;
}

// The C basic rows hold V nonbasic entries each, modulo every prime. The Hadamard bound H is
// the product of the C largest column norms of the rows as added: the slack columns have
// norm 1, at most min(V, C) problem columns count, each of squared norm at most
// C * (range - 1)^2.
double residueBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range) {
    if (numVars == 0 || numConstraints == 0)
        return 0;
    const double v = numVars, c = numConstraints, largest = range - 1.0;
    const double hadamardBits =
        largest > 0 ? std::min(v, c) * 0.5 * std::log2(c * largest * largest) : 0;
    const double primes = std::ceil((hadamardBits + primeHeadroomBits) / primeBits);
    return residueWordBytes * c * v * primes;
}

double peakBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range) {
    const double floor = estimatedBytes(numVars, numConstraints);
    return numVars > 0 && numConstraints > 0
               ? peakGrowth * floor + residueBytes(numVars, numConstraints, range)
               : floor;
}

// k = min(V, C) basic problem variables at most; Hadamard's bound of k columns of squared norm
// at most C (range - 1)^2 gives the bits of every number the factorized side computes.
double factorizedPeakBytes(std::uint32_t numVars, std::uint32_t numConstraints,
                           std::int32_t range) {
    const double v = numVars, c = numConstraints, n = v + c, k = std::min(v, c);
    const double largest = std::max(range - 1.0, 1.0);
    const double bits = k * 0.5 * std::log2(std::max(c, 1.0) * largest * largest) + 64;
    const double numberBytes = 2 * bits / 8 + 64; // numerator and denominator, with headers
    const double problem = c * n * exactEntryBytes;
    const double floatTableau = 2 * n * n * floatEntryBytes;
    const double rows = c * v * 24;                   // terms by row and by column
    const double factors = 4 * k * k * 8 + k * k * 8; // LU and its transpose, F twice
    const double lifting = (2 * bits / 60 + 2) * k * 2 * 8 + 4 * k * numberBytes;
    const double rowsRead = 16 * n * numberBytes + n * numberBytes; // rows and one column
    return 1.25 * (problem + floatTableau + rows + factors + lifting + rowsRead);
}

std::string memoryRefusal(const std::string& program, std::uint32_t numVars,
                          std::uint32_t numConstraints, std::int32_t range, bool factorized) {
    const double need = factorized ? factorizedPeakBytes(numVars, numConstraints, range)
                                   : peakBytes(numVars, numConstraints, range);
    const MemoryLimit limit = memoryLimit();
    if (limit.bytes <= 0 || need <= limit.bytes)
        return "";
    const double gib = 1024.0 * 1024.0 * 1024.0;
    if (factorized) {
        std::ostringstream line;
        line.precision(3);
        line << program << ": a problem of " << numVars << " variables and " << numConstraints
             << " constraints needs up to about " << need / gib << " GiB of memory, but only "
             << limit.bytes / gib << " GiB is free (limit: " << limit.reason
             << "); the estimate is that of the factorized exact side";
        return line.str();
    }
    const double floor = estimatedBytes(numVars, numConstraints);
    const double residues = residueBytes(numVars, numConstraints, range);
    std::ostringstream line;
    line.precision(3);
    line << program << ": a problem of " << numVars << " variables and " << numConstraints
         << " constraints needs up to about " << need / gib << " GiB of memory, but only "
         << limit.bytes / gib << " GiB is free (limit: " << limit.reason << "); the estimate is ";
    if (need > floor)
        line << peakGrowth << " times the " << floor / gib
             << " GiB its tableaux take as built, as solving lengthens the numbers, and "
             << residues / gib << " GiB of residues for the exact pivots";
    else
        line << "what its tableaux take as built, since without variables or constraints "
                "nothing pivots";
    return line.str();
}
