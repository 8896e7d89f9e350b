// The load: every basic row and, when the multipliers need residues of their own, every
// multiplier row goes from rationals into residues, over primes chosen for the Hadamard
// bound of the rows as added (with room to spare for the basic values' sums) that divide
// neither delta nor the next determinant.
#include <atomic>

#include "numbers/hadamard.h"
#include "simplex/engine.h"
#include "simplex/exact_row_update.h"
#include "simplex/row_blocks.h"

namespace {

// Slot s of basic b becomes q modulo every prime. False, writing nothing, when q's
// denominator does not divide det: the rows are then not what the bound was made for.
bool putEntry(ResidueTableau& tableau, std::uint32_t b, std::uint32_t s, const Rational& q,
              const mpz_class& det) {
    if (sgn(q) == 0)
        return true;
    mpq_srcptr z = q.get_mpq_t();
    const bool integral = mpz_cmp_ui(mpq_denref(z), 1) == 0;
    if (!integral && !mpz_divisible_p(det.get_mpz_t(), mpq_denref(z)))
        return false;
    const std::vector<std::uint32_t>& primes = tableau.crt.primes;
    if (integral && mpz_fits_slong_p(mpq_numref(z))) {
        const long v = mpz_get_si(mpq_numref(z));
        for (std::uint32_t k = 0; k < primes.size(); ++k)
            tableau.rowOf(b, k)[s] = residueOfLong(v, primes[k]);
    } else {
        for (std::uint32_t k = 0; k < primes.size(); ++k)
            tableau.rowOf(b, k)[s] = residueOfRational(q, primes[k]);
    }
    return true;
}

} // namespace

bool ExactRowUpdate::load(ExactSimplex& e, const mpz_class& nextDet) {
    e.refreshLists();
    const std::vector<std::uint32_t>& list = e.basicList;
    const std::uint32_t alphaSlots = e.alphaRows && !slackForm ? e.alphaCount : 0;
    hadamard = hadamardBound(columnNorms, list.size());
    // 64 bits to spare let the basic values be summed in residues too (moveNonbasic).
    const mpz_class roomy = hadamard << valueHeadroom;
    const CrtBasis basis(choosePrimes(roomy, primeLimit, {det, nextDet}), hadamard);
    tableau.reset(e.numVars, list, alphaSlots, basis);
    for (std::uint32_t k = 0; k < tableau.primeCount(); ++k)
        tableau.det[k] = residueOf(det.get_mpz_t(), basis.primes[k]);
    detSign = 1;
    detStale = false;

    // Each row is zeroed and filled by the thread that owns it, which so touches its memory
    // first.
    std::atomic<bool> divisible = true;
    forEachRowInBlocks(list, [&](std::uint32_t b) {
        tableau.clearRow(b);
        bool ok = true;
        for (std::uint32_t j = 0; j < e.numVars && ok; ++j)
            if (!e.basic.contains(j))
                ok = putEntry(tableau, b, tableau.slot[j], e.rows[b].coeffs[j], det);
        for (std::uint32_t k = 0; k < alphaSlots && ok; ++k)
            ok = putEntry(tableau, b, tableau.nonbasicCount + k, (*e.alphaRows)[b].coeffs[k], det);
        if (!ok)
            divisible.store(false, std::memory_order_relaxed);
    });
    if (!divisible.load())
        return false;
    freshRow.assign(e.numVars, 0);
    freshAlpha.assign(e.numVars, 0);
    for (std::uint32_t b : list)
        freshRow[b] = freshAlpha[b] = 1;
    active = true;
    ++loads;
    return true;
}
