// A sparse LU factorization of a square integer matrix modulo a word prime, for the nucleus
// of a sparse basis: what is left after the singletons is mostly still sparse (GLPK's
// planarity: a nucleus of 131 with about five entries a row), where a dense LU costs k^3 / 3
// products and every solve k^2 whatever the entries.
//
// The elimination is the float factorization's (simplex/sparse_elimination.h) over residues:
// any entry that is not zero modulo p may pivot, exact as any other. With each step's
// multiples m_i (lower) and pivot row entries u_j (upper),
//     F x = b:   b_i -= m_i b_r step by step, then x_c = (b_r - sum u_j x_j) / a_rc backwards;
//     F^T y = c: z_r = c_c / a_rc step by step, each scattering u_j z_r out of c_j, then
//                z_r -= sum m_i z_i backwards, y = z.
// The arithmetic is exact modulo p.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simplex/sparse_elimination.h"

struct IntegerCsr; // simplex/exact_factor.h

class SparseModularLu {
  public:
    // F modulo p, F k x k by rows. False, keeping nothing, when F is singular modulo p or the
    // factors would hold more than entryBudget entries (a dense LU does better then).
    bool factor(const IntegerCsr& byRow, mp_limb_t p, std::size_t entryBudget);
    // x = F^-1 b (transpose: F^-T b) modulo p for cols right-hand sides, k words apart.
    void solve(mp_limb_t* x, const mp_limb_t* b, std::size_t cols, bool transpose) const;
    std::size_t entries() const;

  private:
    std::uint32_t k_ = 0;
    mp_limb_t p_ = 0, pinv_ = 0;
    SparseElimination<mp_limb_t> lu_;
    std::vector<mp_limb_t> inverse_; // by step: 1 / its pivot
};
