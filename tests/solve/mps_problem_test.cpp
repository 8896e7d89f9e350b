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

} // namespace
