#include "limits/memory_estimate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "limits/memory_limit.h"

namespace {

// One entry of a dense exact row as built: the mpq_t and one limb each for its numerator and
// denominator, each limb in a 32-byte heap chunk (measured: 96 bytes, zeros included).
constexpr double exactEntryBytes = 96;
// The float engine holds one row of doubles per constraint over all variables (in whole
// cache lines), and as much again in its row cache once a dump has read every row.
constexpr double floatEntryBytes = 16;
// Doubles in a cache line: the float engine's rows are a whole number of them.
constexpr double lineDoubles = 8;
// One entry of a file's constraint row as lrabench-solve holds it beside the engines: in the
// model read and in the session's terms and slack rows, each a coefficient and an index with
// its heap chunks.
constexpr double sparseEntryBytes = 400;
// One variable of the factorized engine: its two bounds and value (epsilon numbers of
// rationals), its empty row and multiplier row, names, sets and the float engine's share.
constexpr double variableBytes = 1024;
// Peak resident memory of whole solves, measured on the ladder 50 x 100 to 400 x 800 (one
// block, ten, every constraint its own; Bland's rule and steepest; lrabench-certify), lay
// within 5% of the tableaux as built plus the residue tableau: the pivots run on residues and
// the rationals only lengthen in the rows read back. A quarter more covers those reads.
constexpr double peakGrowth = 1.25;
// The process before any tableau: code, libraries, the OpenMP runtime, buffers.
constexpr double processBytes = 16.0 * 1024 * 1024;
// The exact engine's residue tableau (simplex/residue_tableau.h) on top: one 4-byte word per
// prime for each entry of the basic rows at the nonbasic columns.
constexpr double residueWordBytes = 4;
// Bits of the primes the residues use, each just below 2^31, counted low for a margin.
constexpr double primeBits = 30;
// Bits the primes' product covers beyond the Hadamard bound: 2H + 1 and 64 bits for sums of
// values (simplex/exact_row_update.cpp).
constexpr double primeHeadroomBits = 65;

} // namespace

// n = numVars + numConstraints variables: an n x n tableau in the exact engine and m rows of
// n entries in the float one, an n x m multiplier matrix in the exact one, and m constraint
// expressions of n coefficients each.
double estimatedBytes(std::uint32_t numVars, std::uint32_t numConstraints) {
    double n = static_cast<double>(numVars) + numConstraints;
    double m = numConstraints;
    return n * n * exactEntryBytes + n * m * floatEntryBytes + 2 * n * m * exactEntryBytes;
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
    return processBytes + (numVars > 0 && numConstraints > 0
                               ? peakGrowth * floor + residueBytes(numVars, numConstraints, range)
                               : floor);
}

// k = min(V, C) basic problem variables at most. Hadamard's bound of k columns, with E
// entries among the V columns of coefficients below range, gives the bits of every number the
// factorized side computes: the sum of the logarithms of k column norms is largest when the
// entries are spread evenly over them, so each column counts min(C, max(1, E / k)) entries.
double factorizedPeakBytes(std::uint32_t numVars, std::uint32_t numConstraints, std::int32_t range,
                           std::optional<std::uint64_t> sparseEntries, bool floatFactorized) {
    const double v = numVars, c = numConstraints, n = v + c, k = std::min(v, c);
    const double entries = sparseEntries ? static_cast<double>(*sparseEntries) : c * v;
    const double largest = std::max(range - 1.0, 1.0);
    const double perColumn = k > 0 ? std::min(c, std::max(1.0, entries / k)) : 1;
    const double bits = k * 0.5 * std::log2(perColumn * largest * largest) + 64;
    const double numberBytes = 2 * bits / 8 + 64; // numerator and denominator, with headers
    const double problem = sparseEntries ? entries * sparseEntryBytes : c * n * exactEntryBytes;
    const double floatRows = floatFactorized
                                 ? entries * 32 + k * k * 8 + 64 * c * 16 + 16 * n * 8
                                 : c * std::ceil(n / lineDoubles) * lineDoubles * sizeof(double);
    const double variables = n * variableBytes;
    const double rows = entries * 24;                 // terms by row and by column
    const double factors = 4 * k * k * 8 + k * k * 8; // LU and its transpose, F twice
    const double lifting = (2 * bits / 60 + 2) * k * 2 * 8 + 4 * k * numberBytes;
    const double rowsRead = 16 * n * numberBytes + n * numberBytes; // rows and one column
    // The basis updated by pivots: its columns (the basic problem columns' entries and the
    // slacks') copied three times, and up to 64 updates of three words a row.
    const double updates = 3 * (std::min(entries, c * k) + c) * 8 + 64 * 3 * c * 8;
    return processBytes +
           1.25 * (problem + floatRows + variables + rows + factors + lifting + rowsRead + updates);
}

namespace {

// memoryLimit(), or a reading of it taken less than a tenth of a second ago when need is under
// half of that reading. The MPS reader asks each time a count has grown by an eighth, and each
// reading opens a dozen files of /proc and /sys: on a file of a few thousand entries the
// readings took longer than the float search.
MemoryLimit recentLimit(double need) {
    using Clock = std::chrono::steady_clock;
    thread_local MemoryLimit last;
    thread_local Clock::time_point at;
    thread_local bool read = false;
    const Clock::time_point now = Clock::now();
    if (read && now - at < std::chrono::milliseconds(100) && !last.reason.empty() &&
        need < last.bytes / 2)
        return last;
    last = memoryLimit();
    at = now;
    read = true;
    return last;
}

} // namespace

std::string memoryRefusal(const std::string& program, std::uint32_t numVars,
                          std::uint32_t numConstraints, std::int32_t range, bool factorized,
                          std::optional<std::uint64_t> sparseEntries, bool floatFactorized) {
    const double need = factorized ? factorizedPeakBytes(numVars, numConstraints, range,
                                                         sparseEntries, floatFactorized)
                                   : peakBytes(numVars, numConstraints, range);
    const MemoryLimit limit = recentLimit(need);
    if (limit.reason.empty() || need <= limit.bytes)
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
    if (numVars > 0 && numConstraints > 0)
        line << peakGrowth << " times the " << floor / gib
             << " GiB its tableaux take as built, as the rows read back lengthen, and "
             << residues / gib << " GiB of residues for the exact pivots";
    else
        line << "the " << floor / gib
             << " GiB its tableaux take as built, since without variables or constraints "
                "nothing pivots";
    return line.str();
}
