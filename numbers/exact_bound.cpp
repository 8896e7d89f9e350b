/*
 * Compares exact bounds and values, and turns them into pairs of doubles in which an infinite real
 * part replaces the flag of an absent bound.
 */
#include "numbers/exact_bound.h"

#include <limits>

const ExactBound absentBound(EpsValue<Rational>(), true);

bool operator<(const ExactBound& a, const ExactBound& b) {
    // The flags come first: the stored (0, 0) of absentBound would otherwise compare like a real
    // bound of zero.
    if (a.infinite || b.infinite)
        return false;
    return a.value < b.value;
}

bool violates(const EpsValue<Rational>& v, const ExactBound& lower, const ExactBound& upper) {
    return (!lower.infinite && v < lower.value) || (!upper.infinite && upper.value < v);
}

EpsValue<double> toFloat(const EpsValue<Rational>& v) {
    return EpsValue<double>(mpq_get_d(v.real.get_mpq_t()), mpq_get_d(v.eps.get_mpq_t()));
}

EpsValue<double> toFloatLower(const ExactBound& b) {
    if (b.infinite)
        return EpsValue<double>(-std::numeric_limits<double>::infinity(), 0.0);
    return toFloat(b.value);
}

EpsValue<double> toFloatUpper(const ExactBound& b) {
    if (b.infinite)
        return EpsValue<double>(std::numeric_limits<double>::infinity(), 0.0);
    return toFloat(b.value);
}
