// Epsilon numbers: a pair (real, eps) read as real + eps * epsilon, where epsilon is a
// positive infinitesimal. Ordering them lexicographically (real part first, then eps) gives
// strict inequalities their meaning: x < c is x <= c - epsilon, the value (c, -1).
//
// The order and the arithmetic are written once for both number kinds. For doubles, two real
// parts "tie" when neither is less than the other, so a NaN on either side lets eps decide.
#pragma once

#include "numbers/rational.h"

template <class T> struct EpsValue {
    T real; // the standard part
    T eps;  // the coefficient of epsilon

    EpsValue() : real(0), eps(0) {}
    EpsValue(const T& r, const T& e = T(0)) : real(r), eps(e) {}

    // v += d, part by part.
    EpsValue& operator+=(const EpsValue& d) {
        real += d.real;
        eps += d.eps;
        return *this;
    }
};

// Three-way comparison of the real parts; 0 is a tie. Rationals use GMP's comparison, doubles
// treat unordered parts as a tie.
inline int compareReal(const Rational& a, const Rational& b) { return cmp(a, b); }
inline int compareReal(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

template <class T> bool operator<(const EpsValue<T>& a, const EpsValue<T>& b) {
    int c = compareReal(a.real, b.real);
    return c != 0 ? c < 0 : a.eps < b.eps;
}

template <class T> bool operator<=(const EpsValue<T>& a, const EpsValue<T>& b) {
    int c = compareReal(a.real, b.real);
    return c != 0 ? c < 0 : a.eps <= b.eps;
}

template <class T> bool operator==(const EpsValue<T>& a, const EpsValue<T>& b) {
    return a.real == b.real && a.eps == b.eps;
}

// (a.real - b.real, a.eps - b.eps)
template <class T> EpsValue<T> operator-(const EpsValue<T>& a, const EpsValue<T>& b) {
    return EpsValue<T>(T(a.real - b.real), T(a.eps - b.eps));
}

// (c * v.real, c * v.eps)
template <class T> EpsValue<T> operator*(const T& c, const EpsValue<T>& v) {
    return EpsValue<T>(T(c * v.real), T(c * v.eps));
}

// (v.real / c, v.eps / c); c is never zero.
template <class T> EpsValue<T> operator/(const EpsValue<T>& v, const T& c) {
    return EpsValue<T>(T(v.real / c), T(v.eps / c));
}
