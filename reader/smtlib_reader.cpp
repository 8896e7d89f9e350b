/*
 * Turns a byte stream into one parenthesised expression per call of next, and prints such an
 * expression back as text. next skips blanks and comments through skipSpace, handles the
 * parentheses itself and hands every other token to readAtom, which picks a reader by the token's
 * first byte. They look at a byte with peek before consuming it with take, so the line and column
 * counters always describe the next unread byte. Faults go through fail, which throws and leaves
 * the stream where reading stopped.
 */
#include "reader/smtlib_reader.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The characters of a simple symbol besides letters and digits.
bool isSymbolPunctuation(int c) {
    // strchr also finds the zero that ends its string, so without c > 0 a NUL byte would pass as
    // punctuation.
    return c > 0 && c < 0x80 && std::strchr("~!@$%^&*_-+=<>.?/", c) != nullptr;
}

bool isSymbolChar(int c) { return isLetter(c) || isDigit(c) || isSymbolPunctuation(c); }

// A byte as a message shows it: the character when printable, else its code.
std::string describe(int c) {
    if (c >= 0x21 && c < 0x7f)
        return std::string("'") + static_cast<char>(c) + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", static_cast<unsigned>(c) & 0xffu);
    return std::string("byte ") + code;
}

// Bytes allowed inside strings, quoted symbols and comments: printable ASCII, white space and
// anything above 127 (UTF-8 text).
bool isTextByte(int c) { return isSpace(c) || (c >= 0x20 && c != 0x7f); }

// An empty name would vanish without bars, and readAtom would take one with a leading digit for a
// number.
bool needsBars(const std::string& s) {
    if (s.empty() || isDigit(static_cast<unsigned char>(s[0])))
        return true;
    for (char ch : s)
        if (!isSymbolChar(static_cast<unsigned char>(ch)))
            return true;
    return false;
}

void printAtom(std::string& out, const SExprNode& node) {
    switch (node.kind) {
    case SExprKind::Symbol:
        if (needsBars(node.text))
            out += '|' + node.text + '|';
        else
            out += node.text;
        return;
    case SExprKind::String:
        out += '"';
        for (char ch : node.text)
            out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += '"';
        return;
    default:
        out += node.text;
        return;
    }
}

} // namespace

// Only the stream's buffer is kept, so it must outlive the reader, and reaching the end sets no
// flag on the stream.
SmtLibReader::SmtLibReader(std::istream& stream, std::string fileName)
    : in(stream.rdbuf()), file(std::move(fileName)) {}

int SmtLibReader::peek() { return in ? in->sgetc() : EOF; }

// Columns count bytes: a tab adds one, a two-byte UTF-8 character two. At the end of input the
// counters stay put.
int SmtLibReader::take() {
    int c = in ? in->sbumpc() : EOF;
    if (c == '\n') {
        ++line;
        column = 1;
    } else if (c != EOF) {
        ++column;
    }
    return c;
}

void SmtLibReader::fail(std::uint64_t l, std::uint64_t c, const std::string& message) const {
    throw ReadError(file, l, c, message);
}

int SmtLibReader::skipSpace() {
    for (;;) {
        int c = peek();
        if (isSpace(c)) {
            take();
        } else if (c == ';') {
            // The newline that ends a comment is left for the outer loop, which takes it as white
            // space.
            while (c != '\n' && c != EOF) {
                if (!isTextByte(c))
                    fail(line, column, describe(c) + " in a comment");
                take();
                c = peek();
            }
        } else {
            return c;
        }
    }
}

void SmtLibReader::readAtom(SExprNode& node) {
    // The position is stored before any byte is taken, so an unclosed string or quoted symbol is
    // reported where it opens.
    node.line = line;
    node.column = column;
    node.children.clear();
    node.text.clear();
    const int c = peek();
    if (c == '"')
        return readString(node);
    if (c == '|')
        return readQuotedSymbol(node);
    if (c == '#')
        return readBitVector(node);
    if (c == ':') {
        node.kind = SExprKind::Keyword;
        node.text += static_cast<char>(take());
        while (isSymbolChar(peek()))
            node.text += static_cast<char>(take());
        if (node.text.size() == 1)
            fail(node.line, node.column, "a keyword needs a name after ':'");
        return;
    }
    // This test must precede the one for symbols, since isSymbolChar accepts digits too.
    if (isDigit(c))
        return readNumber(node);
    if (isSymbolChar(c)) {
        node.kind = SExprKind::Symbol;
        while (isSymbolChar(peek()))
            node.text += static_cast<char>(take());
        return;
    }
    if (c == EOF)
        fail(line, column, "unexpected end of input");
    fail(line, column, "unexpected " + describe(c));
}

// "...", with "" standing for one quote.
void SmtLibReader::readString(SExprNode& node) {
    node.kind = SExprKind::String;
    take();
    for (;;) {
        const int c = peek();
        if (c == EOF)
            fail(node.line, node.column, "the string is never closed");
        if (!isTextByte(c))
            fail(line, column, describe(c) + " in a string");
        take();
        if (c == '"') {
            // The byte after a quote decides: a second quote is consumed and one is stored, so
            // "a""b" gives a"b; anything else ends the string and stays unread.
            if (peek() != '"')
                return;
            take();
        }
        node.text += static_cast<char>(c);
    }
}

// |...|, which may hold any printable byte but | and backslash.
void SmtLibReader::readQuotedSymbol(SExprNode& node) {
    node.kind = SExprKind::Symbol;
    take();
    for (;;) {
        const int c = peek();
        if (c == EOF)
            fail(node.line, node.column, "the quoted symbol is never closed");
        if (c == '\\' || !isTextByte(c))
            fail(line, column, describe(c) + " in a quoted symbol");
        take();
        if (c == '|')
            return;
        node.text += static_cast<char>(c);
    }
}

// #x... or #b..., kept as written: the fragment has no bit-vectors, the caller refuses them.
void SmtLibReader::readBitVector(SExprNode& node) {
    take();
    const int base = peek();
    if (base != 'x' && base != 'b')
        fail(node.line, node.column, "'#' must begin #x or #b");
    take();
    node.kind = base == 'x' ? SExprKind::Hex : SExprKind::Binary;
    node.text = base == 'x' ? "#x" : "#b";
    while (isSymbolChar(peek()))
        node.text += static_cast<char>(take());
}

// Digits, or digits.digits; a symbol character right after is a fault, not a new token.
void SmtLibReader::readNumber(SExprNode& node) {
    node.kind = SExprKind::Numeral;
    while (isDigit(peek()))
        node.text += static_cast<char>(take());
    if (peek() == '.') {
        node.kind = SExprKind::Decimal;
        node.text += static_cast<char>(take());
        if (!isDigit(peek()))
            fail(line, column, "a decimal needs digits after '.'");
        while (isDigit(peek()))
            node.text += static_cast<char>(take());
    }
    // This refuses 12ab, and also 1.5.2, whose second '.' counts as a symbol character.
    if (isSymbolChar(peek()))
        fail(node.line, node.column, "a number runs into " + describe(peek()));
}

// The stack holds the indices of the open lists, innermost last.
bool SmtLibReader::next(SExpr& expr) {
    expr.nodes.clear();
    int c = skipSpace();
    if (c == EOF)
        return false;
    if (c == ')')
        fail(line, column, "')' closes nothing");
    // The atom is read only so that the message can quote it; a malformed one already fails inside
    // readAtom. Its position is saved first because reading moves the counters.
    if (c != '(') {
        SExprNode stray;
        std::uint64_t l = line, col = column;
        readAtom(stray);
        fail(l, col,
             "a command must be a list in parentheses, not " +
                 (stray.text.empty() ? std::string("a string") : stray.text));
    }
    // Nothing has consumed the '(' yet, so the first turn sees it again and pushes the root; that
    // is why open.front() and open.back() find an element below.
    std::vector<std::uint32_t> open;
    for (;;) {
        c = skipSpace();
        if (c == EOF) {
            const SExprNode& outer = expr.nodes[open.front()];
            fail(line, column,
                 "the input ends inside the command that opens at " + std::to_string(outer.line) +
                     ":" + std::to_string(outer.column));
        }
        if (c == ')') {
            take();
            open.pop_back();
            // Returns without another peek, which on a pipe could wait for a command not yet sent.
            if (open.empty())
                return true;
            continue;
        }
        // Lists hold indices because growing nodes may move every node; for the same reason the
        // reference below is taken only after emplace_back. For (a (b)) the outer list is 0, a is
        // 1, the inner list 2 and b 3, so node 0 has children 1 and 2, and node 2 has child 3.
        const std::uint32_t index = static_cast<std::uint32_t>(expr.nodes.size());
        if (!open.empty())
            expr.nodes[open.back()].children.push_back(index);
        expr.nodes.emplace_back();
        SExprNode& node = expr.nodes.back();
        if (c == '(') {
            node.kind = SExprKind::List;
            node.line = line;
            node.column = column;
            take();
            open.push_back(index);
        } else {
            readAtom(node);
        }
    }
}

// A stack of (node, next child) pairs replaces the recursion over lists.
std::string printSExpr(const SExpr& expr, std::uint32_t i) {
    std::string out;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;
    stack.emplace_back(i, 0);
    while (!stack.empty()) {
        auto& [n, k] = stack.back();
        const SExprNode& node = expr[n];
        if (node.kind != SExprKind::List) {
            printAtom(out, node);
            stack.pop_back();
            continue;
        }
        if (k == 0)
            out += '(';
        // An empty list passes both tests in one turn and prints as ().
        if (k == node.children.size()) {
            out += ')';
            stack.pop_back();
            continue;
        }
        if (k > 0)
            out += ' ';
        // k is advanced before the push, because emplace_back may move the stack and leave n and k
        // dangling.
        std::uint32_t child = node.children[k++];
        stack.emplace_back(child, 0);
    }
    return out;
}
