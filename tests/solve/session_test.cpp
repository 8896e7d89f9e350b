// The mapping of atoms onto the engines, on problems worked by hand: which atoms share a
// slack, which are bounds and which are decided at once; what pop gives back; the model and
// the certificate of each answer, checked by the independent checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "solve/session.h"

namespace {

// sum of c * x over the pairs, plus k.
LinearTerm term(std::initializer_list<std::pair<std::uint32_t, int>> pairs, int k = 0) {
    LinearTerm t;
    t.constant = k;
    for (const auto& [x, c] : pairs)
        t = addScaled(t, variableTerm(x, Rational(c)), Rational(1));
    return t;
}

struct SessionTest : ::testing::Test {
    Session s{CheckMode::Hybrid, "test"};
    std::uint32_t x = s.addVariable("x");
    std::uint32_t y = s.addVariable("y");

    void assertNamed(const char* name, const LinearTerm& t, Relation r) {
        s.beginAssertion(name);
        s.assertAtom(t, r);
    }
    // Checks, then the certificate of the answer.
    bool check() {
        bool result = s.check();
        EXPECT_EQ(s.certifyLast(result), "");
        return result;
    }
};

// 2x + 2y <= 4 and x + y >= 1 are the bounds 2 and 1 of one slack x + y; -x - y > -1 is its
// strict upper bound 1, which crosses the lower bound: a conflict of two bounds, no pivot.
TEST_F(SessionTest, ScaledTermsShareOneSlack) {
    assertNamed("upper", term({{x, 2}, {y, 2}}, -4), Relation::Le);
    assertNamed("lower", term({{x, 1}, {y, 1}}, -1), Relation::Ge);
    EXPECT_EQ(s.slackCount(), 1u);
    EXPECT_TRUE(check());
    s.push();
    assertNamed("strict", term({{x, -1}, {y, -1}}, 1), Relation::Gt);
    EXPECT_EQ(s.slackCount(), 1u);
    EXPECT_FALSE(check());
    EXPECT_EQ(s.unsatCore(), (std::vector<std::string>{"lower", "strict"}));
    ASSERT_TRUE(s.pop());
    EXPECT_TRUE(check());
    EXPECT_FALSE(s.pop());
}

// Atoms over one variable are bounds and constant atoms are decided: no slack at all.
TEST_F(SessionTest, BoundsAndConstantsNeedNoSlack) {
    assertNamed("a", term({{x, 3}}, -3), Relation::Le); // x <= 1
    assertNamed("b", term({{x, -2}}, 4), Relation::Le); // x >= 2
    EXPECT_EQ(s.slackCount(), 0u);
    EXPECT_FALSE(check());
    EXPECT_EQ(s.unsatCore(), (std::vector<std::string>{"a", "b"}));

    Session t(CheckMode::Hybrid, "test");
    t.beginAssertion("zero");
    t.assertAtom(term({}, 0), Relation::Lt); // 0 < 0
    EXPECT_FALSE(t.check());
    EXPECT_EQ(t.certifyLast(false), "");
    EXPECT_EQ(t.unsatCore(), (std::vector<std::string>{"zero"}));
}

// x + y = 2 and x - y = 0 have the one solution x = y = 1.
TEST_F(SessionTest, EqualityGivesBothBounds) {
    assertNamed("", term({{x, 1}, {y, 1}}, -2), Relation::Eq);
    assertNamed("", term({{x, 1}, {y, -1}}), Relation::Eq);
    ASSERT_TRUE(check());
    EXPECT_EQ(s.model(), (Model{1, 1}));
}

// 0 < x < 1/2 and 1 < x + y < 1 + 1/1000: epsilon resolved to a model strictly inside.
TEST_F(SessionTest, ModelResolvesEpsilon) {
    assertNamed("", term({{x, 1}}), Relation::Gt);
    assertNamed("", addScaled(term({{x, 2}}), term({}, -1), Rational(1)), Relation::Lt);
    assertNamed("", term({{x, 1}, {y, 1}}, -1), Relation::Gt);
    LinearTerm upper = term({{x, 1}, {y, 1}});
    upper.constant = Rational(-1001, 1000);
    assertNamed("", upper, Relation::Lt);
    ASSERT_TRUE(check());
    Model m = s.model();
    EXPECT_GT(m[0], 0);
    EXPECT_LT(m[0], Rational(1, 2));
    EXPECT_GT(m[0] + m[1], 1);
    EXPECT_LT(m[0] + m[1], Rational(1001, 1000));
}

// Bounds tightened at two depths; each pop gives back its own, through the engines, which
// have answered in between; variables and terms added later rebuild the engines.
TEST_F(SessionTest, PopGivesBackBoundsAtDepth) {
    assertNamed("", term({{x, 1}, {y, 1}}, -5), Relation::Le); // x + y <= 5
    assertNamed("", term({{y, 1}}), Relation::Ge);             // y >= 0
    EXPECT_TRUE(check());
    s.push();
    assertNamed("", term({{x, 1}, {y, 1}}, -1), Relation::Le); // x + y <= 1
    EXPECT_TRUE(check());
    s.push();
    assertNamed("", term({{x, 1}}, -2), Relation::Ge); // x >= 2
    EXPECT_FALSE(check());
    ASSERT_TRUE(s.pop());
    ASSERT_TRUE(check());
    Model m = s.model();
    EXPECT_LE(m[0] + m[1], 1);
    ASSERT_TRUE(s.pop());
    assertNamed("", term({{x, 1}}, -3), Relation::Ge); // x >= 3
    EXPECT_TRUE(check());
    std::uint32_t z = s.addVariable("z");
    assertNamed("", term({{x, 1}, {z, 1}}, 10), Relation::Le); // x + z <= -10
    assertNamed("", term({{z, 1}}, -1), Relation::Ge);         // z >= 1
    EXPECT_FALSE(check());
    EXPECT_EQ(s.slackCount(), 2u);
}

// Every engine and rule the sessions run under.
struct Setting {
    const char* name;
    CheckMode mode;
    PivotRule rule;
    std::optional<FloatSide> floatSide = std::nullopt;
};
const Setting settings[] = {
    {"hybrid, bland", CheckMode::Hybrid, PivotRule::Bland},
    {"hybrid, greedy", CheckMode::Hybrid, PivotRule::Greedy},
    {"hybrid, steepest", CheckMode::Hybrid, PivotRule::Steepest},
    {"hybrid, steepest, factorized float", CheckMode::Hybrid, PivotRule::Steepest,
     FloatSide::Factorized},
    {"hybrid, greedy, factorized float", CheckMode::Hybrid, PivotRule::Greedy,
     FloatSide::Factorized},
    {"hybrid, dual", CheckMode::Hybrid, PivotRule::Dual},
    {"hybrid, dual, factorized float", CheckMode::Hybrid, PivotRule::Dual, FloatSide::Factorized},
    {"exact, bland", CheckMode::ExactOnly, PivotRule::Bland},
    {"exact, steepest", CheckMode::ExactOnly, PivotRule::Steepest},
};

struct Script {
    Session s;
    explicit Script(const Setting& setting) : s(setting.mode, "test", setting.rule) {
        s.floatSide = setting.floatSide;
    }
    void assertNamed(const char* name, const LinearTerm& t, Relation r) {
        s.beginAssertion(name);
        s.assertAtom(t, r);
    }
    bool check() {
        bool result = s.check();
        EXPECT_EQ(s.certifyLast(result), "");
        return result;
    }
};

// x/2 + y/3 <= 1 and x + 2y/3 <= 2 are one slack x + 2y/3, which the engines hold as
// 3x + 2y = 6 (x + 2y/3): its bound, the model and a conflict of its row must come back in
// the session's units. With x > 1 and y >= 3/2 the row gives x + 2y/3 > 2: unsat, by the
// engines' conflict row, not by two bounds.
TEST(SessionRows, FractionalTermsComeBackInTheSessionsUnits) {
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        Script t(setting);
        const std::uint32_t x = t.s.addVariable("x"), y = t.s.addVariable("y");
        LinearTerm half = addScaled(variableTerm(x, Rational(1, 2)),
                                    variableTerm(y, Rational(1, 3)), Rational(1));
        half.constant = -1;
        t.assertNamed("half", half, Relation::Le);
        t.assertNamed("y", addScaled(term({{y, 1}}), term({}, -3), Rational(1, 2)), Relation::Ge);
        t.assertNamed("x", term({{x, 1}}, -1), Relation::Ge);
        ASSERT_TRUE(t.check());
        EXPECT_EQ(t.s.model(), (Model{1, Rational(3, 2)}));
        t.s.push();
        t.assertNamed("x strict", term({{x, 1}}, -1), Relation::Gt);
        EXPECT_FALSE(t.check());
        EXPECT_EQ(t.s.unsatCore(), (std::vector<std::string>{"half", "y", "x strict"}));
        ASSERT_TRUE(t.s.pop());
        EXPECT_TRUE(t.check());
        EXPECT_EQ(t.s.slackCount(), 1u);
    }
}

// New terms and a new variable after checks rebuild the engines, which carry the basis they
// searched from; a pop in between takes bounds away from variables the carried basis had
// placed on them. Every answer by hand, every certificate checked.
TEST(SessionRows, RebuildsCarryTheBasisAcrossPopsAndNewVariables) {
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        Script t(setting);
        const std::uint32_t x = t.s.addVariable("x"), y = t.s.addVariable("y");
        t.assertNamed("x <= 4", term({{x, 1}}, -4), Relation::Le);
        t.assertNamed("x + y >= 2", term({{x, 1}, {y, 1}}, -2), Relation::Ge);
        EXPECT_TRUE(t.check());
        t.s.push();
        t.assertNamed("x - y >= 3", term({{x, 1}, {y, -1}}, -3), Relation::Ge);
        t.assertNamed("y <= -1", term({{y, 1}}, 1), Relation::Le);
        ASSERT_TRUE(t.check());
        Model m = t.s.model();
        EXPECT_GE(m[0] - m[1], 3);
        EXPECT_LE(m[1], -1);
        t.s.push();
        t.assertNamed("x + 2y >= 3", term({{x, 1}, {y, 2}}, -3), Relation::Ge);
        EXPECT_FALSE(t.check()); // x + 2y <= 4 - 2
        EXPECT_EQ(t.s.unsatCore(), (std::vector<std::string>{"x <= 4", "y <= -1", "x + 2y >= 3"}));
        ASSERT_TRUE(t.s.pop(2));
        const std::uint32_t z = t.s.addVariable("z");
        t.assertNamed("z >= 0", term({{z, 1}}), Relation::Ge);
        t.assertNamed("x + z <= 1", term({{x, 1}, {z, 1}}, -1), Relation::Le);
        ASSERT_TRUE(t.check());
        m = t.s.model();
        EXPECT_LE(m[0] + m[2], 1);
        EXPECT_GE(m[0] + m[1], 2);
        t.assertNamed("y + z <= 0", term({{y, 1}, {z, 1}}), Relation::Le);
        EXPECT_FALSE(t.check()); // x + y <= 1 - 2z <= 1
        EXPECT_EQ(t.s.unsatCore(),
                  (std::vector<std::string>{"x + y >= 2", "z >= 0", "x + z <= 1", "y + z <= 0"}));
        EXPECT_EQ(t.s.slackCount(), 5u);
    }
}

// A new term that the last model already meets is answered without the engines: no pivot,
// no rebuild (the statistics do not move), the model certified; one that it does not meet
// rebuilds them.
TEST(SessionRows, NewTermsMetByTheLastModelNeedNoRebuild) {
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        Script t(setting);
        const std::uint32_t x = t.s.addVariable("x"), y = t.s.addVariable("y");
        t.assertNamed("x >= 0", term({{x, 1}}), Relation::Ge);
        t.assertNamed("y >= 0", term({{y, 1}}), Relation::Ge);
        t.assertNamed("x + y <= 4", term({{x, 1}, {y, 1}}, -4), Relation::Le);
        ASSERT_TRUE(t.check());
        std::ostringstream before, after;
        t.s.printStats(before);
        const std::uint32_t z = t.s.addVariable("z");
        t.assertNamed("x + 2y <= 100", term({{x, 1}, {y, 2}}, -100), Relation::Le);
        t.assertNamed("y - z <= 5", term({{y, 1}, {z, -1}}, -5), Relation::Le);
        EXPECT_TRUE(t.check());
        t.s.printStats(after);
        EXPECT_EQ(after.str(), before.str());
        t.assertNamed("x + 2y >= 50", term({{x, 1}, {y, 2}}, -50), Relation::Ge);
        EXPECT_FALSE(t.check()); // x + 2y = (x + y) + y <= 8
        EXPECT_EQ(t.s.unsatCore(),
                  (std::vector<std::string>{"x >= 0", "x + y <= 4", "x + 2y >= 50"}));
        EXPECT_EQ(t.s.slackCount(), 3u);
    }
}

// A script that brings a new term to every check and a new variable to every third, with
// scopes opened and closed on the way: under Bland's rule the engines are rebuilt for each,
// under the other rules the terms join the engines as they stand, and so do the variables
// while the engines have room (twice rebuilt for more). Every setting gives the same answers,
// each certified.
TEST(SessionRows, TermsAddedBetweenChecksDecideAsARebuildDoes) {
    std::vector<std::vector<bool>> answers;
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        std::srand(7);
        Script t(setting);
        std::vector<std::uint32_t> x;
        std::vector<int> point;
        const auto declare = [&] {
            std::string name = "x";
            name += std::to_string(x.size());
            x.push_back(t.s.addVariable(name));
            point.push_back(std::rand() % 7);
            t.assertNamed("box", term({{x.back(), 1}}), Relation::Ge);
            t.assertNamed("box", term({{x.back(), 1}}, -6), Relation::Le);
        };
        for (int j = 0; j < 5; ++j)
            declare();
        answers.emplace_back();
        answers.back().push_back(t.check()); // engines without a slack: the first ones join
        for (int step = 0; step < 60; ++step) {
            if (step % 7 == 3)
                t.s.push();
            if (step % 3 == 1)
                declare();
            LinearTerm sum = term({});
            int value = 0;
            for (std::uint32_t j = 0; j < x.size(); ++j)
                if (std::rand() % 3 == 0 || j + 1 == x.size()) {
                    const int c = std::rand() % 9 - 4;
                    sum = addScaled(sum, term({{x[j], c}}), Rational(1));
                    value += c * point[j];
                }
            // Mostly with room at the point; now and then cutting it off.
            const int room = std::rand() % 6 == 0 ? -8 - std::rand() % 8 : std::rand() % 4;
            const bool upper = std::rand() % 2 == 0;
            sum.constant = upper ? -(value + room) : -(value - room);
            std::string name = "atom ";
            name += std::to_string(step);
            t.assertNamed(name.c_str(), sum, upper ? Relation::Le : Relation::Ge);
            answers.back().push_back(t.check());
            if (step % 7 == 6 || (!answers.back().back() && t.s.depth() > 0))
                t.s.pop();
        }
    }
    for (std::size_t k = 1; k < answers.size(); ++k)
        EXPECT_EQ(answers[k], answers[0]) << settings[k].name << " against " << settings[0].name;
    EXPECT_NE(std::count(answers[0].begin(), answers[0].end(), false), 0);
    EXPECT_NE(std::count(answers[0].begin(), answers[0].end(), true), 0);
}

} // namespace
