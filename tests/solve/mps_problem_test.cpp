// MPS models as session atoms, on models built by hand: a row with both bounds is one slack
// with two bounds, a row over one column a bound, a fixed column an equality; the answers
// and their certificates worked by hand.
#include <gtest/gtest.h>

#include "solve/mps_problem.h"

namespace {

MpsRow row(MpsModel& m, const char* name, std::vector<std::pair<std::uint32_t, Rational>> terms,
           std::optional<Rational> lower, std::optional<Rational> upper) {
    MpsRow r{name, {}, std::move(lower), std::move(upper)};
    for (const auto& [j, a] : terms)
        m.addTerm(r, j, a);
    return r;
}

// x >= 0, y <= 4, z = 2; 1 <= x + y <= 3 (a range row), 2x = z (E), 3y >= 3 (one column).
MpsModel model() {
    MpsModel m;
    m.columns = {{"x", Rational(0), std::nullopt, false},
                 {"y", std::nullopt, Rational(4), false},
                 {"z", Rational(2), Rational(2), false}};
    m.rows = {row(m, "range", {{0, 1}, {1, 1}}, Rational(1), Rational(3)),
              row(m, "equal", {{0, 2}, {2, -1}}, Rational(0), Rational(0)),
              row(m, "single", {{1, 3}}, Rational(3), std::nullopt)};
    return m;
}

TEST(MpsProblem, RowsAndBoundsMapNaturally) {
    Session s(CheckMode::Hybrid, "test");
    assertMps(s, model());
    EXPECT_EQ(s.variableCount(), 3u);
    EXPECT_EQ(s.slackCount(), 2u); // x + y and 2x - z; 3y >= 3 is y >= 1
    ASSERT_TRUE(s.check());
    EXPECT_EQ(s.certifyLast(true), "");
    Model v = s.model(); // z = 2 forces x = 1, then 1 <= y <= 2
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 2);
    EXPECT_GE(v[1], 1);
    EXPECT_LE(v[1], 2);
}

// y >= 1 and x = 1 leave x + y >= 2: an upper bound of 3/2 on the range row conflicts.
TEST(MpsProblem, InfeasibleWithItsFarkasCertificate) {
    MpsModel m = model();
    m.rows[0].upper = Rational(3, 2);
    Session s(CheckMode::Hybrid, "test");
    assertMps(s, m);
    ASSERT_FALSE(s.check());
    EXPECT_EQ(s.certifyLast(false), "");
    EXPECT_EQ(s.unsatCore(), (std::vector<std::string>{"z", "range", "equal", "single"}));
}

// A column's bounds against a row over that column alone: a conflict of two bounds, no pivot,
// whose certificate weights each constraint by the inverse of its factor. Worked by hand:
// x <= 1 (weight 1) and 2x >= 4, i.e. -2x <= -4 (weight 1/2), sum to 0 <= -1; x >= 3 (as
// -x <= -3, weight 1) and -x >= -2, i.e. x <= 2 (weight 1), sum to 0 <= -1; x = 5 gives
// x <= 5 and -x <= -5, the second against x <= 4 (both weight 1).
TEST(MpsProblem, ColumnBoundsCrossingARowOverOneColumn) {
    struct Case {
        std::optional<Rational> lower, upper;
        Rational a, rowLower;
        std::optional<Rational> rowUpper;
        FarkasCertificate farkas; // over the constraints: the column's, then the row's
    };
    const Case cases[] = {
        {std::nullopt, Rational(1), 2, 4, std::nullopt, {{0, Rational(1)}, {1, Rational(1, 2)}}},
        {Rational(3), std::nullopt, -1, -2, std::nullopt, {{0, Rational(1)}, {1, Rational(1)}}},
        {Rational(5), Rational(5), 1, -7, Rational(4), {{1, Rational(1)}, {3, Rational(1)}}},
    };
    for (const Case& c : cases) {
        MpsModel m;
        m.columns = {{"x", c.lower, c.upper, false}};
        m.rows = {row(m, "r", {{0, c.a}}, c.rowLower, c.rowUpper)};
        Session s(CheckMode::Hybrid, "test");
        assertMps(s, m);
        EXPECT_EQ(s.slackCount(), 0u);
        ASSERT_FALSE(s.check());
        EXPECT_EQ(s.certifyLast(false), "");
        ASSERT_EQ(s.farkas().size(), c.farkas.size());
        for (std::size_t i = 0; i < c.farkas.size(); ++i) {
            EXPECT_EQ(s.farkas()[i].constraint, c.farkas[i].constraint);
            EXPECT_EQ(s.farkas()[i].multiplier, c.farkas[i].multiplier);
        }
        EXPECT_EQ(s.unsatCore(), (std::vector<std::string>{"x", "r"}));
    }
}

// Bounds asserted before any push stay for good; those inside one go at its pop.
TEST(MpsProblem, VariableBoundsOutsideAndInsidePushes) {
    Session s(CheckMode::Hybrid, "test");
    const std::uint32_t x = s.addVariable("x");
    s.beginAssertion("outer");
    s.assertVariableBound(x, Rational(1), Relation::Ge);
    s.push();
    s.beginAssertion("inner");
    s.assertVariableBound(x, Rational(1, 2), Relation::Le);
    ASSERT_FALSE(s.check());
    EXPECT_EQ(s.unsatCore(), (std::vector<std::string>{"outer", "inner"}));
    ASSERT_TRUE(s.pop());
    s.beginAssertion("fixed");
    s.assertVariableBound(x, Rational(7, 3), Relation::Eq);
    ASSERT_TRUE(s.check());
    EXPECT_EQ(s.certifyLast(true), "");
    EXPECT_EQ(s.model()[0], Rational(7, 3));
    s.beginAssertion("below");
    s.assertVariableBound(x, Rational(0), Relation::Le);
    ASSERT_FALSE(s.check());
    EXPECT_EQ(s.certifyLast(false), "");
    // x = 7/3 holds the lower bound now, tighter than outer's.
    EXPECT_EQ(s.unsatCore(), (std::vector<std::string>{"fixed", "below"}));
}

} // namespace
