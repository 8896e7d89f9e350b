// Epsilon numbers: the lexicographic order and the part-wise arithmetic, shared by both kinds,
// then what only doubles have (NaN, infinities, -0.0) and what only rationals have (exactness,
// deep copies).
#include <gtest/gtest.h>

#include <limits>

#include "numbers/eps_value.h"

namespace {

// Whole numbers convert exactly to both kinds, so one table of cases serves doubles and rationals
// and the results can be compared with plain equality.
template <class T> EpsValue<T> ev(long real, long eps) { return EpsValue<T>(T(real), T(eps)); }

// Compares the two fields directly instead of through the operator== of EpsValue, so the
// arithmetic tests do not lean on the comparison under test and a failure shows which part is off.
template <class T> void expectParts(const EpsValue<T>& v, const T& real, const T& eps) {
    EXPECT_EQ(v.real, real);
    EXPECT_EQ(v.eps, eps);
}

// Empty on purpose: it only carries the type parameter, and every TYPED_TEST below runs once for
// each type in Kinds.
template <class T> class EpsValueBothKinds : public ::testing::Test {};

using Kinds = ::testing::Types<double, Rational>;
TYPED_TEST_SUITE(EpsValueBothKinds, Kinds);

TYPED_TEST(EpsValueBothKinds, LexicographicOrder) {
    using T = TypeParam;
    struct Case {
        const char* name;
        long ar, ae, br, be;
        bool less, lessEqual, equal;
    };
    // The columns are real and eps of a, then of b, then the expected a < b, a <= b and a == b.
    // For the strict bound, (3, -1) against (3, 0) ties on 3 and -1 < 0 decides.
    const Case cases[] = {
        {"eps raises a tied real part", 3, 0, 3, 1, true, true, false},
        {"strict bound lies below the non-strict one", 3, -1, 3, 0, true, true, false},
        {"real part decides before eps", 2, 100, 3, -100, true, true, false},
        {"real part decides against eps", 3, -100, 2, 100, false, false, false},
        {"equal values", 3, 0, 3, 0, false, true, true},
        {"greater eps on a tie", 3, 1, 3, 0, false, false, false},
        {"equal non-zero eps", -4, -1, -4, -1, false, true, true},
        {"negative real parts", -5, 2, -4, -7, true, true, false},
        {"zero", 0, 0, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EpsValue<T> a = ev<T>(c.ar, c.ae), b = ev<T>(c.br, c.be);
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a <= b, c.lessEqual);
        EXPECT_EQ(a == b, c.equal);
        // Greater is written with the operands exchanged; the order is total here.
        EXPECT_EQ(b < a, !c.lessEqual);
        EXPECT_EQ(b <= a, !c.less);
        EXPECT_EQ(b == a, c.equal);
    }
}

TYPED_TEST(EpsValueBothKinds, ConstructionDefaultsToZero) {
    using T = TypeParam;
    expectParts(EpsValue<T>(), T(0), T(0));
    expectParts(EpsValue<T>(T(7)), T(7), T(0));
    expectParts(EpsValue<T>(T(7), T(-1)), T(7), T(-1));
}

TYPED_TEST(EpsValueBothKinds, PartWiseArithmetic) {
    using T = TypeParam;
    EpsValue<T> v = ev<T>(6, -3);
    // The addresses are compared because += must return its left operand itself; a returned copy
    // would hold equal parts and go unnoticed.
    EpsValue<T>& same = (v += ev<T>(1, 4));
    EXPECT_EQ(&same, &v);
    expectParts(v, T(7), T(1));

    expectParts(ev<T>(7, 1) - ev<T>(2, 5), T(5), T(-4));
    // The real parts cancel and 0 - (-1) leaves a positive eps, so a value still counts as larger
    // than one that lies just an epsilon below it.
    expectParts(ev<T>(-2, 0) - ev<T>(-2, -1), T(0), T(1));

    expectParts(T(3) * ev<T>(2, -5), T(6), T(-15));
    expectParts(T(-1) * ev<T>(2, -5), T(-2), T(5));
    // For doubles 0 * -5 is -0.0, which compares equal to 0, so the same expectation holds for
    // both kinds.
    expectParts(T(0) * ev<T>(2, -5), T(0), T(0));

    expectParts(ev<T>(6, -3) / T(3), T(2), T(-1));
    // The outer T turns the quotient into a plain T, since GMP's rationals yield an expression
    // object that would not match the parameter type of expectParts. As a double 3/2 is exact too.
    expectParts(ev<T>(6, -3) / T(-2), T(-3), T(T(3) / T(2)));

    // The update step of an engine: value += coefficient * (new - old).
    EpsValue<T> basic = ev<T>(10, 0);
    // Step by step: (4, -1) - (1, 0) = (3, -1), times -2 is (-6, 2), and added to (10, 0) gives
    // (4, 2).
    basic += T(-2) * (ev<T>(4, -1) - ev<T>(1, 0));
    expectParts(basic, T(4), T(2));
}

// Every ordered comparison with NaN is false, so neither real part is below the other and the
// order falls through to eps. Equality still fails, which means that with NaN a <= b does not
// imply that a < b or a == b holds: the third case, with eps 2 on both sides, is neither.
TEST(EpsValueDouble, NanRealPartsTieSoEpsDecides) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        EpsValue<double> a, b;
        bool less, lessEqual;
    };
    const Case cases[] = {
        {"nan left, smaller eps", {nan, 0}, {1, 1}, true, true},
        {"nan left, greater eps", {nan, 1}, {1, 0}, false, false},
        {"nan right, equal eps", {-1e300, 2}, {nan, 2}, false, true},
        {"nan both sides", {nan, -1}, {nan, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a <= c.b, c.lessEqual);
        EXPECT_FALSE(c.a == c.b);
    }
    EXPECT_FALSE((EpsValue<double>(nan, 0) == EpsValue<double>(nan, 0)));
    EXPECT_FALSE((EpsValue<double>(1, nan) == EpsValue<double>(1, nan)));
    // Here the real parts tie at 1 and the comparison of the NaN eps parts is false, so the value
    // is not even <= itself.
    EXPECT_FALSE((EpsValue<double>(1, nan) <= EpsValue<double>(1, nan)));
}

TEST(EpsValueDouble, InfinitiesEncloseEveryFiniteValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double big = std::numeric_limits<double>::max();
    const EpsValue<double> minusInf(-inf, 0), plusInf(inf, 0);
    for (const EpsValue<double>& e : {minusInf, plusInf}) {
        EXPECT_FALSE(e < e);
        EXPECT_TRUE(e <= e);
        EXPECT_TRUE(e == e);
    }
    // The outermost entries pair the largest finite doubles with a huge eps of the same sign: the
    // real part must settle the comparison before eps is looked at, or they would pass the
    // infinities, whose eps is 0.
    const EpsValue<double> finite[] = {{-big, -1e300}, {-1, -1}, {0, 0}, {0, 1e300}, {big, 1e300}};
    for (const EpsValue<double>& v : finite) {
        SCOPED_TRACE(v.real);
        EXPECT_TRUE(minusInf < v);
        EXPECT_FALSE(v < minusInf);
        EXPECT_FALSE(v <= minusInf);
        EXPECT_TRUE(v < plusInf);
        EXPECT_FALSE(plusInf < v);
        EXPECT_FALSE(plusInf <= v);
    }
}

// Doubles treat -0.0 and 0.0 as equal, so the sign of a zero must not decide the order in either
// part; in the third line the real parts tie and 1 < 2 decides.
TEST(EpsValueDouble, NegativeZeroTiesWithZero) {
    EXPECT_TRUE((EpsValue<double>(-0.0, 0) == EpsValue<double>(0.0, 0)));
    EXPECT_TRUE((EpsValue<double>(-0.0, 0) <= EpsValue<double>(0.0, -0.0)));
    EXPECT_TRUE((EpsValue<double>(0.0, 1) < EpsValue<double>(-0.0, 2)));
    EXPECT_FALSE((EpsValue<double>(0.0, 0) < EpsValue<double>(-0.0, 0)));
}

// None of these hold in general for doubles: there, 0.1 + 0.2 differs from 0.3, while 1/10 + 1/5
// is exactly 3/10 here.
TEST(EpsValueRational, ArithmeticIsExact) {
    const EpsValue<Rational> third = EpsValue<Rational>(1, -2) / Rational(3);
    EXPECT_EQ(third.real, Rational(1, 3));
    EXPECT_EQ(third.eps, Rational(-2, 3));
    EXPECT_TRUE((Rational(3) * third == EpsValue<Rational>(1, -2)));

    EpsValue<Rational> sum(Rational(1, 10), 0);
    sum += EpsValue<Rational>(Rational(1, 5), 0);
    EXPECT_TRUE((sum == EpsValue<Rational>(Rational(3, 10), 0)));

    // Ties are found on non-integer parts, and eps decides.
    EXPECT_TRUE((EpsValue<Rational>(Rational(1, 3), Rational(-1, 7)) <
                 EpsValue<Rational>(Rational(1, 3), Rational(-1, 8))));
    // -1/3 lies below -1/4, so the real parts decide and the eps of 1000 has no say.
    EXPECT_TRUE(
        (EpsValue<Rational>(Rational(-1, 3), 1000) < EpsValue<Rational>(Rational(-1, 4), 0)));
}

} // namespace
