// The rows as added, the pivot's two steps, and when residues serve: from the first pivot
// while the rows allow it, reloaded with other primes whenever a prime divides a pivot
// element, and given up for the textbook update for good once a row breaks the scheme.
#include "simplex/exact_row_update.h"

#include <cstdio>
#include <cstdlib>

#include "numbers/hadamard.h"
#include "simplex/engine.h"
#include "simplex/textbook_row_update.h"

void ExactRowUpdate::addRow(ExactSimplex& e, std::uint32_t i, const Row& expr) {
    backToRationals(e);
    if (e.basic.contains(i))
        residuesApply = false;
    for (const Rational& q : expr.coeffs)
        if (mpz_cmp_ui(mpq_denref(q.get_mpq_t()), 1) != 0)
            residuesApply = false;
    const std::uint32_t firstSlack = e.numVars - e.alphaCount;
    if (e.alphaRows && i < firstSlack)
        slackForm = false;
    for (std::uint32_t j = firstSlack; j < e.numVars && e.alphaRows; ++j)
        if (sgn(expr.coeffs[j]) != 0)
            slackForm = false;
    if (residuesApply) {
        if (columnNorms.size() != e.numVars)
            columnNorms.assign(e.numVars, 0);
        addEquationNorms(columnNorms, i, expr.coeffs);
    }
    e.rows[i].coeffs = expr.coeffs;
    e.rows[i].names = expr.names;
}

// The dense row is the engine's own, cleared in place (its rationals keep their limbs): the
// same checks as above, on the entries alone.
void ExactRowUpdate::addRow(ExactSimplex& e, std::uint32_t i, const Entries& entries) {
    backToRationals(e);
    if (e.basic.contains(i))
        residuesApply = false;
    const std::uint32_t firstSlack = e.numVars - e.alphaCount;
    if (e.alphaRows && i < firstSlack)
        slackForm = false;
    std::vector<Rational>& coeffs = e.rows[i].coeffs;
    for (Rational& q : coeffs)
        q = 0;
    for (const auto& [j, q] : entries) {
        coeffs[j] = q;
        if (mpz_cmp_ui(mpq_denref(q.get_mpq_t()), 1) != 0)
            residuesApply = false;
        if (e.alphaRows && j >= firstSlack && sgn(q) != 0)
            slackForm = false;
    }
    if (residuesApply) {
        if (columnNorms.size() != e.numVars)
            columnNorms.assign(e.numVars, 0);
        addEquationNorms(columnNorms, i, coeffs);
    }
    e.rows[i].names = e.names;
}

void ExactRowUpdate::enter(ExactSimplex& e, std::uint32_t r, std::uint32_t c,
                           const EpsValue<Rational>* theta) {
    if (theta)
        e.shiftBasicValues(r, c, *theta);
    if (residuesApply && active && tableau.enter(r, c)) {
        freshRow[c] = freshAlpha[c] = 0;
        detStale = true;
        return;
    }
    // The first pivot on residues, or a prime divides this pivot element: (re)load, with
    // primes that divide neither delta nor the next determinant.
    backToRationals(e);
    if (residuesApply) {
        // D' = |a| * D; a's denominator divides D.
        const Rational& a = e.rows[r].coeffs[c];
        mpz_srcptr den = mpq_denref(a.get_mpq_t());
        if (mpz_divisible_p(det.get_mpz_t(), den)) {
            mpz_class nextDet;
            mpz_divexact(nextDet.get_mpz_t(), det.get_mpz_t(), den);
            nextDet *= abs(a.get_num());
            if (load(e, nextDet)) {
                if (!tableau.enter(r, c)) {
                    std::fprintf(stderr,
                                 "lrabench: pivot element vanished modulo a chosen prime\n");
                    std::abort();
                }
                freshRow[c] = freshAlpha[c] = 0;
                detStale = true;
                return;
            }
        }
        residuesApply = false;
    }
    TextbookRowUpdate<ExactKind>().enter(e, r, c);
}

void ExactRowUpdate::eliminate(ExactSimplex& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                               const std::vector<std::uint32_t>& nonbasic,
                               ProductScratch& scratch) {
    if (b == c)
        return;
    if (!active) {
        TextbookRowUpdate<ExactKind>().eliminate(e, b, r, c, nonbasic, scratch);
        return;
    }
    if (tableau.eliminate(b, r, c))
        freshRow[b] = freshAlpha[b] = 0;
}
