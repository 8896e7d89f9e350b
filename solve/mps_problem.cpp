#include "solve/mps_problem.h"

#include <algorithm>

namespace {

// lower <= term and term <= upper, as one = when both are the same number.
void assertRange(Session& session, const LinearTerm& term, const std::optional<Rational>& lower,
                 const std::optional<Rational>& upper) {
    if (lower && upper && *lower == *upper) {
        session.assertAtom(addScaled(term, LinearTerm{{}, *lower}, Rational(-1)), Relation::Eq);
        return;
    }
    if (lower)
        session.assertAtom(addScaled(term, LinearTerm{{}, *lower}, Rational(-1)), Relation::Ge);
    if (upper)
        session.assertAtom(addScaled(term, LinearTerm{{}, *upper}, Rational(-1)), Relation::Le);
}

} // namespace

void assertMps(Session& session, const MpsModel& model) {
    const std::uint32_t first = session.variableCount();
    for (const MpsColumn& column : model.columns)
        session.addVariable(column.name);
    for (std::uint32_t j = 0; j < model.columns.size(); ++j) {
        const MpsColumn& column = model.columns[j];
        if (!column.lower && !column.upper)
            continue;
        session.beginAssertion(column.name);
        assertRange(session, variableTerm(first + j), column.lower, column.upper);
    }
    for (const MpsRow& row : model.rows) {
        if (!row.lower && !row.upper)
            continue;
        // Sorted, merged and without zeros, whatever order the row came in.
        std::vector<std::pair<std::uint32_t, Rational>> entries;
        entries.reserve(row.terms.size());
        for (const MpsTerm& t : row.terms)
            entries.emplace_back(first + t.column, model.value(t));
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        LinearTerm term;
        for (auto& [x, a] : entries) {
            if (!term.coeffs.empty() && term.coeffs.back().first == x)
                term.coeffs.back().second += a;
            else
                term.coeffs.emplace_back(x, std::move(a));
            if (sgn(term.coeffs.back().second) == 0)
                term.coeffs.pop_back();
        }
        session.beginAssertion(row.name);
        assertRange(session, term, row.lower, row.upper);
    }
}
