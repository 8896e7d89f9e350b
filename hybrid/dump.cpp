/*
 * Writes engine state as text to a stream. The public operators forward to two templates: one
 * prints epsilon numbers, the other walks an engine's rows, then its bounds and values, then its
 * broken set and flags. Overloads chosen by bound type let the float and exact engines share that
 * walk. Nothing in the solver is changed.
 */
#include "hybrid/dump.h"

#include "problem/print.h"

namespace {

// -0.0 counts as zero; a NaN does not.
bool epsIsZero(double eps) { return eps == 0.0; }
bool epsIsZero(const Rational& eps) { return sgn(eps) == 0; }

template <class T> std::ostream& printEps(std::ostream& os, const EpsValue<T>& v) {
    if (epsIsZero(v.eps))
        return os << v.real;
    // Real 3 with eps -1 prints as (+ 3 (* -1 epsilon)).
    return os << "(+ " << v.real << " (* " << v.eps << " epsilon))";
}

// The float engine's absent bounds are infinities and print like any value.
void printLower(std::ostream& os, const EpsValue<double>& b) { os << b; }
void printUpper(std::ostream& os, const EpsValue<double>& b) { os << b; }
// The infinite flag carries no sign, so the side being printed supplies it: -INF here, +INF for an
// upper bound.
void printLower(std::ostream& os, const ExactBound& b) {
    if (b.infinite)
        os << "-INF";
    else
        os << b.value;
}
void printUpper(std::ostream& os, const ExactBound& b) {
    if (b.infinite)
        os << "+INF";
    else
        os << b.value;
}

template <class Kind> std::ostream& printEngine(std::ostream& os, const Simplex<Kind>& e) {
    const std::vector<std::string>& names = *e.names;
    for (std::uint32_t i = 0; i < e.numVars; ++i) {
        if (e.basic.contains(i)) {
            os << names[i] << " = " << e.row(i);
            if (e.hasAlphaRows())
                os << " [" << e.alphaRow(i) << "]";
            os << std::endl;
        } else {
            os << names[i] << " is nonbasic" << std::endl;
        }
    }
    for (std::uint32_t j = 0; j < e.numVars; ++j) {
        printLower(os, e.lower[j]);
        os << " <= (" << names[j] << " = " << e.values[j] << ") <= ";
        printUpper(os, e.upper[j]);
        os << std::endl;
    }
    os << "broken variables:";
    // Reaching numVars ends the walk, so an empty set prints just the label.
    for (std::uint32_t i = e.broken.first(); i != e.numVars; i = e.broken.next(i))
        os << ' ' << names[i];
    os << std::endl;
    // boolalpha stays set on the caller's stream after the dump.
    os << "is being relaxed: " << std::boolalpha << e.relaxed << std::endl;
    os << "is satisfied: " << std::boolalpha << e.satisfied << std::endl;
    return os;
}

} // namespace

std::ostream& operator<<(std::ostream& os, const EpsValue<double>& v) { return printEps(os, v); }
std::ostream& operator<<(std::ostream& os, const EpsValue<Rational>& v) { return printEps(os, v); }
std::ostream& operator<<(std::ostream& os, const FloatSimplex& e) { return printEngine(os, e); }
std::ostream& operator<<(std::ostream& os, const ExactSimplex& e) { return printEngine(os, e); }

std::ostream& operator<<(std::ostream& os, const HybridSolver& s) {
    // No newline follows either heading, so an engine's first line continues it. The factorized
    // engines are not printed.
    return os << "FLOAT SIMPLEX:" << s.floatSimplex << "EXACT SIMPLEX:" << s.exactSimplex;
}
