// A sparse LU factorization of a square integer matrix modulo a word prime, for the nucleus
// of a sparse basis: what is left after the singletons is mostly still sparse (GLPK's
// planarity: a nucleus of 131 with about five entries a row), where a dense LU costs k^3 / 3
// products and every solve k^2 whatever the entries.
//
// Gaussian elimination with Markowitz's choice, restricted: the live column of fewest entries
// (the smaller index on a tie), then its row of fewest entries (the smaller index). Any
// entry that is not zero modulo p is a pivot, exact as any other. Each step keeps its
// multipliers (the rows it took the pivot row from) and the pivot row's other entries, so
//     F x = b:   b_i -= m_i b_r step by step, then x_c = (b_r - sum u_j x_j) / a_rc backwards;
//     F^T y = c: z_r = (c_c - ...) / a_rc step by step, scattering u_j z_r into c_j, then
//                z_r -= sum m_i z_i backwards, y = z.
// The order of every operation depends on F alone, and the arithmetic is exact modulo p.
#pragma once

#include <flint/flint.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct IntegerCsr; // simplex/exact_factor.h

class SparseModularLu {
  public:
    // F modulo p, F k x k by rows. False, keeping nothing, when F is singular modulo p or the
    // factors would hold more than entryBudget entries (a dense LU does better then).
    bool factor(const IntegerCsr& byRow, mp_limb_t p, std::size_t entryBudget);
    // x = F^-1 b (transpose: F^-T b) modulo p for cols right-hand sides, k words apart.
    void solve(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose) const;
    std::size_t entries() const { return lowerRow_.size() + upperColumn_.size() + steps_.size(); }

  private:
    struct Step {
        std::uint32_t row, column;
        mp_limb_t inverse;                // 1 / the pivot
        std::uint32_t lowerEnd, upperEnd; // ends of its ranges in the arrays below
    };
    std::uint32_t k_ = 0;
    mp_limb_t p_ = 0, pinv_ = 0;
    std::vector<Step> steps_;
    std::vector<std::uint32_t> lowerRow_; // by step: the rows that took a multiple
    std::vector<mp_limb_t> lowerMultiple_;
    std::vector<std::uint32_t> upperColumn_; // by step: the pivot row's other entries
    std::vector<mp_limb_t> upperValue_;
};
