// Bounds of both kinds: the contradiction test on exact bounds, the bound test `violates`
// (one table for both kinds), and the conversions of exact values and bounds to doubles,
// which truncate toward zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "numbers/exact_bound.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();

using Pair = std::optional<std::pair<long, long>>; // a finite bound (real, eps), or absent
const Pair absent = std::nullopt;

ExactBound finite(const Rational& real, const Rational& eps) {
    return ExactBound(EpsValue<Rational>(real, eps), false);
}

// A bound of either kind built from the same description: the exact kind sets its flag, the
// float kind puts an infinity of the slot's direction in the real part.
template <class T> struct BoundOf;

template <> struct BoundOf<double> {
    static EpsValue<double> lower(const Pair& p) {
        return p ? EpsValue<double>(p->first, p->second) : EpsValue<double>(-inf, 0);
    }
    static EpsValue<double> upper(const Pair& p) {
        return p ? EpsValue<double>(p->first, p->second) : EpsValue<double>(inf, 0);
    }
};

template <> struct BoundOf<Rational> {
    static ExactBound lower(const Pair& p) { return p ? finite(p->first, p->second) : absentBound; }
    static ExactBound upper(const Pair& p) { return lower(p); }
};

template <class T> class ViolatesBothKinds : public ::testing::Test {};

using Kinds = ::testing::Types<double, Rational>;
TYPED_TEST_SUITE(ViolatesBothKinds, Kinds);

TYPED_TEST(ViolatesBothKinds, ValueOutsideItsBounds) {
    using T = TypeParam;
    struct Case {
        const char* name;
        Pair lower, upper;
        long real, eps;
        bool expected;
    };
    const Case cases[] = {
        {"both absent, zero", absent, absent, 0, 0, false},
        {"both absent, far below", absent, absent, -1000000000, -1, false},
        {"both absent, far above", absent, absent, 1000000000, 1, false},
        {"on a strict upper bound", absent, {{5, -1}}, 5, -1, false},
        {"epsilon above a strict upper bound", absent, {{5, -1}}, 5, 0, true},
        {"real part above, eps far below", absent, {{5, -1}}, 6, -100, true},
        {"below an upper bound", absent, {{5, -1}}, 4, 100, false},
        {"on a strict lower bound", {{5, 1}}, absent, 5, 1, false},
        {"epsilon below a strict lower bound", {{5, 1}}, absent, 5, 0, true},
        {"real part below, eps far above", {{5, 1}}, absent, 4, 100, true},
        {"above a lower bound", {{5, 1}}, absent, 6, -100, false},
        {"fixed at zero, on it", {{0, 0}}, {{0, 0}}, 0, 0, false},
        {"fixed at zero, epsilon above", {{0, 0}}, {{0, 0}}, 0, 1, true},
        {"fixed at zero, epsilon below", {{0, 0}}, {{0, 0}}, 0, -1, true},
        {"crossed bounds, between them", {{2, 0}}, {{1, 0}}, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(violates(EpsValue<T>(T(c.real), T(c.eps)), BoundOf<T>::lower(c.lower),
                           BoundOf<T>::upper(c.upper)),
                  c.expected);
    }
}

TEST(ExactBound, LessIsFalseWhenEitherSideIsAbsent) {
    // An absent bound carries a value that would decide the comparison if it were read.
    const ExactBound absentLow(EpsValue<Rational>(-100, 0), true);
    const ExactBound absentHigh(EpsValue<Rational>(100, 0), true);
    struct Case {
        const char* name;
        ExactBound a, b;
        bool expected;
    };
    const Case cases[] = {
        {"finite below finite", finite(1, 0), finite(2, 0), true},
        {"finite above finite", finite(2, 0), finite(1, 0), false},
        {"strict below non-strict", finite(3, -1), finite(3, 0), true},
        {"equal finite", finite(Rational(1, 3), -1), finite(Rational(1, 3), -1), false},
        {"absent left", absentLow, finite(0, 0), false},
        {"absent right", finite(0, 0), absentHigh, false},
        {"both absent", absentLow, absentHigh, false},
        {"absentBound both sides", absentBound, absentBound, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a < c.b, c.expected);
    }
}

TEST(ExactBound, ViolatesNeverReadsTheValueOfAnAbsentBound) {
    const ExactBound absentLower(EpsValue<Rational>(100, 0), true);
    const ExactBound absentUpper(EpsValue<Rational>(-100, 0), true);
    EXPECT_FALSE(violates(EpsValue<Rational>(0, 0), absentLower, absentUpper));
    EXPECT_TRUE(violates(EpsValue<Rational>(0, 0), absentLower, finite(-1, 0)));
}

// d is q truncated toward zero: |d| <= |q| with q's sign, and the next double away from zero
// lies beyond q. Checked exactly, by converting the doubles back to rationals.
void expectTruncated(double d, const Rational& q) {
    SCOPED_TRACE(q.get_str());
    const Rational dq(d);
    if (sgn(q) >= 0) {
        EXPECT_LE(dq, q);
        EXPECT_GE(dq, 0);
        EXPECT_GT(Rational(std::nextafter(d, inf)), q);
    } else {
        EXPECT_GE(dq, q);
        EXPECT_LE(dq, 0);
        EXPECT_LT(Rational(std::nextafter(d, -inf)), q);
    }
}

TEST(ToFloat, TruncatesEachPartTowardZero) {
    Rational large(mpz_class("100000000000000000001"));
    Rational tiny(mpz_class(1), mpz_class(1) << 1100);
    const Rational cases[] = {Rational(1, 3),
                              Rational(-1, 3),
                              Rational(1, 10),
                              Rational(-1, 10),
                              Rational(2, 3),
                              Rational(1, 2),
                              0,
                              -5,
                              large,
                              -large,
                              tiny,
                              -tiny};
    for (const Rational& q : cases) {
        const EpsValue<double> d = toFloat(EpsValue<Rational>(q, -q));
        expectTruncated(d.real, q);
        expectTruncated(d.eps, Rational(-q));
    }
    // 0.1 rounds up to the nearest double; truncation takes the one below it.
    EXPECT_EQ(toFloat(EpsValue<Rational>(Rational(1, 10), 0)).real, std::nextafter(0.1, 0.0));
    EXPECT_EQ(toFloat(EpsValue<Rational>(Rational(-1, 10), 0)).real, std::nextafter(-0.1, 0.0));
    EXPECT_EQ(toFloat(EpsValue<Rational>(Rational(1, 2), 0)).real, 0.5);
}

TEST(ToFloat, StrictBoundValue) {
    const EpsValue<double> d = toFloat(EpsValue<Rational>(7, -1));
    EXPECT_EQ(d.real, 7.0);
    EXPECT_EQ(d.eps, -1.0);
}

TEST(ToFloat, AbsentBoundsBecomeInfinitiesWhateverTheirValue) {
    const ExactBound absentWithValue(EpsValue<Rational>(5, 3), true);
    for (const ExactBound& b : {absentBound, absentWithValue}) {
        const EpsValue<double> lo = toFloatLower(b), hi = toFloatUpper(b);
        EXPECT_EQ(lo.real, -inf);
        EXPECT_EQ(lo.eps, 0.0);
        EXPECT_EQ(hi.real, inf);
        EXPECT_EQ(hi.eps, 0.0);
    }
}

TEST(ToFloat, FiniteBoundsConvertLikeTheirValueInEitherSlot) {
    // No directed rounding by slot: an upper bound of 1/10 also truncates downward.
    for (const Rational& q : {Rational(1, 10), Rational(-1, 10), Rational(7)}) {
        SCOPED_TRACE(q.get_str());
        const ExactBound b = finite(q, -1);
        const EpsValue<double> v = toFloat(b.value);
        const EpsValue<double> lo = toFloatLower(b), hi = toFloatUpper(b);
        EXPECT_EQ(lo.real, v.real);
        EXPECT_EQ(lo.eps, -1.0);
        EXPECT_EQ(hi.real, v.real);
        EXPECT_EQ(hi.eps, -1.0);
    }
}

} // namespace
