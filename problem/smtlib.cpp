/*
 * Streams the declarations, then the constraints block by block; each assert builds its left side
 * with writeSum and its numbers, coefficients and bound alike, with writeNumber. Nothing is pushed
 * or popped, so each check-sat covers all the blocks written so far.
 */
#include "problem/smtlib.h"

namespace {

// A number as SMT-LIB 2 writes it: 5, (- 5) for a negative integer, and (/ 5 2) or
// (- (/ 5 2)) for a fraction. Generated problems hold integers only.
void writeNumber(std::ostream& os, const Rational& value) {
    const bool negative = sgn(value) < 0;
    // In GMP's canonical form the denominator is positive, so dropping the numerator's sign gives
    // the magnitude.
    const mpz_class numerator = abs(value.get_num());
    if (negative)
        os << "(- ";
    if (value.get_den() == 1)
        os << numerator;
    else
        os << "(/ " << numerator << ' ' << value.get_den() << ')';
    if (negative)
        os << ')';
}

// 0 for an empty sum, the term alone for one term, else (+ t1 t2 ...).
void writeSum(std::ostream& os, const LinearExpr<Rational>& e) {
    // Counted first, since the opening (+ depends on it: 3a - 2c gives (+ (* 3 a) (* (- 2) c)).
    std::size_t terms = 0;
    for (const Rational& c : e.coeffs)
        terms += sgn(c) != 0;
    if (terms == 0) {
        os << '0';
        return;
    }
    if (terms > 1)
        os << "(+";
    for (std::size_t i = 0; i < e.coeffs.size(); ++i) {
        if (sgn(e.coeffs[i]) == 0)
            continue;
        if (terms > 1)
            os << ' ';
        os << "(* ";
        writeNumber(os, e.coeffs[i]);
        os << ' ' << (*e.names)[i] << ')';
    }
    if (terms > 1)
        os << ')';
}

} // namespace

void writeSmtLib(std::ostream& os, const Problem& problem, std::size_t blocks) {
    os << "(set-logic QF_LRA)\n";
    for (std::uint32_t i = 0; i < problem.numVars; ++i)
        os << "(declare-fun " << problem.names[i] << " () Real)\n";
    std::size_t b = 0;
    forEachBlock(problem, [&](std::uint32_t first, std::uint32_t end) {
        // forEachBlock cannot stop early, so later blocks are visited and skipped; blocks = 2 lets
        // b = 0 and 1 through.
        if (b++ >= blocks)
            return;
        for (std::uint32_t k = first; k < end; ++k) {
            const Constraint& c = problem.constraints[k];
            os << "(assert (" << (c.strict ? "<" : "<=") << ' ';
            writeSum(os, c.expr);
            os << ' ';
            writeNumber(os, c.bound);
            os << "))\n";
        }
        os << "(check-sat)\n";
    });
    os << "(exit)\n";
}
