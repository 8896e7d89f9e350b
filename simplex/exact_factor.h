// A square integer matrix F factorized modulo a word prime, and exact solves with F or its
// transpose by p-adic lifting (Dixon's method).
//
// With LU = P F modulo p, a solve of F x = b lifts the solution one base-p digit at a time:
//     x_i = F^-1 r_i mod p,   r_{i+1} = (r_i - F x_i) / p,   r_0 = b,
// so that x_0 + x_1 p + ... + x_{s-1} p^(s-1) = F^-1 b modulo p^s. Once p^s exceeds 2 N D,
// N and D Hadamard's bounds on the numerators and denominators of the solution (Cramer's
// rule: D = |det F| and N = |det F with one column replaced by b|), every entry is the one
// fraction n/d with |n| <= N, 0 < d <= D congruent to it, found by rational reconstruction.
// Each step is two triangular solves modulo p and one product with the sparse F; the
// residues stay as small as F's entries times its row length, so they fit 128-bit integers.
//
// A factorization modulo p is also a proof of nonsingularity over the rationals, so a block
// of pivot rows and columns found modulo p is a nonsingular block of F.
#pragma once

#include <flint/nmod_mat.h>
#include <gmpxx.h>

#include <cstdint>
#include <utility>
#include <vector>

// The entries (column, value) of each row, columns ascending, no zero values.
using SparseIntegerRows = std::vector<std::vector<std::pair<std::uint32_t, mpz_class>>>;

// The solution of a system, one right-hand side per column: entry i of column c is
// numerators[c][i] / denominators[c], the denominator positive and common to the column.
struct ExactSolution {
    std::vector<std::vector<mpz_class>> numerators;
    std::vector<mpz_class> denominators;
};

class ExactFactor {
  public:
    ExactFactor();
    ~ExactFactor();
    ExactFactor(const ExactFactor&) = delete;
    ExactFactor& operator=(const ExactFactor&) = delete;

    // Factorizes the k x k matrix F given by its rows; returns its rank modulo the prime
    // used. Below k, up to `attempts` primes are tried and the best kept; `dependent` then
    // lists what no nonsingular block can hold.
    std::uint32_t factor(const SparseIntegerRows& rows, std::uint32_t attempts = 2);
    // Whether the last factor() found F nonsingular; solves need it.
    bool nonsingular() const { return rank_ == size_ && ready_; }
    std::uint32_t size() const { return size_; }

    // After a rank-deficient factor(): rows and columns of F outside one nonsingular block of
    // size rank (ascending positions).
    const std::vector<std::uint32_t>& dependentRows() const { return dependentRows_; }
    const std::vector<std::uint32_t>& dependentColumns() const { return dependentColumns_; }

    // x = F^-1 b (transpose: F^-T b) for every right-hand side b, each of size k.
    ExactSolution solve(const std::vector<std::vector<mpz_class>>& rhs, bool transpose) const;

    // Lifting steps made by every solve so far, and factorizations made.
    std::uint64_t liftingSteps() const { return steps_; }
    std::uint64_t factorizations() const { return factorizations_; }

  private:
    struct Csr {
        std::vector<std::uint32_t> start, column;
        std::vector<mpz_class> value;
        std::vector<std::int64_t> small; // the values, when `fits`
        bool fits = true;                // every row sum of |value| * p fits 126 bits
        double log2Hadamard = 0;         // log2 of the product of the row norms
    };
    void build(const SparseIntegerRows& rows);
    std::uint32_t factorModulo(mp_limb_t prime);
    void findDependent(mp_limb_t prime);
    void solveModulo(nmod_mat_t x, const nmod_mat_t b, bool transpose) const;

    std::uint32_t size_ = 0;
    std::uint32_t rank_ = 0;
    bool ready_ = false;
    Csr byRow_, byColumn_; // F and F^T
    mp_limb_t prime_ = 0;
    nmod_mat_t lu_, luT_; // LU = P F modulo p, and its transpose
    std::vector<slong> permutation_;
    std::vector<std::uint32_t> dependentRows_, dependentColumns_;
    mutable std::uint64_t steps_ = 0;
    std::uint64_t factorizations_ = 0;
};
