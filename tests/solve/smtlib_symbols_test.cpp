// The names in scope across push and pop, where n pushes with nothing made between them share
// one entry: a name made after them still goes at the innermost level, and a let binding
// shadows a global name only until it ends.
#include <gtest/gtest.h>

#include <memory>

#include "solve/smtlib_symbols.h"
#include "solve/smtlib_terms.h"

namespace {

SymbolTable::Binding constant(int c) {
    auto v = std::make_shared<Value>();
    v->term.constant = c;
    return v;
}

TEST(SymbolTable, PopForgetsWhatTheInnermostLevelsMade) {
    SymbolTable s;
    ASSERT_TRUE(s.declare("x", 0, constant(0)));
    s.push(3);
    ASSERT_TRUE(s.declare("y", 1, constant(1)));
    EXPECT_FALSE(s.define("y", constant(5))); // already has a meaning
    s.pop(1);
    EXPECT_EQ(s.depth(), 2u);
    EXPECT_EQ(s.find("y"), nullptr);
    ASSERT_TRUE(s.define("y", constant(2)));
    s.push(0);
    s.pop(2);
    EXPECT_EQ(s.depth(), 0u);
    EXPECT_EQ(s.find("y"), nullptr);
    ASSERT_NE(s.find("x"), nullptr);
    ASSERT_EQ(s.declared().size(), 1u);
    EXPECT_EQ(s.declared()[0].first, "x");
}

TEST(SymbolTable, LetShadowsUntilItEnds) {
    SymbolTable s;
    ASSERT_TRUE(s.define("t", constant(1)));
    s.bind("t", constant(2));
    s.bind("t", constant(3));
    EXPECT_EQ(s.find("t")->term.constant, 3);
    s.unbind("t");
    EXPECT_EQ(s.find("t")->term.constant, 2);
    s.unbind("t");
    EXPECT_EQ(s.find("t")->term.constant, 1);
    s.bind("u", constant(4));
    s.unbind("u");
    EXPECT_EQ(s.find("u"), nullptr);
    EXPECT_TRUE(s.define("u", constant(5)));
}

} // namespace
