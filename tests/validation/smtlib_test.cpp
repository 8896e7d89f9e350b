// The SMT-LIB 2 script of a generated problem, whole and up to each block, read back with a
// reader of its own: the logic, one Real declaration per problem variable, then the asserts
// of every block written followed by one (check-sat), and (exit). Every assert must give
// back its constraint exactly: the operator, every coefficient of a problem variable, and the
// bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "problem/smtlib.h"

namespace {

// An atom, or a list of expressions.
struct SExpr {
    std::string atom;
    std::vector<SExpr> list;
    // Tells the empty list () of a declaration from an atom; the list member alone could not,
    // since it is empty in both.
    bool isList = false;
};

// Reads the top-level expressions of text; fails the test on unbalanced parentheses.
std::vector<SExpr> readAll(const std::string& text) {
    // The bottom entry is an artificial list that gathers the top-level forms, and each open
    // parenthesis adds one entry, so the depth is open parentheses plus one. Reading (a (b)) grows
    // the stack to 3 and shrinks it back to 1.
    std::vector<SExpr> stack(1);
    stack[0].isList = true;
    std::string atom;
    auto flush = [&] {
        if (!atom.empty()) {
            SExpr a;
            a.atom = atom;
            stack.back().list.push_back(a);
            atom.clear();
        }
    };
    for (char ch : text) {
        if (ch == '(') {
            flush();
            stack.emplace_back();
            stack.back().isList = true;
        } else if (ch == ')') {
            flush();
            // The bottom entry must survive: closing it would leave no parent to attach the
            // finished list to, and EXPECT alone does not stop the function.
            EXPECT_GT(stack.size(), 1u) << "unbalanced ')'";
            if (stack.size() <= 1)
                return {};
            // Moved out before the pop, which destroys the entry.
            SExpr done = std::move(stack.back());
            stack.pop_back();
            stack.back().list.push_back(std::move(done));
        } else if (ch == ' ' || ch == '\n' || ch == '\t') {
            flush();
        } else {
            atom += ch;
        }
    }
    flush();
    EXPECT_EQ(stack.size(), 1u) << "unbalanced '('";
    return stack[0].list;
}

bool isAtom(const SExpr& e, const char* text) { return !e.isList && e.atom == text; }

// A numeral n, or (- n): the integer it stands for; anything else fails.
Rational number(const SExpr& e) {
    if (!e.isList) {
        // A script that wrote -3 in place of (- 3) is caught here.
        EXPECT_FALSE(e.atom.empty() || e.atom[0] == '-') << "numeral " << e.atom;
        return Rational(e.atom, 10);
    }
    EXPECT_EQ(e.list.size(), 2u);
    EXPECT_TRUE(isAtom(e.list[0], "-"));
    EXPECT_FALSE(e.list[1].isList);
    return -Rational(e.list[1].atom, 10);
}

// 0, (* c x), or (+ (* c x) ...): coefficient per variable name.
std::map<std::string, Rational> sum(const SExpr& e) {
    // A variable without a term has no entry here, which the caller reads as coefficient 0. For
    // example (+ (* 2 a) (* (- 3) b)) gives a = 2 and b = -3.
    std::map<std::string, Rational> coeffs;
    auto term = [&](const SExpr& t) {
        EXPECT_TRUE(t.isList && t.list.size() == 3 && isAtom(t.list[0], "*"));
        if (!t.isList || t.list.size() != 3)
            return;
        EXPECT_FALSE(t.list[2].isList);
        // Tested before the assignment below, which would silently replace the first coefficient
        // of a repeated variable.
        EXPECT_EQ(coeffs.count(t.list[2].atom), 0u) << "variable twice: " << t.list[2].atom;
        coeffs[t.list[2].atom] = number(t.list[1]);
    };
    if (isAtom(e, "0"))
        return coeffs;
    if (e.isList && !e.list.empty() && isAtom(e.list[0], "+")) {
        for (std::size_t i = 1; i < e.list.size(); ++i)
            term(e.list[i]);
    } else {
        term(e);
    }
    return coeffs;
}

// The script of blocks 1 to `blocks` of problem.
void expectScriptOf(const Problem& problem, const std::string& script, std::size_t blocks) {
    std::vector<SExpr> forms = readAll(script);
    std::size_t at = 0;
    // Yields null once the forms run out, so the checks test f before looking into it. The
    // pointers stay valid because forms is not changed after reading.
    auto next = [&]() -> const SExpr* { return at < forms.size() ? &forms[at++] : nullptr; };

    const SExpr* f = next();
    ASSERT_TRUE(f && f->isList && f->list.size() == 2 && isAtom(f->list[0], "set-logic") &&
                isAtom(f->list[1], "QF_LRA"));
    for (std::uint32_t i = 0; i < problem.numVars; ++i) {
        f = next();
        ASSERT_TRUE(f && f->isList && f->list.size() == 4) << "declaration " << i;
        EXPECT_TRUE(isAtom(f->list[0], "declare-fun"));
        EXPECT_TRUE(isAtom(f->list[1], problem.names[i].c_str()));
        EXPECT_TRUE(f->list[2].isList && f->list[2].list.empty());
        EXPECT_TRUE(isAtom(f->list[3], "Real"));
    }
    // k runs on across blocks while n restarts: with block sizes 2 and 1, the blocks cover
    // constraints 0, 1 and then 2.
    std::size_t k = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::uint32_t n = 0; n < problem.blockSizes[b]; ++n, ++k) {
            SCOPED_TRACE("constraint " + std::to_string(k));
            const Constraint& c = problem.constraints[k];
            f = next();
            ASSERT_TRUE(f && f->isList && f->list.size() == 2 && isAtom(f->list[0], "assert"));
            const SExpr& atom = f->list[1];
            // Fatal, unlike the operator check after it, because the lines below index the three
            // children.
            ASSERT_TRUE(atom.isList && atom.list.size() == 3);
            EXPECT_TRUE(isAtom(atom.list[0], c.strict ? "<" : "<="));
            std::map<std::string, Rational> coeffs = sum(atom.list[1]);
            for (std::uint32_t j = 0; j < problem.numVars; ++j) {
                // Each variable found is erased from the map, so what is left after the loop can
                // only be names the problem does not have. A written term must also be nonzero:
                // zero coefficients are expected to be left out.
                auto found = coeffs.find(problem.names[j]);
                Rational written = found == coeffs.end() ? Rational(0) : found->second;
                EXPECT_EQ(written, c.expr.coeffs[j]) << "coefficient of " << problem.names[j];
                if (found != coeffs.end()) {
                    EXPECT_NE(sgn(written), 0) << "zero term for " << problem.names[j];
                    coeffs.erase(found);
                }
            }
            // The message is built only when the check fails, so begin() is not dereferenced on an
            // empty map.
            EXPECT_TRUE(coeffs.empty()) << "undeclared variable " << coeffs.begin()->first;
            EXPECT_EQ(number(atom.list[2]), c.bound);
        }
        // Outside the constraint loop, so a block of size 0 still needs its own (check-sat).
        f = next();
        ASSERT_TRUE(f && f->isList && f->list.size() == 1 && isAtom(f->list[0], "check-sat"))
            << "after block " << b;
    }
    f = next();
    ASSERT_TRUE(f && f->isList && f->list.size() == 1 && isAtom(f->list[0], "exit"));
    EXPECT_EQ(next(), nullptr) << "text after (exit)";
}

struct Case {
    const char* name;
    std::uint32_t runs, numVars, numConstraints, numBlocks;
    std::int32_t range;
};

// Writes each generated problem once whole and once for each prefix of its blocks, and parses each
// prefix against the problem. The whole script is not parsed itself: it must equal the text of the
// longest prefix, which was.
TEST(SmtLibScript, ReadsBackAsTheProblem) {
    const Case cases[] = {
        {"range 1: every sum is 0", 3, 3, 6, 3, 1},
        {"no variables", 3, 0, 4, 2, 10},
        {"no constraints", 2, 4, 0, 1, 10},
        {"numBlocks == numConstraints", 3, 3, 5, 5, 4},
        {"one variable: single terms", 5, 1, 6, 3, 5},
        {"largest range", 3, 8, 10, 3, 2147483647},
        {"names past z", 1, 30, 5, 2, 100},
    };
    std::srand(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t run = 0; run < c.runs; ++run) {
            Problem problem = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
            std::ostringstream whole;
            writeSmtLib(whole, problem);
            for (std::size_t blocks = 1; blocks <= c.numBlocks; ++blocks) {
                std::ostringstream script;
                writeSmtLib(script, problem, blocks);
                SCOPED_TRACE(script.str());
                expectScriptOf(problem, script.str(), blocks);
                if (blocks == c.numBlocks) {
                    EXPECT_EQ(script.str(), whole.str()) << "all blocks by default";
                }
            }
        }
    }
}

} // namespace
