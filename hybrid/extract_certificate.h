// Certificates read off the exact engine after its check has answered, from its public state
// alone: nothing in the engine works for them, so a run that is not certified pays nothing.
// The checker (certify/checker.h) then judges them against the problem, not the tableau.
#pragma once

#include <cstddef>
#include <cstdint>

#include "certify/certificate.h"
#include "problem/problem.h"
#include "simplex/factorized_simplex.h"
#include "simplex/simplex.h"

// After a true answer: the engine's values of the problem variables, each (real, eps) taken
// as real + eps * e for one concrete positive e at which constraints 0 .. asserted-1 hold.
// Engine is either exact engine, ExactSimplex or FactorizedSimplex.
template <class Engine>
Model extractModel(const Engine& engine, const Problem& problem, std::uint32_t asserted);

// The largest e = 1/2^k, k >= 0, at which every constraint 0 .. asserted-1 holds when its
// expression has the epsilon value lhs[k]; 1 when no constraint limits it.
Rational chooseEpsilon(const Problem& problem, std::uint32_t asserted,
                       const std::vector<EpsValue<Rational>>& lhs);
// The same over constraints 0 .. count-1 given apart: constraint k is lhs[k] < bound(k) when
// strict(k), else lhs[k] <= bound(k).
template <class Bound, class Strict>
Rational chooseEpsilon(const std::vector<EpsValue<Rational>>& lhs, std::uint32_t count, Bound bound,
                       Strict strict);

// One bound that a conflict uses: the lower or upper bound of an engine variable, weighted.
struct BoundUse {
    std::uint32_t variable; // the engine's variable
    bool upper;             // its upper bound (x <= u), else its lower bound (-x <= -l)
    Rational multiplier;    // positive
};

// After a false answer of an engine whose variables may have bounds on either side: the
// bounds of the conflict row, the row of the smallest basic variable outside one of its
// bounds with no nonbasic variable able to move it back, in ascending variable order. Each
// bound read as the constraint x <= u or -x <= -l, the weighted sum cancels every variable
// and leaves 0 < 0 or 0 <= negative in the order of epsilon numbers. Empty when the engine
// holds no such row.
template <class Engine> std::vector<BoundUse> extractBoundConflict(const Engine& engine);

// After a false answer: the multipliers of the conflict row, the row of the smallest basic
// slack that lies above its upper bound with no nonbasic variable able to bring it down.
// Empty when the engine holds no such row.
template <class Engine>
FarkasCertificate extractFarkas(const Engine& engine, std::uint32_t firstSlack);

// For constraint k with expression value (R, E): when E <= 0 and (R, E) meets the bound in
// the order of epsilon numbers, every e > 0 does. When E > 0 and R < c, exactly e <= (c - R) / E
// does (e < for a strict constraint): the result is the largest power of two, no larger than
// the e of the constraints before, that holds, and a smaller e never undoes an earlier
// constraint. Any other (R, E) breaks the constraint for every e; e is left as it is, and the
// check of the model reports it.
//
// The exponent is not found by halving from e, which costs one product of the numbers per
// bit of (c - R) / E: with q = N / D in lowest terms, 2^-k > q for every k < bits(D) - bits(N)
// - 1 (N 2^k < 2^(bits(N) + k) <= 2^(bits(D) - 2) < D), so the halving starts there and ends
// within a few steps.
template <class Bound, class Strict>
Rational chooseEpsilon(const std::vector<EpsValue<Rational>>& lhs, std::uint32_t count, Bound bound,
                       Strict strict) {
    Rational e = 1;
    mp_bitcnt_t exponent = 0; // e = 2^-exponent
    Rational v, q;
    for (std::uint32_t k = 0; k < count; ++k) {
        const Rational& c = bound(k);
        if (sgn(lhs[k].eps) <= 0 || !(lhs[k].real < c))
            continue;
        const auto holds = [&] {
            v = lhs[k].real + lhs[k].eps * e;
            return strict(k) ? v < c : v <= c;
        };
        if (holds())
            continue;
        q = (c - lhs[k].real) / lhs[k].eps;
        const std::size_t numBits = mpz_sizeinbase(q.get_num_mpz_t(), 2);
        const std::size_t denBits = mpz_sizeinbase(q.get_den_mpz_t(), 2);
        if (denBits > numBits + 1 && denBits - numBits - 1 > exponent + 1)
            exponent = denBits - numBits - 1;
        else
            ++exponent;
        for (;;) {
            mpz_set_ui(e.get_num_mpz_t(), 1);
            mpz_set_ui(e.get_den_mpz_t(), 1);
            mpz_mul_2exp(e.get_den_mpz_t(), e.get_den_mpz_t(), exponent);
            if (holds())
                break;
            ++exponent;
        }
    }
    return e;
}
