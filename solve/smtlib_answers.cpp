#include "solve/smtlib_answers.h"

#include "reader/smtlib_reader.h"

namespace {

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

// A name as a symbol is written: barred when it needs it.
std::string symbolText(const std::string& name) {
    SExpr one;
    one.nodes.push_back(SExprNode{SExprKind::Symbol, name, 0, 0, {}});
    return printSExpr(one, 0);
}

} // namespace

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

std::string valueText(const Value& v, const Model& model) {
    if (!v.formula)
        return realText(valueAt(v.term, model));
    for (const Atom& a : v.atoms)
        if (!holds(valueAt(a.term, model), a.rel))
            return "false";
    return "true";
}

std::string coreText(const std::vector<std::string>& names) {
    std::string text = "(";
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0)
            text += ' ';
        text += symbolText(names[k]);
    }
    return text + ")";
}

std::string smtLibError(const std::string& message) {
    std::string text = "(error \"";
    for (char ch : message)
        text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return text + "\")";
}
