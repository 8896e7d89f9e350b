// Bounds. The exact engine's bound carries an explicit flag for an absent bound (minus
// infinity in a lower slot, plus infinity in an upper slot; the slot gives the direction).
// The float engine has no bound type of its own: an EpsValue<double> whose real part is an
// IEEE infinity stands for an absent bound and needs no special case in comparisons.
#pragma once

#include "numbers/eps_value.h"

struct ExactBound {
    EpsValue<Rational> value; // the bound, when finite; carried along but never read otherwise
    bool infinite = false;    // true when the bound is absent

    ExactBound() = default;
    ExactBound(const EpsValue<Rational>& v, bool inf) : value(v), infinite(inf) {}
};

// (0, 0) with the infinite flag set: every bound of a new exact engine.
extern const ExactBound absentBound;

// False when either side is absent: an absent bound never contradicts anything.
bool operator<(const ExactBound& a, const ExactBound& b);

// Whether v lies below its lower or above its upper bound; absent bounds are never violated.
bool violates(const EpsValue<Rational>& v, const ExactBound& lower, const ExactBound& upper);
inline bool violates(const EpsValue<double>& v, const EpsValue<double>& lower,
                     const EpsValue<double>& upper) {
    return v < lower || upper < v;
}

// (mpq_get_d(real), mpq_get_d(eps)): each part truncated toward zero to a double.
EpsValue<double> toFloat(const EpsValue<Rational>& v);
// (-inf, 0) for an absent bound, else toFloat of its value.
EpsValue<double> toFloatLower(const ExactBound& b);
// (+inf, 0) for an absent bound, else toFloat of its value.
EpsValue<double> toFloatUpper(const ExactBound& b);
