// The SMT-LIB 2 reader: tokens with their places, one command per call without reading past
// it, faults with their places, and nesting far deeper than any call stack.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "reader/smtlib_reader.h"

namespace {

// Lines and columns count from 1, and a token's place is its first character, with an opening pipe
// or quote included: |b c| starts at 2:4, on its pipe.
TEST(SmtLibReader, TokensKeepKindTextAndPlace) {
    std::istringstream in("; comment\n(a |b c| :k 012 3.50\n \"x\"\"y\" #x1F (+))");
    SmtLibReader reader(in, "f");
    SExpr e;
    ASSERT_TRUE(reader.next(e));
    // Children are indices into e, not nodes of their own, so each is looked up through e again
    // below.
    const SExprNode& root = e[0];
    ASSERT_EQ(root.children.size(), 8u);
    struct Want {
        SExprKind kind;
        // The text drops pipes and outer quotes and folds a doubled quote into one, but keeps the
        // colon, the #x and leading zeros.
        const char* text;
        std::uint64_t line, column;
    } want[] = {{SExprKind::Symbol, "a", 2, 2},      {SExprKind::Symbol, "b c", 2, 4},
                {SExprKind::Keyword, ":k", 2, 10},   {SExprKind::Numeral, "012", 2, 13},
                {SExprKind::Decimal, "3.50", 2, 17}, {SExprKind::String, "x\"y", 3, 2},
                {SExprKind::Hex, "#x1F", 3, 9},      {SExprKind::List, "", 3, 14}};
    for (std::size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const SExprNode& n = e[root.children[k]];
        EXPECT_EQ(n.kind, want[k].kind);
        EXPECT_EQ(n.text, want[k].text);
        EXPECT_EQ(n.line, want[k].line);
        EXPECT_EQ(n.column, want[k].column);
    }
    // Printing puts the pipes and doubled quotes back; the comment is gone and the line break has
    // become a single space.
    EXPECT_EQ(printSExpr(e, 0), "(a |b c| :k 012 3.50 \"x\"\"y\" #x1F (+))");
    // A clean end of input between commands returns false instead of throwing.
    EXPECT_FALSE(reader.next(e));
}

// A pipe's writer waits for the answer to each command: the reader must stop at its ')'.
TEST(SmtLibReader, StopsAtTheEndOfEachCommand) {
    // Nothing separates the two commands, so reading even one character too far would take the
    // second one's parenthesis.
    std::istringstream in("(check-sat)(echo \"x\")");
    SmtLibReader reader(in, "f");
    SExpr e;
    ASSERT_TRUE(reader.next(e));
    EXPECT_EQ(printSExpr(e, 0), "(check-sat)");
    EXPECT_EQ(in.peek(), '(');
    ASSERT_TRUE(reader.next(e));
    EXPECT_EQ(printSExpr(e, 0), "(echo \"x\")");
}

TEST(SmtLibReader, FaultsNameTheirPlace) {
    // An unclosed string or symbol is placed at its opening mark, and "12a" at the number's start,
    // but "1." at column 4, where a digit was due, and an unclosed list where the input ends.
    struct Case {
        const char* input;
        std::uint64_t line, column;
        const char* message;
    } cases[] = {
        {"(a", 1, 3, "the input ends inside the command that opens at 1:1"},
        {")", 1, 1, "')' closes nothing"},
        {"x", 1, 1, "a command must be a list in parentheses, not x"},
        {"(\"ab", 1, 2, "the string is never closed"},
        {"(|ab", 1, 2, "the quoted symbol is never closed"},
        {"(1.)", 1, 4, "a decimal needs digits after '.'"},
        {"(12a)", 1, 2, "a number runs into 'a'"},
        {"(:)", 1, 2, "a keyword needs a name after ':'"},
        {"(#y)", 1, 2, "'#' must begin #x or #b"},
        {"(a\n \x01)", 2, 2, "unexpected byte 0x01"},
        {"(\"a\x01\")", 1, 4, "byte 0x01 in a string"},
        {"(a [)", 1, 4, "unexpected '['"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        SmtLibReader reader(in, "f");
        SExpr e;
        try {
            reader.next(e);
            // Reached only when next returns normally; without it an accepted bad input would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ReadError& err) {
            EXPECT_EQ(err.line, c.line);
            EXPECT_EQ(err.column, c.column);
            EXPECT_EQ(err.message, c.message);
            EXPECT_EQ(std::string(err.what()), "f:" + std::to_string(c.line) + ":" +
                                                   std::to_string(c.column) + ": " + c.message);
        }
    }
}

// A million levels: reading, printing and freeing must not recurse.
TEST(SmtLibReader, NestingDeeperThanAnyStack) {
    const std::size_t depth = 1000000;
    std::string text = std::string(depth, '(') + "x" + std::string(depth, ')');
    std::istringstream in(text);
    SmtLibReader reader(in, "f");
    SExpr e;
    ASSERT_TRUE(reader.next(e));
    // One node for each list plus one for x.
    EXPECT_EQ(e.nodes.size(), depth + 1);
    EXPECT_EQ(printSExpr(e, 0), text);
}

} // namespace
