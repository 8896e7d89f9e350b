#include "solve/smtlib_script.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "limits/failure.h"
#include "reader/smtlib_reader.h"
#include "solve/session.h"

namespace {

// One atom of a formula: term rel 0.
struct Atom {
    LinearTerm term;
    Relation rel;
};

// What a term evaluates to: a linear term, or a formula as the conjunction of its atoms
// (true: none; false: the atom 1 <= 0).
struct Value {
    bool formula = false;
    LinearTerm term;
    std::deque<Atom> atoms; // a deque: and joins its arguments' atoms onto the longest
};

Value falseFormula() {
    Value v;
    v.formula = true;
    LinearTerm one;
    one.constant = 1;
    v.atoms.push_back(Atom{std::move(one), Relation::Le});
    return v;
}

// "123" or "12.375" exactly.
Rational parseNumber(const std::string& text) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return Rational(mpz_class(text, 10));
    std::string digits = text.substr(0, dot) + text.substr(dot + 1);
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, text.size() - dot - 1);
    Rational r(mpz_class(digits, 10), scale);
    r.canonicalize();
    return r;
}

// An exact rational as an SMT-LIB 2 Real: 3.0, (/ 1 3), (- 2.0), (- (/ 1 3)).
std::string realText(const Rational& v) {
    Rational m = abs(v);
    std::string s = m.get_den() == 1
                        ? m.get_num().get_str() + ".0"
                        : "(/ " + m.get_num().get_str() + " " + m.get_den().get_str() + ")";
    return sgn(v) < 0 ? "(- " + s + ")" : s;
}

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

const std::unordered_set<std::string> unsupportedOperators = {
    "or",  "ite", "=>",  "xor",    "distinct", "to_real", "to_int", "is_int",
    "div", "mod", "abs", "forall", "exists",   "match",   "_"};

class Runner {
  public:
    Runner(std::istream& in, const std::string& fileName, std::ostream& o,
           const ScriptOptions& opts)
        : reader(in, fileName), out(o), options(opts) {
        reset();
    }

    ScriptTally run(std::ostream* stats);

  private:
    // A symbol's meaning: a variable or defined value; let bindings stack above the rest.
    using Binding = std::shared_ptr<const Value>;
    struct Scope {
        std::vector<std::string> defined; // global names made at this level
        std::size_t declared;             // size of `declared` at the push
        std::uint64_t repeat;             // pushes with nothing defined between them
    };

    SmtLibReader reader;
    std::ostream& out;
    const ScriptOptions& options;
    SExpr expr;
    std::unique_ptr<Session> session;
    std::unordered_map<std::string, std::vector<Binding>> symbols;
    std::vector<std::pair<std::string, std::uint32_t>> declared; // visible variables, in order
    std::vector<Scope> scopes;
    std::uint64_t pushed = 0; // the sum of the repeats
    bool printSuccess = false;
    bool modelReady = false; // the last check-sat said sat and nothing changed since
    bool coreReady = false;  // the last check-sat said unsat and nothing changed since
    bool done = false;
    ScriptTally tally;
    std::uint64_t checks = 0;

    [[noreturn]] void fail(const SExprNode& at, const std::string& message) const {
        throw ReadError(reader.fileName(), at.line, at.column, message);
    }
    const SExprNode& node(std::uint32_t i) const { return expr[i]; }
    const SExprNode& child(const SExprNode& list, std::size_t k) const {
        return expr[list.children[k]];
    }
    bool isSymbol(const SExprNode& n, const char* text) const {
        return n.kind == SExprKind::Symbol && n.text == text;
    }
    void reset();
    void success() {
        if (printSuccess)
            answer("success");
    }
    void answer(const std::string& line) {
        out << line << std::endl;
        checkWritten(out, "standard output");
    }
    void changed() { modelReady = coreReady = false; }

    void command(const SExprNode& c);
    void defineGlobal(const SExprNode& at, const std::string& name, Binding value);
    void declareReal(const SExprNode& at, const SExprNode& nameNode, const SExprNode& sortNode);
    void checkSort(const SExprNode& sort, bool& formula) const;
    void setOption(const SExprNode& c);
    void getInfo(const SExprNode& c);
    std::uint64_t count(const SExprNode& c) const; // the optional numeral of push and pop
    void checkSat();
    void getModel();
    void getValue(const SExprNode& c);
    void getUnsatCore();

    Value evaluate(std::uint32_t root);
    Value atomValue(const SExprNode& n) const;
    Value combine(const SExprNode& list, const SExprNode& head, std::vector<Value>& args) const;
    Rational valueAt(const LinearTerm& t, const Model& model) const;
};

void Runner::reset() {
    session = std::make_unique<Session>(options.mode, options.program);
    symbols.clear();
    declared.clear();
    scopes.clear();
    pushed = 0;
    printSuccess = false;
    changed();
}

ScriptTally Runner::run(std::ostream* stats) {
    while (!done && reader.next(expr))
        command(node(0));
    if (stats)
        session->printStats(*stats);
    return tally;
}

void Runner::defineGlobal(const SExprNode& at, const std::string& name, Binding value) {
    auto& stack = symbols[name];
    if (!stack.empty())
        fail(at, "the symbol " + name + " is already defined");
    stack.push_back(std::move(value));
    if (!scopes.empty())
        scopes.back().defined.push_back(name);
}

void Runner::checkSort(const SExprNode& sort, bool& formula) const {
    if (isSymbol(sort, "Real")) {
        formula = false;
        return;
    }
    if (isSymbol(sort, "Bool")) {
        formula = true;
        return;
    }
    if (isSymbol(sort, "Int"))
        fail(sort, "the sort Int is not supported (only Real)");
    fail(sort, "the sort " + printSExpr(expr, static_cast<std::uint32_t>(&sort - &expr.nodes[0])) +
                   " is not supported (only Real)");
}

void Runner::declareReal(const SExprNode& at, const SExprNode& nameNode,
                         const SExprNode& sortNode) {
    if (nameNode.kind != SExprKind::Symbol)
        fail(nameNode, "expected the name of the declared constant");
    bool formula = false;
    checkSort(sortNode, formula);
    if (formula)
        fail(sortNode, "declarations of sort Bool are not supported (only Real)");
    auto v = std::make_shared<Value>();
    std::uint32_t x = session->addVariable(nameNode.text);
    v->term = variableTerm(x);
    defineGlobal(at, nameNode.text, std::move(v));
    declared.emplace_back(nameNode.text, x);
}

std::uint64_t Runner::count(const SExprNode& c) const {
    if (c.children.size() == 1)
        return 1;
    const SExprNode& n = child(c, 1);
    if (c.children.size() > 2 || n.kind != SExprKind::Numeral)
        fail(n, "expected one numeral, the number of levels");
    if (n.text.size() > 18)
        fail(n, "too many levels: " + n.text);
    return std::stoull(n.text);
}

void Runner::command(const SExprNode& c) {
    if (c.children.empty() || child(c, 0).kind != SExprKind::Symbol)
        fail(c, "a command must begin with its name");
    const SExprNode& head = child(c, 0);
    const std::string& name = head.text;
    const std::size_t n = c.children.size();
    auto arity = [&](std::size_t want) {
        if (n != want + 1)
            fail(c, name + " takes " + std::to_string(want) + " argument" + (want == 1 ? "" : "s") +
                        ", not " + std::to_string(n - 1));
    };
    if (name == "set-logic") {
        arity(1);
        const SExprNode& logic = child(c, 1);
        if (logic.kind != SExprKind::Symbol || (logic.text != "QF_LRA" && logic.text != "QF_RDL"))
            fail(logic, "the logic " + printSExpr(expr, c.children[1]) +
                            " is not supported (QF_LRA and QF_RDL are)");
        success();
    } else if (name == "set-info") {
        if (n < 2 || child(c, 1).kind != SExprKind::Keyword)
            fail(c, "set-info takes a keyword and a value");
        success();
    } else if (name == "set-option") {
        setOption(c);
    } else if (name == "get-info") {
        getInfo(c);
    } else if (name == "declare-const") {
        arity(2);
        declareReal(c, child(c, 1), child(c, 2));
        success();
    } else if (name == "declare-fun") {
        arity(3);
        const SExprNode& args = child(c, 2);
        if (args.kind != SExprKind::List)
            fail(args, "expected the list of argument sorts");
        if (!args.children.empty())
            fail(args, "functions with arguments are not supported");
        declareReal(c, child(c, 1), child(c, 3));
        success();
    } else if (name == "define-fun") {
        arity(4);
        const SExprNode& f = child(c, 1);
        const SExprNode& args = child(c, 2);
        if (f.kind != SExprKind::Symbol)
            fail(f, "expected the name of the defined function");
        if (args.kind != SExprKind::List)
            fail(args, "expected the list of arguments");
        if (!args.children.empty())
            fail(args, "functions with arguments are not supported");
        bool formula = false;
        checkSort(child(c, 3), formula);
        Value v = evaluate(c.children[4]);
        if (v.formula != formula)
            fail(child(c, 4), std::string("the body is ") + (v.formula ? "a formula" : "a term") +
                                  " but the sort is " + child(c, 3).text);
        defineGlobal(c, f.text, std::make_shared<Value>(std::move(v)));
        success();
    } else if (name == "assert") {
        arity(1);
        const SExprNode& f = child(c, 1);
        std::string label;
        if (f.kind == SExprKind::List && f.children.size() >= 4 && isSymbol(child(f, 0), "!"))
            for (std::size_t k = 2; k + 1 < f.children.size(); k += 2)
                if (child(f, k).kind == SExprKind::Keyword && child(f, k).text == ":named" &&
                    child(f, k + 1).kind == SExprKind::Symbol)
                    label = child(f, k + 1).text;
        Value v = evaluate(c.children[1]);
        if (!v.formula)
            fail(f, "assert needs a formula, not a Real term");
        session->beginAssertion(label);
        for (const Atom& a : v.atoms)
            session->assertAtom(a.term, a.rel);
        changed();
        success();
    } else if (name == "push") {
        const std::uint64_t levels = count(c);
        session->push(levels);
        if (levels > 0) {
            if (!scopes.empty() && scopes.back().defined.empty() &&
                scopes.back().declared == declared.size())
                scopes.back().repeat += levels;
            else
                scopes.push_back(Scope{{}, declared.size(), levels});
            pushed += levels;
        }
        changed();
        success();
    } else if (name == "pop") {
        std::uint64_t levels = count(c);
        if (levels > pushed)
            fail(c, "pop " + std::to_string(levels) + " with " + std::to_string(pushed) + " level" +
                        (pushed == 1 ? "" : "s") + " pushed");
        session->pop(levels);
        pushed -= levels;
        while (levels > 0) {
            Scope& scope = scopes.back();
            for (const std::string& s : scope.defined) {
                auto it = symbols.find(s);
                it->second.pop_back();
                if (it->second.empty())
                    symbols.erase(it);
            }
            scope.defined.clear();
            declared.resize(scope.declared);
            const std::uint64_t m = std::min(levels, scope.repeat);
            scope.repeat -= m;
            levels -= m;
            if (scope.repeat == 0)
                scopes.pop_back();
        }
        changed();
        success();
    } else if (name == "check-sat") {
        arity(0);
        checkSat();
    } else if (name == "get-model") {
        arity(0);
        getModel();
    } else if (name == "get-value") {
        arity(1);
        getValue(c);
    } else if (name == "get-unsat-core") {
        arity(0);
        getUnsatCore();
    } else if (name == "echo") {
        arity(1);
        if (child(c, 1).kind != SExprKind::String)
            fail(child(c, 1), "echo takes a string");
        answer(printSExpr(expr, c.children[1]));
    } else if (name == "reset") {
        arity(0);
        bool was = printSuccess;
        reset();
        if (was)
            answer("success");
    } else if (name == "exit") {
        arity(0);
        success();
        done = true;
    } else {
        fail(head, "the command " + name + " is not supported");
    }
}

void Runner::setOption(const SExprNode& c) {
    if (c.children.size() != 3 || child(c, 1).kind != SExprKind::Keyword)
        fail(c, "set-option takes a keyword and a value");
    const std::string& option = child(c, 1).text;
    const SExprNode& value = child(c, 2);
    const bool flag = isSymbol(value, "true");
    if (option == ":print-success" || option == ":produce-models" ||
        option == ":produce-unsat-cores" || option == ":produce-assignments" ||
        option == ":global-declarations") {
        if (!flag && !isSymbol(value, "false"))
            fail(value, option + " takes true or false");
        if (option == ":global-declarations" && flag)
            fail(value, ":global-declarations true is not supported");
        if (option == ":print-success")
            printSuccess = flag;
        success();
        return;
    }
    answer("unsupported");
}

void Runner::getInfo(const SExprNode& c) {
    if (c.children.size() != 2 || child(c, 1).kind != SExprKind::Keyword)
        fail(c, "get-info takes one keyword");
    const std::string& key = child(c, 1).text;
    if (key == ":reason-unknown")
        answer("(:reason-unknown incomplete)");
    else if (key == ":name")
        answer("(:name \"lrabench-solve\")");
    else if (key == ":error-behavior")
        answer("(:error-behavior immediate-exit)");
    else if (key == ":authors")
        answer("(:authors \"the lrabench developers\")");
    else if (key == ":version")
        answer("(:version \"1.0\")");
    else
        answer("unsupported");
}

void Runner::checkSat() {
    ++checks;
    bool result = session->check();
    if (options.certify) {
        std::string fault = session->certifyLast(result);
        if (!fault.empty())
            throw CertificateFailure("check-sat " + std::to_string(checks) + " (" +
                                     (result ? "sat" : "unsat") +
                                     "): certificate check FAILED: " + fault);
        ++(result ? tally.models : tally.farkas);
    }
    modelReady = result;
    coreReady = !result;
    answer(result ? "sat" : "unsat");
}

void Runner::getModel() {
    if (!modelReady)
        fail(node(0), "no model: the last check-sat did not answer sat, or the assertions "
                      "changed since");
    Model model = session->model();
    std::string text = "(\n";
    for (const auto& [name, x] : declared) {
        SExprNode symbol{SExprKind::Symbol, name, 0, 0, {}};
        SExpr one;
        one.nodes.push_back(symbol);
        text += "  (define-fun " + printSExpr(one, 0) + " () Real " + realText(model[x]) + ")\n";
    }
    text += ")";
    answer(text);
}

Rational Runner::valueAt(const LinearTerm& t, const Model& model) const {
    Rational v = t.constant;
    for (const auto& [x, c] : t.coeffs)
        v += c * model[x];
    return v;
}

void Runner::getValue(const SExprNode& c) {
    const SExprNode& terms = child(c, 1);
    if (terms.kind != SExprKind::List || terms.children.empty())
        fail(terms, "get-value takes a non-empty list of terms");
    if (!modelReady)
        fail(c, "no model: the last check-sat did not answer sat, or the assertions changed "
                "since");
    Model model = session->model();
    std::string text = "(";
    for (std::size_t k = 0; k < terms.children.size(); ++k) {
        Value v = evaluate(terms.children[k]);
        std::string value;
        if (v.formula) {
            bool all = true;
            for (const Atom& a : v.atoms)
                all = all && holds(valueAt(a.term, model), a.rel);
            value = all ? "true" : "false";
        } else {
            value = realText(valueAt(v.term, model));
        }
        text += (k > 0 ? " (" : "(") + printSExpr(expr, terms.children[k]) + " " + value + ")";
    }
    answer(text + ")");
}

void Runner::getUnsatCore() {
    if (!coreReady)
        fail(node(0), "no unsat core: the last check-sat did not answer unsat, or the "
                      "assertions changed since");
    std::string text = "(";
    bool first = true;
    for (const std::string& name : session->unsatCore()) {
        SExpr one;
        one.nodes.push_back(SExprNode{SExprKind::Symbol, name, 0, 0, {}});
        if (!first)
            text += ' ';
        text += printSExpr(one, 0);
        first = false;
    }
    answer(text + ")");
}

Value Runner::atomValue(const SExprNode& n) const {
    Value v;
    switch (n.kind) {
    case SExprKind::Numeral:
    case SExprKind::Decimal:
        v.term.constant = parseNumber(n.text);
        return v;
    case SExprKind::Symbol: {
        auto it = symbols.find(n.text);
        if (it != symbols.end() && !it->second.empty())
            return *it->second.back();
        if (n.text == "true") {
            v.formula = true;
            return v;
        }
        if (n.text == "false")
            return falseFormula();
        if (unsupportedOperators.count(n.text) || n.text == "and" || n.text == "not")
            fail(n, n.text + " is an operator, not a term");
        fail(n, "unknown symbol " + n.text);
    }
    case SExprKind::Hex:
    case SExprKind::Binary:
        fail(n, "bit-vector literals are not supported");
    case SExprKind::String:
        fail(n, "strings are not supported as terms");
    case SExprKind::Keyword:
        fail(n, "a keyword is not a term");
    case SExprKind::List:
        break;
    }
    fail(n, "not a term");
}

Value Runner::combine(const SExprNode& list, const SExprNode& head,
                      std::vector<Value>& args) const {
    const std::string& op = head.text;
    auto wantTerms = [&] {
        for (std::size_t k = 0; k < args.size(); ++k)
            if (args[k].formula)
                fail(child(list, k + 1), op + " needs Real terms, not formulas");
    };
    auto wantAtLeast = [&](std::size_t m) {
        if (args.size() < m)
            fail(list,
                 op + " needs at least " + std::to_string(m) + " argument" + (m == 1 ? "" : "s"));
    };
    Value r;
    if (op == "+" || op == "-") {
        wantAtLeast(1);
        wantTerms();
        if (op == "-" && args.size() == 1) {
            r.term = scaled(args[0].term, Rational(-1));
            return r;
        }
        r.term = std::move(args[0].term);
        for (std::size_t k = 1; k < args.size(); ++k)
            r.term = addScaled(r.term, args[k].term, Rational(op == "+" ? 1 : -1));
        return r;
    }
    if (op == "*") {
        wantAtLeast(1);
        wantTerms();
        Rational factor = 1;
        std::size_t variable = args.size(); // the one non-constant factor, if any
        for (std::size_t k = 0; k < args.size(); ++k) {
            if (args[k].term.isConstant()) {
                factor *= args[k].term.constant;
            } else if (variable == args.size()) {
                variable = k;
            } else {
                fail(child(list, k + 1), "a product of two non-constant terms is not linear");
            }
        }
        if (variable == args.size())
            r.term.constant = factor;
        else
            r.term = scaled(args[variable].term, factor);
        return r;
    }
    if (op == "/") {
        wantAtLeast(2);
        wantTerms();
        r.term = std::move(args[0].term);
        for (std::size_t k = 1; k < args.size(); ++k) {
            if (!args[k].term.isConstant())
                fail(child(list, k + 1), "division by a non-constant term is not linear");
            if (sgn(args[k].term.constant) == 0)
                fail(child(list, k + 1), "division by zero is not supported");
            r.term = scaled(r.term, Rational(1 / args[k].term.constant));
        }
        return r;
    }
    Relation rel = Relation::Le;
    bool comparison = true;
    if (op == "<=")
        rel = Relation::Le;
    else if (op == "<")
        rel = Relation::Lt;
    else if (op == ">=")
        rel = Relation::Ge;
    else if (op == ">")
        rel = Relation::Gt;
    else if (op == "=")
        rel = Relation::Eq;
    else
        comparison = false;
    r.formula = true;
    if (comparison) {
        wantAtLeast(2);
        if (op == "=")
            for (std::size_t k = 0; k < args.size(); ++k)
                if (args[k].formula)
                    fail(child(list, k + 1), "= between formulas is not supported");
        wantTerms();
        for (std::size_t k = 0; k + 1 < args.size(); ++k)
            r.atoms.push_back(Atom{addScaled(args[k].term, args[k + 1].term, Rational(-1)), rel});
        return r;
    }
    auto wantFormulas = [&] {
        for (std::size_t k = 0; k < args.size(); ++k)
            if (!args[k].formula)
                fail(child(list, k + 1), op + " needs formulas, not Real terms");
    };
    // The longest list of atoms stays where it is and the others join it at either end, in
    // order: nested conjunctions cost the number of their atoms, not its square.
    if (op == "and") {
        wantFormulas();
        std::size_t longest = 0;
        for (std::size_t k = 1; k < args.size(); ++k)
            if (args[k].atoms.size() > args[longest].atoms.size())
                longest = k;
        if (args.empty())
            return r;
        r.atoms = std::move(args[longest].atoms);
        for (std::size_t k = longest; k-- > 0;)
            for (auto it = args[k].atoms.rbegin(); it != args[k].atoms.rend(); ++it)
                r.atoms.push_front(std::move(*it));
        for (std::size_t k = longest + 1; k < args.size(); ++k)
            for (Atom& atom : args[k].atoms)
                r.atoms.push_back(std::move(atom));
        return r;
    }
    if (op == "not") {
        if (args.size() != 1)
            fail(list, "not takes one argument");
        wantFormulas();
        std::deque<Atom>& atoms = args[0].atoms;
        if (atoms.empty())
            return falseFormula();
        if (atoms.size() > 1)
            fail(child(list, 1), "not of a conjunction is not supported (it is a disjunction)");
        Atom& a = atoms[0];
        switch (a.rel) {
        case Relation::Le:
            a.rel = Relation::Gt;
            break;
        case Relation::Lt:
            a.rel = Relation::Ge;
            break;
        case Relation::Ge:
            a.rel = Relation::Lt;
            break;
        case Relation::Gt:
            a.rel = Relation::Le;
            break;
        case Relation::Eq:
            fail(child(list, 1), "not of an equality is not supported (it is a disjunction)");
        }
        r.atoms.push_back(std::move(a));
        return r;
    }
    if (unsupportedOperators.count(op))
        fail(head, op + " is not supported (only conjunctions of linear atoms)");
    auto it = symbols.find(op);
    if (it != symbols.end() && !it->second.empty())
        fail(head, op + " takes no arguments");
    fail(head, "unknown function " + op);
}

// Frames walk the term depth first; a frame's `next` is the child to visit next, values of
// visited children wait on `values` from the frame's `base`. let binds its names once all
// its bindings are evaluated (they are parallel) and unbinds them after its body.
Value Runner::evaluate(std::uint32_t root) {
    struct Frame {
        std::uint32_t node;
        std::size_t next;
        std::size_t base;
    };
    std::vector<Frame> frames;
    std::vector<Value> values;
    frames.push_back(Frame{root, 0, 0});
    while (!frames.empty()) {
        Frame& f = frames.back();
        const SExprNode& n = node(f.node);
        if (n.kind != SExprKind::List) {
            values.push_back(atomValue(n));
            frames.pop_back();
            continue;
        }
        if (n.children.empty())
            fail(n, "an empty list is not a term");
        const SExprNode& head = child(n, 0);
        if (head.kind != SExprKind::Symbol)
            fail(head, "only symbols are supported as operators");
        if (f.next == 0) {
            f.base = values.size();
            f.next = 1;
        }
        if (head.text == "let") {
            if (n.children.size() != 3 || child(n, 1).kind != SExprKind::List ||
                child(n, 1).children.empty())
                fail(n, "let takes a list of bindings and a body");
            const SExprNode& bindings = child(n, 1);
            const std::size_t m = bindings.children.size();
            if (f.next <= m) {
                const SExprNode& b = child(bindings, f.next - 1);
                if (b.kind != SExprKind::List || b.children.size() != 2 ||
                    child(b, 0).kind != SExprKind::Symbol)
                    fail(b, "a let binding is (name term)");
                ++f.next;
                frames.push_back(Frame{b.children[1], 0, 0});
                continue;
            }
            if (f.next == m + 1) {
                std::unordered_set<std::string> seen;
                for (std::size_t k = 0; k < m; ++k) {
                    const SExprNode& name = child(child(bindings, k), 0);
                    if (!seen.insert(name.text).second)
                        fail(name, "the name " + name.text + " is bound twice in one let");
                    symbols[name.text].push_back(
                        std::make_shared<Value>(std::move(values[f.base + k])));
                }
                values.resize(f.base);
                ++f.next;
                frames.push_back(Frame{n.children[2], 0, 0});
                continue;
            }
            for (std::size_t k = 0; k < m; ++k) {
                auto it = symbols.find(child(child(bindings, k), 0).text);
                it->second.pop_back();
                if (it->second.empty())
                    symbols.erase(it);
            }
            frames.pop_back();
            continue;
        }
        if (head.text == "!") {
            if (n.children.size() < 2)
                fail(n, "! takes a term and attributes");
            if (f.next == 1) {
                ++f.next;
                frames.push_back(Frame{n.children[1], 0, 0});
                continue;
            }
            for (std::size_t k = 2; k < n.children.size(); ++k) {
                const SExprNode& key = child(n, k);
                if (key.kind != SExprKind::Keyword)
                    fail(key, "expected an attribute keyword");
                if (key.text != ":named") {
                    // Another attribute: its value, if any, is skipped.
                    if (k + 1 < n.children.size() && child(n, k + 1).kind != SExprKind::Keyword)
                        ++k;
                    continue;
                }
                if (k + 1 == n.children.size() || child(n, k + 1).kind != SExprKind::Symbol)
                    fail(key, ":named needs a symbol");
                const SExprNode& name = child(n, ++k);
                defineGlobal(name, name.text, std::make_shared<Value>(values.back()));
            }
            frames.pop_back();
            continue;
        }
        if (f.next < n.children.size()) {
            std::uint32_t c = n.children[f.next++];
            frames.push_back(Frame{c, 0, 0});
            continue;
        }
        std::vector<Value> args(std::make_move_iterator(values.begin() + f.base),
                                std::make_move_iterator(values.end()));
        values.resize(f.base);
        values.push_back(combine(n, head, args));
        frames.pop_back();
    }
    return std::move(values.back());
}

} // namespace

std::string smtLibError(const std::string& message) {
    std::string text = "(error \"";
    for (char ch : message)
        text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return text + "\")";
}

ScriptTally runSmtLibScript(std::istream& in, const std::string& fileName, std::ostream& out,
                            const ScriptOptions& options, std::ostream* stats) {
    Runner runner(in, fileName, out, options);
    return runner.run(stats);
}
