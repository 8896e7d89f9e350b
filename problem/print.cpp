/*
 * Prints a problem by nesting: the block listing streams each constraint, which streams its
 * expression, and both expression operators share one template that picks the zero test by
 * coefficient type.
 */
#include "problem/print.h"

namespace {

bool isZeroCoefficient(const Rational& c) { return sgn(c) == 0; }
// -0.0 counts as zero; a NaN does not and is printed.
bool isZeroCoefficient(double c) { return c == 0.0; }

template <class T> std::ostream& printExpr(std::ostream& os, const LinearExpr<T>& e) {
    os << "(+ ";
    for (std::size_t i = 0; i < e.coeffs.size(); ++i) {
        // With every coefficient zero only the frame remains: (+ ).
        if (isZeroCoefficient(e.coeffs[i]))
            continue;
        os << "(* " << e.coeffs[i] << ' ' << (*e.names)[i] << ')';
    }
    return os << ')';
}

} // namespace

std::ostream& operator<<(std::ostream& os, const LinearExpr<Rational>& e) {
    return printExpr(os, e);
}

std::ostream& operator<<(std::ostream& os, const LinearExpr<double>& e) { return printExpr(os, e); }

std::ostream& operator<<(std::ostream& os, const Constraint& c) {
    // No space parts expression and bound: 3a < 5 gives (< (+ (* 3 a))5).
    return os << '(' << (c.strict ? "< " : "<= ") << c.expr << c.bound << ')';
}

std::ostream& operator<<(std::ostream& os, const Problem& p) {
    os << p.blockSizes.size() << " constraint blocks" << std::endl;
    forEachBlock(p, [&](std::uint32_t first, std::uint32_t end) {
        os << "{ ";
        // An empty block skips the loop and leaves just the braces.
        for (std::uint32_t k = first; k < end; ++k) {
            os << "  " << p.constraints[k];
            if (k + 1 < end)
                os << ',' << std::endl;
        }
        os << " }" << std::endl;
    });
    return os;
}
