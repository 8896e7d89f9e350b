/*
 * Feeds a linear program to a session as variables, bounds and row constraints, without deciding
 * it. Variables go in first, at consecutive indices, so later steps find column j at a fixed
 * offset. Each assertion is then opened by name just before its constraints, since the session
 * ties a constraint to the newest name. Column bounds go in without a term; rows are first brought
 * to the sorted, zero-free form LinearTerm requires.
 */
#include "solve/mps_problem.h"

#include <algorithm>

namespace {

// lower <= term and term <= upper, as one = when both are the same number; the term is
// consumed.
void assertRange(Session& session, LinearTerm term, const std::optional<Rational>& lower,
                 const std::optional<Rational>& upper) {
    auto atom = [&](const Rational& value, Relation rel, bool last) {
        if (last) {
            // The session reads term rel 0, so sum <= 5 goes in as sum - 5 <= 0.
            term.constant = -value;
            session.assertAtom(std::move(term), rel);
        } else {
            session.assertAtom(LinearTerm{term.coeffs, -value}, rel);
        }
    };
    if (lower && upper && *lower == *upper) {
        atom(*lower, Relation::Eq, true);
        return;
    }
    // With no upper side this is the term's last use and may move it; otherwise a copy leaves it
    // whole for the <= below.
    if (lower)
        atom(*lower, Relation::Ge, !upper);
    if (upper)
        atom(*upper, Relation::Le, true);
}

// The same for a bound on one column, without a term.
void assertColumnRange(Session& session, std::uint32_t x, const std::optional<Rational>& lower,
                       const std::optional<Rational>& upper) {
    if (lower && upper && *lower == *upper) {
        session.assertVariableBound(x, *lower, Relation::Eq);
        return;
    }
    if (lower)
        session.assertVariableBound(x, *lower, Relation::Ge);
    if (upper)
        session.assertVariableBound(x, *upper, Relation::Le);
}

} // namespace

void assertMps(Session& session, const MpsModel& model) {
    const std::uint32_t first = session.variableCount();
    // An equality counts as two, matching the <= and >= constraints the session splits it into.
    std::size_t bounds = 0;
    for (const MpsColumn& column : model.columns)
        bounds += (column.lower ? 1 : 0) + (column.upper ? 1 : 0);
    for (const MpsRow& row : model.rows)
        bounds += (row.lower ? 1 : 0) + (row.upper ? 1 : 0);
    session.reserve(static_cast<std::uint32_t>(model.columns.size()), bounds);
    for (const MpsColumn& column : model.columns)
        session.addVariable(column.name);
    for (std::uint32_t j = 0; j < model.columns.size(); ++j) {
        const MpsColumn& column = model.columns[j];
        if (!column.lower && !column.upper)
            continue;
        session.beginAssertion(column.name);
        assertColumnRange(session, first + j, column.lower, column.upper);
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
            // Tested after every entry, so 2, -2, 3 on one variable drops out at 0 and starts
            // again at 3.
            if (sgn(term.coeffs.back().second) == 0)
                term.coeffs.pop_back();
        }
        session.beginAssertion(row.name);
        // A row left without entries is still asserted: 0 >= 1 becomes a conflict in the session.
        assertRange(session, std::move(term), row.lower, row.upper);
    }
}
