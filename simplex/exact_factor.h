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
#include <functional>
#include <utility>
#include <vector>

#include "numbers/integer.h"
#include "numbers/word_modular.h"
#include "simplex/sparse_modular_lu.h"

// A sum of products modulo a prime below 2^61: the products added in 128 bits, reduced every
// 32 terms (32 products and a residue stay below 2^127).
class ModularSum {
  public:
    ModularSum(mp_limb_t p, mp_limb_t pinv) : p_(p), pinv_(pinv) {}
    void add(mp_limb_t a, mp_limb_t b) {
        acc_ += static_cast<WordPair>(a) * b;
        if (++terms_ == 32)
            reduce();
    }
    mp_limb_t value() {
        reduce();
        return static_cast<mp_limb_t>(acc_);
    }

  private:
    void reduce() {
        acc_ = wordReduce(acc_, p_, pinv_);
        terms_ = 0;
    }
    mp_limb_t p_, pinv_;
    WordPair acc_ = 0;
    unsigned terms_ = 0;
};

// The entries (column, value) of each row, columns ascending, no zero values.
using SparseIntegerRows = std::vector<std::vector<std::pair<std::uint32_t, Integer>>>;

// The solution of a system, one right-hand side per column: entry i of column c is
// numerators[c][i] / denominators[c], the denominator positive and common to the column.
struct ExactSolution {
    std::vector<std::vector<mpz_class>> numerators;
    std::vector<mpz_class> denominators;
};

// A square integer matrix by rows (or, built the other way, by columns), with what lifting
// needs to know of it.
struct IntegerCsr {
    std::vector<std::uint32_t> start, column;
    std::vector<Integer> value;
    bool fits = true;        // words, and every row sum of |value| * p fits 125 bits
    double log2Hadamard = 0; // log2 of the product of the row norms
};

// The k x k matrix of rows, by rows and by columns.
void buildIntegerCsr(const SparseIntegerRows& rows, IntegerCsr& byRow, IntegerCsr& byColumn);

// x = M^-1 b modulo p for cols right-hand sides k words apart (transpose: M^-T b); team says
// whether the solve may share its work among the threads.
using ModularSolve = std::function<void(mp_limb_t* x, const mp_limb_t* b, std::size_t cols,
                                        bool transpose, bool team)>;

// M x = b (transpose: M^T x = b) for every right-hand side b, by lifting from the solves of
// `modular` modulo prime; M is given by rows and by columns. teamProducts as in ExactFactor;
// steps counts the lifting steps made.
ExactSolution liftedSolve(const IntegerCsr& byRow, const IntegerCsr& byColumn, mp_limb_t prime,
                          const ModularSolve& modular,
                          const std::vector<std::vector<mpz_class>>& rhs, bool transpose,
                          std::size_t teamProducts, std::uint64_t& steps);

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

    // x = F^-1 b (transpose: F^-T b) modulo prime() for cols right-hand sides, k words apart.
    void solveModulo(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose,
                     bool team) const;
    mp_limb_t prime() const { return prime_; }

    // Products of a triangular solve's block (half as many for a lifting step's residue) from
    // which its rows are shared among the threads; fewer make more parallel regions.
    std::size_t teamProducts = 262144;

    // Lifting steps made by every solve so far, and factorizations made.
    std::uint64_t liftingSteps() const { return steps_; }
    std::uint64_t factorizations() const { return factorizations_; }

  private:
    using Csr = IntegerCsr;
    std::uint32_t factorModulo(mp_limb_t prime);
    void findDependent(mp_limb_t prime);
    // x = F^-1 b (or F^-T b) modulo p for cols right-hand sides, k words apart; y is as much
    // room. With team, the rows of each triangular solve are shared among the threads.
    void solveModulo(mp_limb_t* x, const mp_limb_t* b, mp_limb_t* y, std::size_t cols,
                     bool transpose, bool team) const;
    // x with m x = b for cols right-hand sides, m's lower (or upper) triangle by rows, its
    // diagonal taken as 1 (unit) or as U's pivots.
    void triangularSolve(const nmod_mat_struct* m, mp_limb_t* x, const mp_limb_t* b,
                         std::size_t cols, bool lower, bool unit, bool team) const;

    std::uint32_t size_ = 0;
    std::uint32_t rank_ = 0;
    bool ready_ = false;
    Csr byRow_, byColumn_; // F and F^T
    mp_limb_t prime_ = 0;
    nmod_mat_t lu_, luT_;                 // LU = P F modulo p, and its transpose
    bool denseMade_ = false;              // lu_ and luT_ made (FLINT loaded)
    mp_limb_t primeInverse_ = 0;          // wordPreinverse(prime_)
    std::vector<mp_limb_t> pivotInverse_; // 1 / U_ii modulo p
    std::vector<slong> permutation_;
    std::vector<std::uint32_t> dependentRows_, dependentColumns_;
    SparseModularLu sparseLu_; // F modulo prime_ when sparse_, in place of lu_
    bool sparse_ = false;
    mutable std::uint64_t steps_ = 0;
    std::uint64_t factorizations_ = 0;
};
