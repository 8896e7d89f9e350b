// The exact tableau held modulo word-sized primes.
//
// For every basic variable b and every prime p, the tableau keeps the entries of b's row
// (at the nonbasic variables) and of its multiplier row reduced modulo p: an entry q = R / d
// is held as R * d^-1 mod p. The basis determinant delta is held the same way. A pivot is then
// the textbook update of the tableau, carried out in every prime field at once:
//     x = a^-1,   row_c = -x * row_r (with x at the leaving variable),   delta' = delta * a,
//     row_b <- row_b + y * row_c   with y = row_b[c], which then becomes y * x at r.
// It costs one multiply-add of words per prime per entry, and no entry ever grows.
//
// The integers come back by Chinese remaindering. Every entry times delta is an integer no
// larger in size than a bound H fixed when the tableau is loaded, and so is delta itself; the
// product of the primes exceeds 2H + 1, so each such integer is the residue of least absolute
// value. An entry is zero exactly when all its residues are zero. A prime that divides a
// pivot element (and so the next determinant) cannot serve that pivot: `enter` then reports
// failure before it changes anything, and the caller reloads the tableau with other primes.
//
// Storage: the nonbasic variables occupy `nonbasicCount` slots, then come the `alphaCount`
// multiplier columns; the entering variable takes over the slot of the leaving one. Each
// basic variable owns one storage row of `width` residues per prime, handed on from the
// leaving to the entering variable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "numbers/modular.h"

struct ResidueTableau {
    CrtBasis crt;                              // the primes and the way back to integers
    std::uint32_t nonbasicCount = 0;           // slots of nonbasic variables
    std::uint32_t alphaCount = 0;              // slots of multiplier columns, after those
    std::uint32_t width = 0;                   // nonbasicCount + alphaCount
    std::vector<std::uint32_t> slot;           // by variable: its slot while nonbasic
    std::vector<std::uint32_t> storage;        // by variable: its storage row while basic
    std::unique_ptr<std::uint32_t[]> residues; // [storage row][prime][slot]
    std::size_t residueCount = 0;              // words allocated in residues
    std::vector<std::uint32_t> det;            // delta mod p, by prime

    std::uint32_t primeCount() const { return static_cast<std::uint32_t>(crt.primes.size()); }
    // The residues of basic b modulo prime k, one per slot.
    std::uint32_t* rowOf(std::uint32_t b, std::uint32_t k) {
        return residues.get() + (static_cast<std::size_t>(storage[b]) * primeCount() + k) * width;
    }
    const std::uint32_t* rowOf(std::uint32_t b, std::uint32_t k) const {
        return residues.get() + (static_cast<std::size_t>(storage[b]) * primeCount() + k) * width;
    }

    // Sizes the storage for the basic variables (in ascending order) and numbers the slots of
    // the nonbasic ones in ascending order; delta starts at 1, the residues are left unset
    // for clearRow (so that the thread that fills a row touches its memory first).
    void reset(std::uint32_t numVars, const std::vector<std::uint32_t>& basicList,
               std::uint32_t alphaSlots, const CrtBasis& basis);

    // Every residue of basic b becomes zero.
    void clearRow(std::uint32_t b);
    // Whether slot s of basic b is zero modulo every prime, that is, zero.
    bool isZero(std::uint32_t b, std::uint32_t s) const;
    // out = the entry of basic b at slot s times delta, as an integer; scratch holds
    // primeCount() words.
    void scaledEntry(mpz_ptr out, std::uint32_t b, std::uint32_t s,
                     std::vector<std::uint32_t>& scratch) const;
    // out = delta as an integer.
    void determinant(mpz_ptr out, std::vector<std::uint32_t>& scratch) const;

    // The pivot's first step on the calling thread: basic r leaves, nonbasic c enters. Returns
    // false, changing nothing, when a prime divides the pivot element.
    bool enter(std::uint32_t r, std::uint32_t c);
    // The second step for one other basic row b, after enter(r, c): returns whether the row
    // changed (its entry at c was not zero).
    bool eliminate(std::uint32_t b, std::uint32_t r, std::uint32_t c);
};
