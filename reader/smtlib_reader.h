// SMT-LIB 2 scripts read one top-level expression (one command) at a time, so that a program
// writing commands into a pipe gets each answer before it sends the next. The lexer and the
// parser keep their open lists on an explicit stack, and a read expression is a flat array
// of nodes whose lists name their children by index: neither reading, walking nor freeing
// an expression recurses, so nesting has no depth limit but memory. Memory stays linear in
// the command being read; the previous command's nodes are reused.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "reader/read_error.h"

enum class SExprKind {
    List,    // ( ... )
    Symbol,  // simple or |quoted|; text holds the name without the bars
    Keyword, // :name; text holds the colon and the name
    Numeral, // digits
    Decimal, // digits.digits
    String,  // "..."; text holds the contents with "" read as one quote
    Hex,     // #x...; text as written
    Binary,  // #b...; text as written
};

struct SExprNode {
    SExprKind kind;
    std::string text;                    // the token, for every kind but List
    std::uint64_t line;                  // where the node starts, 1-based
    std::uint64_t column;                // 1-based, in bytes
    std::vector<std::uint32_t> children; // indices of the elements of a list, in order
};

// One top-level expression: nodes[0] is the root, every list's children come after it.
struct SExpr {
    std::vector<SExprNode> nodes;

    const SExprNode& operator[](std::uint32_t i) const { return nodes[i]; }
};

class SmtLibReader {
  public:
    // fileName only names the place in errors.
    SmtLibReader(std::istream& in, std::string fileName);

    // Reads the next top-level expression, which must be a list, into expr; false at the end
    // of the input. Throws ReadError on a lexical or syntax fault. Reads no byte past the
    // expression's closing parenthesis.
    bool next(SExpr& expr);

    const std::string& fileName() const { return file; }

  private:
    std::streambuf* in;
    std::string file;
    std::uint64_t line = 1;
    std::uint64_t column = 1;

    int peek();
    int take();
    [[noreturn]] void fail(std::uint64_t l, std::uint64_t c, const std::string& message) const;
    // Skips white space and comments; the next byte, or EOF.
    int skipSpace();
    // Reads the atom that starts at the next byte into node.
    void readAtom(SExprNode& node);
    // The atoms that need more than a run of symbol characters; node.line and node.column are
    // set, the next byte is the atom's first.
    void readString(SExprNode& node);
    void readQuotedSymbol(SExprNode& node);
    void readBitVector(SExprNode& node);
    void readNumber(SExprNode& node);
};

// Text of node i of expr as it could be written back: lists with single spaces, symbols
// barred when they need it, strings quoted. Does not recurse.
std::string printSExpr(const SExpr& expr, std::uint32_t i);
