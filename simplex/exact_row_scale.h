// Fast exact row updates through the basis determinant.
//
// Let D be the absolute determinant of the current basis over the integral constraint rows
// (1 while the slack variables form the basis). By Cramer's rule every entry of every basic
// row, and of every multiplier row, times D is an integer; a pivot on element a makes the new
// determinant D' = |D * a|, again an integer. A pivot can then rewrite each entry
//     b'[j] = b[j] + y * c[j]
// from integers alone: with B = b[j] * D, Y = y * D and C = c[j] * D',
//     b'[j] = N / D'   where   N = (B * D' + Y * C) / D  (an exact division),
// and a single gcd of N and D', numbers no longer than the determinant, brings it to lowest
// terms. The entries are the same reduced rationals the general multiply-add would give.
//
// A run of pivots that nobody looks at in between (the exchanges that install a basis) goes
// further and defers lowest terms altogether: while rows are deferred, every basic row and
// multiplier row holds the integers R = entry * D in its numerators (denominators 1), and a
// pivot on R_r[c] rewrites them by fraction-free elimination,
//     D' = |R_r[c]|,  R'_c = -sign(R_r[c]) * R_r (and D * sign at r),
//     R'_b[j] = (D' * R_b[j] + R_b[c] * R'_c[j]) / D,
// with no gcd at all; signs and zeros read the same as in the rationals. Settling the rows
// afterwards brings every entry back to lowest terms, once.
//
// A row added with a non-integral coefficient, or a row replaced after the fact, ends the
// scheme for the engine's life: every update then takes the general multiply-add.
#pragma once

#include <cstdint>
#include <vector>

#include "numbers/rational.h"
#include "problem/linear_expr.h"
#include "simplex/index_set.h"

struct ExactRowScale {
    bool known = true;                     // D below is the basis determinant
    mpz_class det = 1;                     // D
    mpz_class nextDet;                     // D' while a pivot is under way
    bool active = false;                   // the pivot under way uses the scheme
    bool deferred = false;                 // rows hold R = entry * D, not lowest terms
    std::vector<mpz_class> scaledRow;      // c[j] * D' for the entering row, by variable
    std::vector<mpz_class> scaledAlpha;    // the same for its multiplier row
};

// Per-thread temporaries of the scaled update.
struct ExactScaleScratch {
    mpz_class quotient, scaledEntry, y, sum, gcd;
};

// A row is added for a variable that was (wasBasic) or was not yet basic.
void noteAddedRow(ExactRowScale& scale, const std::vector<Rational>& coeffs, bool wasBasic);

// Before the parallel update of a pivot on element a: computes D' and the scaled entries of
// the entering row c (at the given columns) and of its multiplier row; returns whether the
// scheme serves this pivot.
bool prepareScaledPivot(ExactRowScale& scale, std::uint32_t numVars, const Rational& a,
                        const Rational* rowC, const std::vector<std::uint32_t>& columns,
                        const Rational* alphaC, std::uint32_t alphaCount);

// After the update: D becomes D'. With deferred rows, the leaving row r and its multiplier
// row (alphaR may be null) are brought to lowest terms first: they leave the basis as they are.
void finishScaledPivot(ExactRowScale& scale, std::vector<Rational>& rowR,
                       std::vector<Rational>* alphaR);

using ExactRows = std::vector<LinearExpr<Rational>>;

// Starts deferring lowest terms for the basic rows (alpha may be null); returns whether it did.
bool deferRows(ExactRowScale& scale, ExactRows& rows, ExactRows* alpha, const IndexSet& basic);
// Brings every basic row back to lowest terms and stops deferring.
void settleRows(ExactRowScale& scale, ExactRows& rows, ExactRows* alpha, const IndexSet& basic);

// The new row of the entering variable c from the deferred row of r.
void deferredEnteringRow(const ExactRowScale& scale, const std::vector<Rational>& rowR,
                         std::vector<Rational>& rowC, std::uint32_t r, std::uint32_t c,
                         const std::vector<Rational>* alphaR, std::vector<Rational>* alphaC);

// A deferred row b whose coefficient at c is zero: R_b <- R_b * D' / D.
template <class Columns>
void rescaleDeferred(Rational* target, const Columns& columns, const ExactRowScale& scale) {
    if (mpz_cmp(scale.det.get_mpz_t(), scale.nextDet.get_mpz_t()) == 0)
        return;
    for (std::uint32_t j : columns) {
        mpz_ptr n = mpq_numref(target[j].get_mpq_t());
        if (mpz_sgn(n) == 0)
            continue;
        mpz_mul(n, n, scale.nextDet.get_mpz_t());
        mpz_divexact(n, n, scale.det.get_mpz_t());
    }
}

// A deferred row b with y = R_b[c]: R_b[j] <- (D' * R_b[j] + y * R'_c[j]) / D.
template <class Columns>
void addDeferredMultiple(Rational* target, const Rational& y, const Rational* source,
                         const Columns& columns, const ExactRowScale& scale, mpz_class& term) {
    mpz_srcptr d = scale.det.get_mpz_t();
    mpz_srcptr dNext = scale.nextDet.get_mpz_t();
    mpz_srcptr yn = mpq_numref(y.get_mpq_t());
    mpz_ptr t = term.get_mpz_t();
    for (std::uint32_t j : columns) {
        mpz_ptr n = mpq_numref(target[j].get_mpq_t());
        mpz_srcptr c = mpq_numref(source[j].get_mpq_t());
        if (mpz_sgn(c) == 0) {
            if (mpz_sgn(n) != 0) {
                mpz_mul(n, n, dNext);
                mpz_divexact(n, n, d);
            }
            continue;
        }
        mpz_mul(t, yn, c);
        if (mpz_sgn(n) != 0) {
            mpz_mul(n, n, dNext);
            mpz_add(n, n, t);
        } else {
            mpz_swap(n, t);
        }
        mpz_divexact(n, n, d);
    }
}

// target[j] <- target[j] + y * source[j] for j in columns, from the scaled entries of source.
template <class Columns>
void addScaledMultiple(Rational* target, const Rational& y, const Columns& columns,
                       const mpz_class* scaledSource, const ExactRowScale& scale,
                       ExactScaleScratch& s) {
    mpz_srcptr d = scale.det.get_mpz_t();
    mpz_srcptr dNext = scale.nextDet.get_mpz_t();
    mpz_ptr q = s.quotient.get_mpz_t();
    mpz_ptr b = s.scaledEntry.get_mpz_t();
    mpz_ptr yScaled = s.y.get_mpz_t();
    mpz_ptr n = s.sum.get_mpz_t();
    mpz_ptr g = s.gcd.get_mpz_t();
    // Y = y * D
    mpz_divexact(q, d, mpq_denref(y.get_mpq_t()));
    mpz_mul(yScaled, q, mpq_numref(y.get_mpq_t()));
    for (std::uint32_t j : columns) {
        mpz_srcptr c = scaledSource[j].get_mpz_t();
        if (mpz_sgn(c) == 0)
            continue;
        mpq_ptr entry = target[j].get_mpq_t();
        // N = (B * D' + Y * C) / D with B = entry * D
        if (mpz_sgn(mpq_numref(entry)) == 0) {
            mpz_mul(n, yScaled, c);
        } else {
            mpz_divexact(q, d, mpq_denref(entry));
            mpz_mul(b, q, mpq_numref(entry));
            mpz_mul(n, b, dNext);
            mpz_addmul(n, yScaled, c);
        }
        mpz_divexact(n, n, d);
        mpz_gcd(g, n, dNext);
        mpz_divexact(mpq_numref(entry), n, g);
        mpz_divexact(mpq_denref(entry), dNext, g);
    }
}
