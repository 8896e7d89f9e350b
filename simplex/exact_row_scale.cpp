#include "simplex/exact_row_scale.h"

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
    scale.active = false;
    if (!scale.known)
        return false;
    // D' = |D * a|; a's denominator divides D.
    mpz_srcptr ad = mpq_denref(a.get_mpq_t());
    if (!mpz_divisible_p(scale.det.get_mpz_t(), ad)) {
        scale.known = false;
        return false;
    }
    mpz_divexact(scale.nextDet.get_mpz_t(), scale.det.get_mpz_t(), ad);
    mpz_mul(scale.nextDet.get_mpz_t(), scale.nextDet.get_mpz_t(), mpq_numref(a.get_mpq_t()));
    mpz_abs(scale.nextDet.get_mpz_t(), scale.nextDet.get_mpz_t());

    // C = c[j] * D'; every denominator of the entering row divides D'.
    auto scaleEntry = [&](mpz_class& out, const Rational& entry) {
        mpz_srcptr den = mpq_denref(entry.get_mpq_t());
        if (!mpz_divisible_p(scale.nextDet.get_mpz_t(), den))
            return false;
        mpz_divexact(out.get_mpz_t(), scale.nextDet.get_mpz_t(), den);
        mpz_mul(out.get_mpz_t(), out.get_mpz_t(), mpq_numref(entry.get_mpq_t()));
        return true;
    };
    if (scale.scaledRow.size() != numVars)
        scale.scaledRow.resize(numVars);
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

void finishScaledPivot(ExactRowScale& scale) {
    if (scale.active)
        mpz_swap(scale.det.get_mpz_t(), scale.nextDet.get_mpz_t());
    scale.active = false;
}
