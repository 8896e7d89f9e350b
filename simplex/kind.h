// What differs between the two engines, and nothing else: the number type, the bound type
// with its way of saying "absent", the zero and sign tests, and the few arithmetic steps
// whose exact form matters. The float kind computes every step as written, in plain IEEE
// double arithmetic (separate multiply and add, one division for a reciprocal); the exact
// kind works in place on GMP rationals and skips a product whose factor is exactly zero (the
// identical result without the work). Each kind's row-update type, which holds the tableau's
// coefficients during a pivot, is chosen in its own header (RowUpdateOf, engine.h).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "numbers/exact_bound.h"
#include "numbers/rational_ops.h"

// The float kind's per-thread temporaries: none.
struct FloatScratch {};

struct FloatKind {
    using Number = double;
    using Value = EpsValue<double>;
    using Bound = EpsValue<double>; // absent bounds are (-inf, 0) and (+inf, 0)
    using Scratch = FloatScratch;
    static Scratch& threadScratch() {
        static Scratch none;
        return none;
    }

    static Bound absentLower() { return Bound(-std::numeric_limits<double>::infinity(), 0.0); }
    static Bound absentUpper() { return Bound(std::numeric_limits<double>::infinity(), 0.0); }
    static const Value& valueOf(const Bound& b) { return b; }
    // Where an imported AtLower or AtUpper code puts a variable: on the bound, or at zero
    // when the bound is absent (an infinite value would spoil every basic value).
    static Value importTarget(const Bound& b) {
        return (b.real == std::numeric_limits<double>::infinity() ||
                b.real == -std::numeric_limits<double>::infinity())
                   ? Value()
                   : b;
    }

    // -0.0 is zero; a NaN is neither zero nor of either sign.
    static bool isZero(double c) { return c == 0.0; }
    static bool isPositive(double c) { return c > 0.0; }
    static bool isNegative(double c) { return c < 0.0; }

    // Whether b is stronger than the current bound of its slot.
    static bool tighterLower(const Bound& current, const Bound& b) { return current < b; }
    static bool tighterUpper(const Bound& current, const Bound& b) { return b < current; }
    // v < lower and upper < v; infinities take part like any double.
    static bool belowLower(const Value& v, const Bound& lower) { return v < lower; }
    static bool aboveUpper(const Value& v, const Bound& upper) { return upper < v; }
    // Room to move: v < upper and lower < v.
    static bool canIncrease(const Value& v, const Bound& upper) { return v < upper; }
    static bool canDecrease(const Value& v, const Bound& lower) { return lower < v; }
    // IEEE equality of both parts, infinities included.
    static bool onBound(const Value& v, const Bound& b) { return v == b; }

    // x = 1 / a
    static void reciprocal(double& x, double a) { x = 1.0 / a; }
    // out = (-a) * x
    static void negatedProduct(double& out, double a, double x) { out = (-a) * x; }
    // acc = acc + y * x
    static void addProduct(double& acc, double y, double x, Scratch&) { acc = acc + y * x; }
    static void setZero(double& x) { x = 0.0; }
};

// The doubles again, for the float engine whose row update holds a factorization of the basis
// instead of a tableau (simplex/float_factorized_row_update.h): every step is the float kind's.
struct FloatFactorizedKind : FloatKind {};

struct ExactKind {
    using Number = Rational;
    using Value = EpsValue<Rational>;
    using Bound = ExactBound;
    using Scratch = ProductScratch;
    // Allocated once per thread and reused by every product that thread computes.
    static Scratch& threadScratch() {
        thread_local Scratch scratch;
        return scratch;
    }

    static Bound absentLower() { return absentBound; }
    static Bound absentUpper() { return absentBound; }
    static const Value& valueOf(const Bound& b) { return b.value; }
    // The value part, whatever the infinite flag says ((0, 0) for absentBound).
    static const Value& importTarget(const Bound& b) { return b.value; }

    static bool isZero(const Rational& c) { return sgn(c) == 0; }
    static bool isPositive(const Rational& c) { return sgn(c) > 0; }
    static bool isNegative(const Rational& c) { return sgn(c) < 0; }

    // An absent b is never stronger; a finite b always beats an absent current bound.
    static bool tighterLower(const Bound& current, const Bound& b) {
        return !b.infinite && (current.infinite || current.value < b.value);
    }
    static bool tighterUpper(const Bound& current, const Bound& b) {
        return !b.infinite && (current.infinite || b.value < current.value);
    }
    // Only a finite bound can be violated.
    static bool belowLower(const Value& v, const Bound& lower) {
        return !lower.infinite && v < lower.value;
    }
    static bool aboveUpper(const Value& v, const Bound& upper) {
        return !upper.infinite && upper.value < v;
    }
    // An absent bound leaves that side open.
    static bool canIncrease(const Value& v, const Bound& upper) {
        return upper.infinite || v < upper.value;
    }
    static bool canDecrease(const Value& v, const Bound& lower) {
        return lower.infinite || lower.value < v;
    }
    // An absent bound never matches.
    static bool onBound(const Value& v, const Bound& b) { return !b.infinite && v == b.value; }

    static void reciprocal(Rational& x, const Rational& a) {
        mpq_inv(x.get_mpq_t(), a.get_mpq_t());
    }
    static void negatedProduct(Rational& out, const Rational& a, const Rational& x) {
        if (sgn(a) == 0) {
            setZero(out);
            return;
        }
        mpq_mul(out.get_mpq_t(), a.get_mpq_t(), x.get_mpq_t());
        mpq_neg(out.get_mpq_t(), out.get_mpq_t());
    }
    // acc = acc + y * x as one fraction with a single gcd (numbers/rational_ops.h).
    static void addProduct(Rational& acc, const Rational& y, const Rational& x, Scratch& s) {
        ::addProduct(acc, y, x, s);
    }
    static void setZero(Rational& x) { ::setZero(x); }
};

// The exact numbers again, for the engine whose row update holds a factorization of the basis
// instead of a tableau (simplex/factorized_row_update.h): every step is the exact kind's.
struct FactorizedKind : ExactKind {};
