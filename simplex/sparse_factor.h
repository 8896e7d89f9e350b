// A sparse square integer matrix F factorized as a block triangle around a dense nucleus:
// row and column singletons are peeled off first, and only what is left is factorized modulo
// a prime and solved by lifting (simplex/exact_factor.h).
//
// Peeling repeatedly takes a row with one entry among the columns still in play (a row
// singleton: that column is then known from the row alone), or a column with one entry among
// the rows still in play (a column singleton: that row is the only one left to fix the
// column). With rows and columns ordered as peeled (row singletons first, the nucleus, then
// the column singletons last-peeled first), P F Q is block lower triangular:
//     [ T_f  0   0  ]
//     [ X    N   0  ]      T_f, T_b lower triangular, N the nucleus.
//     [ Y    Z   T_b]
// F x = b is then forward substitution through T_f, a lifting solve with N, and forward
// substitution through T_b; F^T y = c the same blocks backwards. The triangles are solved
// in rationals, one division per entry of their diagonal.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <vector>

#include "simplex/exact_factor.h"

class SparseFactor {
  public:
    // As ExactFactor::factor: the rank, and below the size, rows and columns of F outside a
    // nonsingular block (the peeled pivots are never among them).
    // rows is consumed.
    std::uint32_t factor(SparseIntegerRows rows, std::uint32_t attempts = 2);
    bool nonsingular() const { return nucleus_.nonsingular(); }
    const std::vector<std::uint32_t>& dependentRows() const { return dependentRows_; }
    const std::vector<std::uint32_t>& dependentColumns() const { return dependentColumns_; }

    // x = F^-1 b (transpose: F^-T b) for every right-hand side b.
    ExactSolution solve(const std::vector<std::vector<mpz_class>>& rhs, bool transpose) const;

    // x = F^-1 b (transpose: F^-T b) modulo prime() for cols right-hand sides, size() words
    // apart, the triangles by their residues; needs modular().
    void solveModulo(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose,
                     bool team) const;
    mp_limb_t prime() const { return nucleus_.prime(); }
    // Whether every peeled pivot is a unit modulo prime() (nearly always: it is below 2^60
    // in size or a multiple of the prime), so that solveModulo can divide by it.
    bool modular() const { return modular_; }

    // The size of the nucleus, and of F.
    std::uint32_t nucleusSize() const { return nucleus_.size(); }
    std::uint32_t size() const { return size_; }
    std::uint64_t liftingSteps() const { return nucleus_.liftingSteps(); }

  private:
    struct Pivot {
        std::uint32_t row, column;
    };
    std::uint32_t size_ = 0;
    SparseIntegerRows byRow_, byColumn_; // F, and F by column (entries (row, value))
    std::vector<Pivot> forward_;         // row singletons, in the order peeled
    std::vector<Pivot> backward_;        // column singletons, in the order peeled
    std::vector<std::uint32_t> nucleusRows_, nucleusColumns_;   // F's indices, ascending
    std::vector<std::uint32_t> nucleusRowOf_, nucleusColumnOf_; // by F's index, or ~0u
    ExactFactor nucleus_;
    // The residues of byRow_ and byColumn_, entry for entry, and 1 / pivot of each peeled pivot.
    std::vector<std::vector<mp_limb_t>> rowResidues_, columnResidues_;
    std::vector<mp_limb_t> forwardInverse_, backwardInverse_;
    bool modular_ = false;
    void takeResidues();
    std::vector<std::uint32_t> dependentRows_, dependentColumns_;
};
