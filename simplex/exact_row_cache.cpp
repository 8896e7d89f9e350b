// The rationals of the exact tableau while residues hold it: `rows` and `alphaRows` are a
// cache, a row marked fresh holds its reduced rationals and any other entry is computed when
// read, R = entry * delta by Chinese remaindering and entry = R / delta in lowest terms. The
// determinant delta itself is read back from its residues once per pivot that changed it,
// when a read first needs it.
#include "simplex/engine.h"
#include "simplex/exact_row_update.h"
#include "simplex/row_blocks.h"

// Code on the same thread shares this one object, so a value left in `lifted` or `gcd` lasts only
// until the next read there.
ResidueScratch& ResidueScratch::ofThread() {
    thread_local ResidueScratch scratch;
    return scratch;
}

// `active` is tested first because load() sizes the fresh flags before setting it; until then they
// may be empty. A nonbasic row is never stale, since the residues hold basic rows only.
bool ExactRowUpdate::stale(const ExactSimplex& e, std::uint32_t b,
                           const std::vector<unsigned char>& fresh) const {
    return active && e.basic.contains(b) && !fresh[b];
}

void ExactRowUpdate::readDet(ResidueScratch& scratch) const {
    if (!detStale)
        return;
    tableau.determinant(scratch.lifted.get_mpz_t(), scratch.residues);
    // The sign is kept apart because det serves as a denominator, which GMP needs positive;
    // toRational puts the sign back on the numerator. So readDet must come before any materialise.
    detSign = sgn(scratch.lifted);
    mpz_abs(det.get_mpz_t(), scratch.lifted.get_mpz_t());
    detStale = false;
}

void ExactRowUpdate::toRational(Rational& out, mpz_class& n, const mpz_class& d,
                                mpz_class& gcd) const {
    mpq_ptr q = out.get_mpq_t();
    if (sgn(n) == 0) {
        mpq_set_ui(q, 0, 1);
        return;
    }
    // With n = -6, d = 4 and a negative delta, the gcd is 2, the numerator -3 is negated to 3 and
    // the result is 3/2, which is -6 / -4.
    mpz_gcd(gcd.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    mpz_divexact(mpq_numref(q), n.get_mpz_t(), gcd.get_mpz_t());
    if (detSign < 0)
        mpz_neg(mpq_numref(q), mpq_numref(q));
    mpz_divexact(mpq_denref(q), d.get_mpz_t(), gcd.get_mpz_t());
}

// out = R / delta in lowest terms, with R the entry at slot s of b times delta.
void ExactRowUpdate::materialise(Rational& out, std::uint32_t b, std::uint32_t s,
                                 ResidueScratch& scratch) const {
    tableau.scaledEntry(scratch.lifted.get_mpz_t(), b, s, scratch.residues);
    toRational(out, scratch.lifted, det, scratch.gcd);
}

void ExactRowUpdate::materialiseRow(const ExactSimplex& e, std::uint32_t b,
                                    ResidueScratch& scratch) const {
    // Writes nothing but row b and its flag, and expects det to be current, so different rows can
    // be filled by different threads once readDet has run.
    std::vector<Rational>& row = e.rows[b].coeffs;
    for (std::uint32_t j = 0; j < e.numVars; ++j) {
        if (e.basic.contains(j))
            setZero(row[j]);
        else
            materialise(row[j], b, tableau.slot[j], scratch);
    }
    freshRow[b] = 1;
}

void ExactRowUpdate::materialiseAlpha(const ExactSimplex& e, std::uint32_t b,
                                      ResidueScratch& scratch) const {
    std::vector<Rational>& alpha = (*e.alphaRows)[b].coeffs;
    // Multipliers loaded with residues of their own sit in the slots after the nonbasic ones. With
    // none loaded, they follow from the slack columns of row b.
    if (tableau.alphaCount != 0) {
        for (std::uint32_t k = 0; k < tableau.alphaCount; ++k)
            materialise(alpha[k], b, tableau.nonbasicCount + k, scratch);
    } else {
        const std::uint32_t firstSlack = e.numVars - e.alphaCount;
        for (std::uint32_t k = 0; k < e.alphaCount; ++k) {
            const std::uint32_t slack = firstSlack + k;
            if (slack == b) {
                mpq_set_ui(alpha[k].get_mpq_t(), 1, 1);
            } else if (e.basic.contains(slack)) {
                setZero(alpha[k]);
            } else {
                materialise(alpha[k], b, tableau.slot[slack], scratch);
                // The multiplier is the opposite of the row's entry: 2/3 at a nonbasic slack gives
                // -2/3. Negating keeps lowest terms.
                mpq_neg(alpha[k].get_mpq_t(), alpha[k].get_mpq_t());
            }
        }
    }
    freshAlpha[b] = 1;
}

const Rational& ExactRowUpdate::entry(const ExactSimplex& e, std::uint32_t b,
                                      std::uint32_t j) const {
    // The value is written into the cache, but the row is not marked fresh because its other
    // entries may still be out of date. Reading the same entry again therefore computes it again;
    // for many entries of one row, row() does the work once.
    Rational& q = e.rows[b].coeffs[j];
    if (!stale(e, b, freshRow))
        return q;
    if (e.basic.contains(j)) {
        setZero(q);
        return q;
    }
    ResidueScratch& scratch = ResidueScratch::ofThread();
    readDet(scratch);
    materialise(q, b, tableau.slot[j], scratch);
    return q;
}

bool ExactRowUpdate::mentions(const ExactSimplex& e, std::uint32_t b, std::uint32_t j) const {
    if (!stale(e, b, freshRow))
        return sgn(e.rows[b].coeffs[j]) != 0;
    if (e.basic.contains(j))
        return false;
    // R and entry are zero together because delta is not zero, so neither the determinant nor a
    // lifted integer is needed, and detStale stays as it was.
    return !tableau.isZero(b, tableau.slot[j]);
}

const ExactRowUpdate::Row& ExactRowUpdate::row(const ExactSimplex& e, std::uint32_t i) const {
    // Once filled, the row answers entry() and mentions() directly until a pivot clears its flag.
    if (stale(e, i, freshRow)) {
        ResidueScratch& scratch = ResidueScratch::ofThread();
        readDet(scratch);
        materialiseRow(e, i, scratch);
    }
    return e.rows[i];
}

const ExactRowUpdate::Row& ExactRowUpdate::alphaRow(const ExactSimplex& e, std::uint32_t i) const {
    if (stale(e, i, freshAlpha)) {
        ResidueScratch& scratch = ResidueScratch::ofThread();
        readDet(scratch);
        materialiseAlpha(e, i, scratch);
    }
    return (*e.alphaRows)[i];
}

void ExactRowUpdate::backToRationals(ExactSimplex& e) {
    if (!active)
        return;
    // The determinant is read before the rows are shared out: the workers then only read det and
    // detSign instead of racing to write them.
    readDet(ResidueScratch::ofThread());
    e.refreshLists();
    forEachRowInBlocks(e.basicList, [&](std::uint32_t b) {
        // Fetched inside the lambda so that each worker gets its own temporaries, not those of the
        // calling thread.
        ResidueScratch& scratch = ResidueScratch::ofThread();
        if (!freshRow[b])
            materialiseRow(e, b, scratch);
        if (e.alphaRows && !freshAlpha[b])
            materialiseAlpha(e, b, scratch);
    });
    // From here stale() answers false and reads go straight to the rationals. det stays current,
    // and enter() relies on it to work out the next determinant for a reload.
    active = false;
}
