// The basis matrix B of the factorized side since its last factorization: that
// factorization and the column replacements made since, in product form modulo a prime.
//
// B is m x m: the columns of the basic variables in [A | -L], A the rows as added (scaled to
// integers) and L their scales, one row slot per row. When a pivot puts the column a of the
// entering variable at position s,
//     B_j = B_{j-1} E_j,   E_j = I + (d - e_s) e_s^T,   d = B_{j-1}^-1 a,
// so B_j^-1 = E_j^-1 ... E_1^-1 B_0^-1 and B_j^-T = B_0^-T E_1^-T ... E_j^-T. Only d modulo p
// is kept: lifting needs only solves modulo p, and its residues come from the integer columns
// of B_j itself. B_0 is F's factorization (simplex/sparse_factor.h) bordered by the basic
// slacks: with F's rows and columns first,
//     B_0 = [ F  0 ]        F the rows of the nonbasic slacks at the basic problem
//           [ G  D ]        variables, D = -L of the basic slacks (diagonal).
#pragma once

#include <gmp.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "simplex/exact_factor.h"
#include "simplex/sparse_factor.h"

class UpdatedBasis {
  public:
    using Column = std::vector<std::pair<std::uint32_t, Integer>>; // (row slot, value) ascending

    // B_0: F factorized (and modular()), then the columns of every position; positions and
    // row slots below F's size are F's columns and rows, and position q beyond them is a
    // slack's column, its one entry at slot q. f must outlive every solve.
    void start(const SparseFactor& f, std::vector<Column> columns);
    // Nothing to solve with until the next start.
    void clear();
    bool usable() const { return usable_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(columns_.size()); }
    std::size_t updates() const { return etas_.size(); }
    // The words a modular solve reads: of B_0 (F's nucleus squared and every entry of B_0's
    // columns), and of the updates.
    std::size_t startWords() const { return startWords_; }
    std::size_t updateWords() const { return updateWords_; }

    // Column at position s becomes column; false, with nothing changed, when d_s is zero
    // modulo p (B_j is singular, or the prime unlucky).
    bool replace(std::uint32_t s, Column column);

    // x = B_j^-1 b (transpose: B_j^-T b) modulo the prime, cols right-hand sides size() apart.
    void solveModulo(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose,
                     bool team) const;
    // The same, exact: by position (or, transposed, by row slot).
    ExactSolution solve(const std::vector<std::vector<mpz_class>>& rhs, bool transpose) const;

    // As in ExactFactor.
    std::size_t teamProducts = 262144;
    std::uint64_t liftingSteps() const { return steps_; }

  private:
    struct Eta {
        std::uint32_t position;                             // s
        mp_limb_t inverse;                                  // 1 / d_s
        std::vector<std::pair<std::uint32_t, mp_limb_t>> d; // the other nonzero entries
        std::vector<mp_limb_t> shoup;                       // of each, for n_mulmod_shoup
    };
    const SparseFactor* f_ = nullptr;
    bool usable_ = false;
    std::uint32_t k_ = 0; // F's size
    mp_limb_t p_ = 0, pinv_ = 0;
    std::vector<Column> columns_; // B_j by position
    // G by row (position, residue) and 1 / D, for the slots beyond F's.
    std::vector<std::vector<std::pair<std::uint32_t, mp_limb_t>>> slackRows_;
    std::vector<mp_limb_t> slackInverse_;
    std::vector<Eta> etas_;
    std::size_t startWords_ = 0, updateWords_ = 0;
    mutable IntegerCsr byRow_, byColumn_; // B_j, built at the first exact solve after a change
    mutable bool csrCurrent_ = false;
    mutable std::uint64_t steps_ = 0;

    void solveStart(mp_limb_t* x, const mp_limb_t* b, bool transpose, bool team) const;
};
