/*
 * Stores a coefficient inline in its term or in largeValues, and rebuilds the rational from
 * either.
 */
#include "reader/mps_model.h"

Rational MpsModel::value(const MpsTerm& term) const {
    if (term.denominator == 0)
        return largeValues[static_cast<std::size_t>(term.numerator)];
    Rational q;
    // GMP does not reduce here, so the term must already be in lowest terms: 1/2, not 2/4.
    mpq_set_si(q.get_mpq_t(), term.numerator, term.denominator);
    return q;
}

void MpsModel::addTerm(MpsRow& row, std::uint32_t column, const Rational& value) {
    static_assert(sizeof(long) == sizeof(std::int64_t), "an int64 numerator is a long");
    if (mpz_fits_slong_p(value.get_num_mpz_t()) && mpz_fits_uint_p(value.get_den_mpz_t())) {
        row.terms.push_back({column, static_cast<std::uint32_t>(value.get_den().get_ui()),
                             value.get_num().get_si()});
        return;
    }
    // The size before the push is the new value's index.
    row.terms.push_back({column, 0, static_cast<std::int64_t>(largeValues.size())});
    largeValues.push_back(value);
}
