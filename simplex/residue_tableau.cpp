/*
 * Carries out exact simplex pivots on word-sized residues and lifts entries back to integers on
 * request. After reset, each basic row must be cleared and filled before it is read. A pivot is
 * one successful enter, then eliminate on every other basic row; each such call writes its own row
 * and only reads the entering one.
 */
#include "simplex/residue_tableau.h"

#include <algorithm>

void ResidueTableau::reset(std::uint32_t numVars, const std::vector<std::uint32_t>& basicList,
                           std::uint32_t alphaSlots, const CrtBasis& basis) {
    crt = basis;
    nonbasicCount = numVars - static_cast<std::uint32_t>(basicList.size());
    alphaCount = alphaSlots;
    width = nonbasicCount + alphaCount;
    slot.assign(numVars, 0);
    storage.assign(numVars, 0);
    std::vector<unsigned char> isBasic(numVars, 0);
    for (std::uint32_t p = 0; p < basicList.size(); ++p) {
        storage[basicList[p]] = p;
        isBasic[basicList[p]] = 1;
    }
    std::uint32_t next = 0;
    for (std::uint32_t j = 0; j < numVars; ++j)
        if (!isBasic[j])
            slot[j] = next++;
    const std::size_t count = basicList.size() * static_cast<std::size_t>(primeCount()) * width;
    // A block of the same size is kept with its old residues, and a new one is uninitialised.
    if (count != residueCount) {
        residues.reset(new std::uint32_t[count]);
        residueCount = count;
    }
    det.assign(primeCount(), 1);
}

void ResidueTableau::clearRow(std::uint32_t b) {
    std::fill(rowOf(b, 0), rowOf(b, 0) + static_cast<std::size_t>(primeCount()) * width, 0u);
}

bool ResidueTableau::isZero(std::uint32_t b, std::uint32_t s) const {
    for (std::uint32_t k = 0; k < primeCount(); ++k)
        if (rowOf(b, k)[s] != 0)
            return false;
    return true;
}

void ResidueTableau::scaledEntry(mpz_ptr out, std::uint32_t b, std::uint32_t s,
                                 std::vector<std::uint32_t>& scratch) const {
    scratch.resize(primeCount());
    // Multiplying by the determinant cancels the entry's denominator, so the lift gets residues of
    // an integer.
    for (std::uint32_t k = 0; k < primeCount(); ++k)
        scratch[k] = mulMod(rowOf(b, k)[s], det[k], crt.primes[k]);
    crt.lift(out, scratch.data());
}

void ResidueTableau::determinant(mpz_ptr out, std::vector<std::uint32_t>& scratch) const {
    scratch = det;
    crt.lift(out, scratch.data());
}

bool ResidueTableau::enter(std::uint32_t r, std::uint32_t c) {
    const std::uint32_t sc = slot[c];
    for (std::uint32_t k = 0; k < primeCount(); ++k)
        if (rowOf(r, k)[sc] == 0)
            return false;
    for (std::uint32_t k = 0; k < primeCount(); ++k) {
        const std::uint32_t p = crt.primes[k];
        std::uint32_t* row = rowOf(r, k);
        const std::uint32_t a = row[sc];
        const std::uint32_t x = inverseMod(a, p);
        // With p = 7 and a = 3, x is 5 and minusX is 2: an entry 4 becomes 1.
        const std::uint32_t minusX = p - x;
        scaleMod(row, width, minusX, shoupFactor(minusX, p), p);
        row[sc] = x;
        det[k] = mulMod(det[k], a, p);
    }
    // From here eliminate finds the pivot row through c and the pivot column through r.
    storage[c] = storage[r];
    slot[r] = sc;
    return true;
}

bool ResidueTableau::eliminate(std::uint32_t b, std::uint32_t r, std::uint32_t c) {
    const std::uint32_t sc = slot[r];
    bool changed = false;
    for (std::uint32_t k = 0; k < primeCount(); ++k) {
        std::uint32_t* row = rowOf(b, k);
        const std::uint32_t y = row[sc];
        if (y == 0)
            continue;
        const std::uint32_t p = crt.primes[k];
        // Cleared first so that the addition leaves y * x here, not y + y * x: with p = 7, y = 2
        // and x = 5 it ends at 3.
        row[sc] = 0;
        addMultiple(row, rowOf(c, k), width, y, shoupFactor(y, p), p);
        changed = true;
    }
    return changed;
}
