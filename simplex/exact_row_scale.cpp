/*
 * Carries the basis determinant D from pivot to pivot so that rows can be updated with exact
 * integer arithmetic. A pivot's row updates run between prepareScaledPivot, which leaves D' in
 * nextDet, and finishScaledPivot, which makes it the new D. deferRows and settleRows switch the
 * basic rows between lowest terms and plain integers, and deferredEnteringRow builds the entering
 * row while they are integers. ExactRowScale is the state they share; once `known` turns false,
 * nothing here sets it again.
 */
#include "simplex/exact_row_scale.h"

// det is left alone: an integral row for a variable not yet basic does not change D.
void noteAddedRow(ExactRowScale& scale, const std::vector<Rational>& coeffs, bool wasBasic) {
    if (wasBasic) {
        scale.known = false;
        return;
    }
    for (const Rational& c : coeffs) {
        if (mpz_cmp_ui(mpq_denref(c.get_mpq_t()), 1) != 0) {
            scale.known = false;
            return;
        }
    }
}

bool prepareScaledPivot(ExactRowScale& scale, std::uint32_t numVars, const Rational& a,
                        const Rational* rowC, const std::vector<std::uint32_t>& columns,
                        const Rational* alphaC, std::uint32_t alphaCount) {
    // Cleared first, so that each early return of false leaves finishScaledPivot nothing to swap
    // and D keeps its value.
    scale.active = false;
    if (scale.deferred) {
        // D' = |R_r[c]|
        mpz_abs(scale.nextDet.get_mpz_t(), mpq_numref(a.get_mpq_t()));
        // `active` stays false although the pivot is served; finishScaledPivot goes by `deferred`
        // instead. The numerator of a is already R_r[c]: with D = 6, the element -3/2 is stored as
        // -9 and D' = 9.
        return true;
    }
    if (!scale.known)
        return false;
    // D' = |D * a|; a's denominator divides D.
    mpz_srcptr ad = mpq_denref(a.get_mpq_t());
    if (!mpz_divisible_p(scale.det.get_mpz_t(), ad)) {
        scale.known = false;
        return false;
    }
    // Dividing before multiplying keeps each step an integer: D = 6 and a = -3/2 give 6 / 2 = 3,
    // then 3 * -3 = -9, and D' = 9.
    mpz_divexact(scale.nextDet.get_mpz_t(), scale.det.get_mpz_t(), ad);
    mpz_mul(scale.nextDet.get_mpz_t(), scale.nextDet.get_mpz_t(), mpq_numref(a.get_mpq_t()));
    mpz_abs(scale.nextDet.get_mpz_t(), scale.nextDet.get_mpz_t());

    // C = c[j] * D'; every denominator of the entering row divides D'.
    auto scaleEntry = [&](mpz_class& out, const Rational& entry) {
        mpz_srcptr den = mpq_denref(entry.get_mpq_t());
        if (!mpz_divisible_p(scale.nextDet.get_mpz_t(), den))
            return false;
        // With D' = 9, the entry 2/3 becomes 9 / 3 * 2 = 6.
        mpz_divexact(out.get_mpz_t(), scale.nextDet.get_mpz_t(), den);
        mpz_mul(out.get_mpz_t(), out.get_mpz_t(), mpq_numref(entry.get_mpq_t()));
        return true;
    };
    if (scale.scaledRow.size() != numVars)
        scale.scaledRow.resize(numVars);
    // Only the given columns are written. Other places of scaledRow keep values from earlier
    // pivots, so the update must read the same columns.
    for (std::uint32_t j : columns) {
        if (!scaleEntry(scale.scaledRow[j], rowC[j])) {
            scale.known = false;
            return false;
        }
    }
    if (alphaC) {
        if (scale.scaledAlpha.size() != alphaCount)
            scale.scaledAlpha.resize(alphaCount);
        for (std::uint32_t k = 0; k < alphaCount; ++k) {
            if (!scaleEntry(scale.scaledAlpha[k], alphaC[k])) {
                scale.known = false;
                return false;
            }
        }
    }
    scale.active = true;
    return true;
}

namespace {

// entry <- entry / D in lowest terms, for a deferred entry R stored as R / 1.
void settleEntry(Rational& entry, mpz_srcptr d, mpz_class& g) {
    mpz_ptr n = mpq_numref(entry.get_mpq_t());
    // Zero is stored as 0/1 in both forms and needs no work. Otherwise R = -4 with D = 6 has gcd 2
    // and becomes -2/3.
    if (mpz_sgn(n) == 0)
        return;
    mpz_gcd(g.get_mpz_t(), n, d);
    mpz_divexact(n, n, g.get_mpz_t());
    mpz_divexact(mpq_denref(entry.get_mpq_t()), d, g.get_mpz_t());
}

// entry <- entry * D as an integer R / 1; the entry's denominator divides D.
void deferEntry(Rational& entry, mpz_srcptr d) {
    mpz_ptr n = mpq_numref(entry.get_mpq_t());
    mpz_ptr den = mpq_denref(entry.get_mpq_t());
    if (mpz_sgn(n) == 0)
        return;
    // The denominator's own storage holds the cofactor D / den until the product is formed: for
    // 2/3 with D = 6 it becomes 2, the numerator 4, and the denominator is then set to 1.
    mpz_divexact(den, d, den);
    mpz_mul(n, n, den);
    mpz_set_ui(den, 1);
}

// Every denominator of the basic rows divides D.
bool rowsDivide(const ExactRows& rows, const ExactRows* alpha, const IndexSet& basic,
                mpz_srcptr d) {
    for (std::uint32_t b = basic.first(); b != basic.capacity; b = basic.next(b)) {
        for (const Rational& e : rows[b].coeffs)
            if (!mpz_divisible_p(d, mpq_denref(e.get_mpq_t())))
                return false;
        if (alpha)
            for (const Rational& e : (*alpha)[b].coeffs)
                if (!mpz_divisible_p(d, mpq_denref(e.get_mpq_t())))
                    return false;
    }
    return true;
}

// Applies f to every basic row and multiplier row, the rows shared among threads.
template <class F>
void forBasicRows(ExactRows& rows, ExactRows* alpha, const IndexSet& basic, F f) {
    // The indices are gathered first because the parallel loop needs a counted range, which
    // walking the set does not give. The threads share f, so it must keep its temporaries inside
    // the call.
    std::vector<std::uint32_t> list;
    for (std::uint32_t b = basic.first(); b != basic.capacity; b = basic.next(b))
        list.push_back(b);
    const long n = static_cast<long>(list.size());
#pragma omp parallel for schedule(static)
    for (long p = 0; p < n; ++p) {
        f(rows[list[p]].coeffs);
        if (alpha)
            f((*alpha)[list[p]].coeffs);
    }
}

}  // namespace

void finishScaledPivot(ExactRowScale& scale, std::vector<Rational>& rowR,
                       std::vector<Rational>* alphaR) {
    // Row r is settled here because settleRows visits basic rows only. It must happen before the
    // swap, as R_r was scaled by the old D, and after deferredEnteringRow, which reads R_r as
    // integers.
    if (scale.deferred) {
        mpz_class g;
        for (Rational& e : rowR)
            settleEntry(e, scale.det.get_mpz_t(), g);
        if (alphaR)
            for (Rational& e : *alphaR)
                settleEntry(e, scale.det.get_mpz_t(), g);
        mpz_swap(scale.det.get_mpz_t(), scale.nextDet.get_mpz_t());
        return;
    }
    if (scale.active)
        mpz_swap(scale.det.get_mpz_t(), scale.nextDet.get_mpz_t());
    scale.active = false;
}

bool deferRows(ExactRowScale& scale, ExactRows& rows, ExactRows* alpha, const IndexSet& basic) {
    if (!scale.known || scale.deferred)
        return scale.deferred;
    mpz_srcptr d = scale.det.get_mpz_t();
    // All rows are checked before the first one is changed, so a refusal leaves every row in
    // lowest terms.
    if (!rowsDivide(rows, alpha, basic, d)) {
        scale.known = false;
        return false;
    }
    // With D = 1 the check has shown every denominator to be 1, so the entries already equal R.
    if (mpz_cmp_ui(d, 1) != 0)
        forBasicRows(rows, alpha, basic, [d](std::vector<Rational>& row) {
            for (Rational& e : row)
                deferEntry(e, d);
        });
    scale.deferred = true;
    return true;
}

void settleRows(ExactRowScale& scale, ExactRows& rows, ExactRows* alpha, const IndexSet& basic) {
    if (!scale.deferred)
        return;
    mpz_srcptr d = scale.det.get_mpz_t();
    if (mpz_cmp_ui(d, 1) != 0)
        forBasicRows(rows, alpha, basic, [d](std::vector<Rational>& row) {
            // Declared per row, so no two threads share the gcd.
            mpz_class g;
            for (Rational& e : row)
                settleEntry(e, d, g);
        });
    scale.deferred = false;
}

// R'_c[k] = -sign(R_r[c]) * R_r[k], R'_c[r] = sign(R_r[c]) * D, R'_c[c] = 0; the multiplier
// row likewise without the two overwrites.
void deferredEnteringRow(const ExactRowScale& scale, const std::vector<Rational>& rowR,
                         std::vector<Rational>& rowC, std::uint32_t r, std::uint32_t c,
                         const std::vector<Rational>* alphaR, std::vector<Rational>* alphaC) {
    const bool negative = mpz_sgn(mpq_numref(rowR[c].get_mpq_t())) < 0;
    auto copy = [negative](const std::vector<Rational>& from, std::vector<Rational>& to) {
        for (std::size_t k = 0; k < from.size(); ++k) {
            mpz_ptr n = mpq_numref(to[k].get_mpq_t());
            if (negative)
                mpz_set(n, mpq_numref(from[k].get_mpq_t()));
            else
                mpz_neg(n, mpq_numref(from[k].get_mpq_t()));
            // The old row of c may still hold fractions, so the denominators are reset along with
            // the numerators.
            mpz_set_ui(mpq_denref(to[k].get_mpq_t()), 1);
        }
    };
    copy(rowR, rowC);
    // The overwrites at r and c must follow the copy, which fills those places too, and det must
    // still be the old D. With D = 2, R_r[c] = -3 and R_r[k] = 4, the new row has 4 at k, -2 at r
    // and 0 at c; over D' = 3 that reads 4/3 and -2/3.
    mpz_ptr atR = mpq_numref(rowC[r].get_mpq_t());
    mpz_set(atR, scale.det.get_mpz_t());
    if (negative)
        mpz_neg(atR, atR);
    mpz_set_ui(mpq_numref(rowC[c].get_mpq_t()), 0);
    if (alphaR && alphaC)
        copy(*alphaR, *alphaC);
}
