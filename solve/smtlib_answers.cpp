/*
 * Turns results into SMT-LIB 2 text and evaluates terms and formulas at a model. A Real term is
 * summed exactly by valueAt and written by realText, while a formula goes to truthOf with a
 * callback that evaluates one atom and tests its sign through holds. The functions keep no state
 * between calls and print nothing, so the caller decides when an answer goes out.
 */
#include "solve/smtlib_answers.h"

#include <unordered_set>

#include "reader/smtlib_reader.h"

namespace {

// An atom compares its term with zero, so the sign decides: 2x - 6 at x = 3 gives 0, which passes
// Le, Ge and Eq but not Lt or Gt.
bool holds(const Rational& v, Relation rel) {
    switch (rel) {
    case Relation::Le:
        return sgn(v) <= 0;
    case Relation::Lt:
        return sgn(v) < 0;
    case Relation::Ge:
        return sgn(v) >= 0;
    case Relation::Gt:
        return sgn(v) > 0;
    case Relation::Eq:
        return sgn(v) == 0;
    }
    return false;
}

Rational valueAt(const LinearTerm& t, const Model& model) {
    Rational v = t.constant;
    for (const auto& [x, c] : t.coeffs)
        v += c * model[x];
    return v;
}

} // namespace

std::string symbolText(const std::string& name) {
    SExpr one;
    one.nodes.push_back(SExprNode{SExprKind::Symbol, name, 0, 0, {}});
    return printSExpr(one, 0);
}

// The sign is taken off first, so the minus wraps the whole number: -5/2 gives m = 5/2, then (/ 5
// 2), then (- (/ 5 2)). The test for a denominator of 1 counts on v being in lowest terms.
std::string realText(const Rational& v) {
    Rational m = abs(v);
    std::string s = m.get_den() == 1
                        ? m.get_num().get_str() + ".0"
                        : "(/ " + m.get_num().get_str() + " " + m.get_den().get_str() + ")";
    return sgn(v) < 0 ? "(- " + s + ")" : s;
}

std::string modelText(const std::vector<std::pair<std::string, std::uint32_t>>& declared,
                      const Model& model) {
    std::string text = "(\n";
    for (const auto& [name, x] : declared)
        text += "  (define-fun " + symbolText(name) + " () Real " + realText(model[x]) + ")\n";
    return text + ")";
}

std::optional<bool> truthAt(const Value& v, const Model& model) {
    return truthOf(v, [&](const Atom& a) { return holds(valueAt(a.term, model), a.rel); });
}

std::optional<std::string> valueText(const Value& v, const Model& model) {
    if (!v.formula)
        return realText(valueAt(v.term, model));
    std::optional<bool> truth = truthAt(v, model);
    if (!truth)
        return std::nullopt;
    return *truth ? "true" : "false";
}

std::string coreText(const std::vector<std::string>& entries) {
    std::unordered_set<std::string> seen;
    std::string text = "(";
    for (const std::string& e : entries) {
        if (!seen.insert(e).second)
            continue;
        // Text longer than the opening parenthesis means an entry is already there: a, b, a gives
        // (a b).
        if (text.size() > 1)
            text += ' ';
        text += e;
    }
    return text + ")";
}

std::string assertionsText(const std::vector<std::string>& assertions) {
    std::string text = "(";
    for (std::size_t k = 0; k < assertions.size(); ++k)
        text += (k > 0 ? "\n " : "") + assertions[k];
    return text + ")";
}

std::string assignmentText(const std::vector<std::pair<std::string, bool>>& values) {
    std::string text = "(";
    for (std::size_t k = 0; k < values.size(); ++k)
        text += (k > 0 ? " (" : "(") + symbolText(values[k].first) +
                (values[k].second ? " true)" : " false)");
    return text + ")";
}

std::string smtLibError(const std::string& message) {
    std::string text = "(error \"";
    for (char ch : message)
        text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return text + "\")";
}
