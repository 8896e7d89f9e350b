/*
 * Evaluates the nodes of one read expression into Values by a depth-first walk on two explicit
 * stacks: frames for the terms still open, values for the operands already finished. evaluate
 * pushes the root and calls step until no frame is left; step enters operands one at a time and
 * then hands their values to combine, which picks the operator's method. A formula travels as a
 * pair of normal forms, so negation is a swap, and or, => and chains of = reduce to conjoined and
 * negate. A disjunction is carried along as a refusal and becomes a ReadError only when
 * conjunctionOf is asked for its atoms.
 */
#include "solve/smtlib_terms.h"

#include <iterator>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// The atom 1 <= 0 holds at no point, so a false formula can be passed on as an ordinary
// conjunction of one atom.
Atom falseAtom() {
    LinearTerm one;
    one.constant = 1;
    return Atom{std::move(one), Relation::Le};
}

// true or false, whose negation is the other.
Value constantFormula(bool value) {
    // One side gets the false atom and the other stays empty, since a conjunction of no atoms is
    // true. For true, holds is empty and negated is 1 <= 0.
    Value v;
    v.formula = true;
    v.truth = value ? Truth::True : Truth::False;
    (value ? v.negated : v.holds).atoms.push_back(falseAtom());
    return v;
}

// truth keeps its default Open, so constants must be folded before this is called, as conjoined
// and compare do by returning constantFormula first.
Value openFormula(Conjunction holds, Conjunction negated) {
    Value v;
    v.formula = true;
    v.holds = std::move(holds);
    v.negated = std::move(negated);
    return v;
}

// The reason is stored rather than thrown because an enclosing not may still swap this form out of
// the way. why must not be empty: conjunctive() recognises a refusal by its text alone.
Conjunction refusal(const SExprNode& at, std::string why) {
    Conjunction c;
    c.refusal = std::move(why);
    c.line = at.line;
    c.column = at.column;
    return c;
}

// Both normal forms are kept, so this takes one swap however large the formula is. A refusal moves
// with its side: (or p q) has it in holds, (not (or p q)) in negated, where an assertion does not
// look.
Value negate(Value v) {
    std::swap(v.holds, v.negated);
    if (v.truth != Truth::Open)
        v.truth = v.truth == Truth::True ? Truth::False : Truth::True;
    return v;
}

// The conjunction of parts, or the first refusal among them. The longest list of atoms stays
// where it is and the others join it at either end, in order: nested conjunctions cost the
// number of their atoms, not its square.
Conjunction joined(std::vector<Conjunction*>& parts) {
    // The check comes before any atom is moved, and the leftmost refused operand supplies the
    // reason and place.
    for (Conjunction* c : parts)
        if (!c->conjunctive())
            return std::move(*c);
    // Without this return, parts[longest] below would index an empty vector.
    if (parts.empty())
        return Conjunction{};
    std::size_t longest = 0;
    for (std::size_t k = 1; k < parts.size(); ++k)
        if (parts[k]->atoms.size() > parts[longest]->atoms.size())
            longest = k;
    Conjunction r = std::move(*parts[longest]);
    // Parts before the longest are walked backwards, atoms included, so that pushing in front
    // restores their order. With parts a b, c d e and f, longest is 1: b and then a go in front
    // and f goes behind, giving a b c d e f. The test precedes the decrement, so longest = 0 runs
    // no round of this unsigned loop.
    for (std::size_t k = longest; k-- > 0;)
        for (auto it = parts[k]->atoms.rbegin(); it != parts[k]->atoms.rend(); ++it)
            r.atoms.push_front(std::move(*it));
    for (std::size_t k = longest + 1; k < parts.size(); ++k)
        for (Atom& atom : parts[k]->atoms)
            r.atoms.push_back(std::move(atom));
    return r;
}

// The conjunction of the formulas args, folded: one false operand makes it false, true
// operands drop out. Its negation is a conjunction only when one operand is left; else it
// is refused, with why, at the place at.
Value conjoined(std::vector<Value>& args, const SExprNode& at, const std::string& why) {
    // These pointers reach into args, which must not be resized while they are in use; joined
    // moves the atoms out through them.
    std::vector<Conjunction*> holds;
    Value* open = nullptr;
    for (Value& a : args) {
        // A false operand wins even over a refused one: (and (or p q) false) folds to false and
        // the disjunction is forgotten.
        if (a.truth == Truth::False)
            return constantFormula(false);
        if (a.truth == Truth::True)
            continue;
        holds.push_back(&a.holds);
        // Ends up at the last operand that is not constant, and is used below only when it is also
        // the sole one.
        open = &a;
    }
    if (holds.empty())
        return constantFormula(true);
    // (and true p) is just p, so its negation is taken over from p, together with p's own refusal
    // if it has one. With two or more open operands the negation is a disjunction and gets the
    // reason passed in.
    Conjunction negated = holds.size() == 1 ? std::move(open->negated) : refusal(at, why);
    return openFormula(joined(holds), std::move(negated));
}

// "123" or "12.375" exactly.
Rational parseNumber(const std::string& text) {
    std::size_t dot = text.find('.');
    // The base is given explicitly so that leading zeros do not select octal; the digits of 0.5,
    // for instance, become 05 below.
    if (dot == std::string::npos)
        return Rational(mpz_class(text, 10));
    std::string digits = text.substr(0, dot) + text.substr(dot + 1);
    // The scale is ten to the number of digits after the dot: 12.375 gives digits 12375 and scale
    // 1000.
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, text.size() - dot - 1);
    Rational r(mpz_class(digits, 10), scale);
    // GMP's rational arithmetic and comparison expect lowest terms: 12375/1000 becomes 99/8.
    r.canonicalize();
    return r;
}

// This set only selects the error message. symbolValue consults it after the symbol table has no
// entry, combine after the operator table has none, and both fail in any case.
const std::unordered_set<std::string> unsupportedOperators = {
    "ite", "distinct", "to_real", "to_int", "is_int", "div",
    "mod", "abs",      "forall",  "exists", "match",  "_"};

// Serves symbolValue alone, for a connective standing where an operand belongs, as in (and p or).
// At the head of a list these names go through the table in combine.
const std::unordered_set<std::string> connectives = {"and", "or", "not", "=>", "xor"};

// compare looks its operator up with at(), which throws on a missing key, so each name that
// combine sends to compare needs an entry here.
const std::unordered_map<std::string, Relation> comparisons = {{"<=", Relation::Le},
                                                               {"<", Relation::Lt},
                                                               {">=", Relation::Ge},
                                                               {">", Relation::Gt},
                                                               {"=", Relation::Eq}};

// The negation of an inequality: not (t <= 0) is t > 0. An equality has none of one atom.
Relation negatedRelation(Relation rel) {
    // Eq must be ruled out by the caller, since the value returned for it is no negation; compare
    // refuses an equality before it gets here.
    switch (rel) {
    case Relation::Le:
        return Relation::Gt;
    case Relation::Lt:
        return Relation::Ge;
    case Relation::Ge:
        return Relation::Lt;
    case Relation::Gt:
        return Relation::Le;
    case Relation::Eq:
        break;
    }
    return Relation::Eq;
}

// Whether the constant c satisfies c rel 0.
bool constantHolds(const Rational& c, Relation rel) {
    switch (rel) {
    case Relation::Le:
        return sgn(c) <= 0;
    case Relation::Lt:
        return sgn(c) < 0;
    case Relation::Ge:
        return sgn(c) >= 0;
    case Relation::Gt:
        return sgn(c) > 0;
    case Relation::Eq:
        break;
    }
    return sgn(c) == 0;
}

} // namespace

// The result refers into v, so v must outlive it. Only holds is examined: a refused negation does
// no harm here. A linear term has no refusal either and yields an empty list, so telling terms
// from formulas is up to the caller.
const AtomList& conjunctionOf(const Value& v, const std::string& fileName) {
    if (!v.holds.conjunctive())
        throw ReadError(fileName, v.holds.line, v.holds.column, v.holds.refusal);
    return v.holds.atoms;
}

// Declared noreturn, which is why methods that return a Value may end in a call to it.
void TermEvaluator::fail(const SExprNode& at, const std::string& message) const {
    throw ReadError(fileName, at.line, at.column, message);
}

Value TermEvaluator::evaluate(std::uint32_t root) {
    // An evaluation that threw leaves its frames and values behind, so both stacks are emptied
    // before a new walk.
    frames.clear();
    values.clear();
    frames.push_back(Frame{root, 0, 0});
    while (!frames.empty())
        step();
    // Each finished frame leaves exactly one value on the stack, so the root's value is the one
    // that remains.
    return std::move(values.back());
}

// One visit of the innermost frame: an atom evaluated, the next child entered, or an
// application combined once all its arguments have their values.
void TermEvaluator::step() {
    // f refers into frames, and a push_back may reallocate them. Here and in the methods given f,
    // next is therefore advanced before the push, and f is not touched after it.
    Frame& f = frames.back();
    const SExprNode& n = expr[f.node];
    if (n.kind != SExprKind::List) {
        values.push_back(atomValue(n));
        frames.pop_back();
        return;
    }
    if (n.children.empty())
        fail(n, "an empty list is not a term");
    const SExprNode& head = child(n, 0);
    if (head.kind != SExprKind::Symbol)
        fail(head, "only symbols are supported as operators");
    // next is 0 only on the first visit, the moment when values holds just what outer frames have
    // left there, so base is taken now. Counting then starts at 1 because child 0 is the operator,
    // which is not evaluated.
    if (f.next == 0) {
        f.base = values.size();
        f.next = 1;
    }
    // let and ! branch off before the general walk, since their children include binding lists and
    // keywords, which are not terms.
    if (head.text == "let")
        return stepLet(f, n);
    if (head.text == "!")
        return stepAnnotated(f, n);
    if (f.next < n.children.size()) {
        std::uint32_t c = n.children[f.next++];
        frames.push_back(Frame{c, 0, 0});
        return;
    }
    // The operands are the values from base upwards. In (+ 1 (* 2 3)) the inner frame has base 1
    // and sees the stack 1 2 3; it takes 2 and 3, cuts the stack back to 1 and pushes 6, so the
    // outer frame then finds 1 and 6.
    std::vector<Value> args(std::make_move_iterator(values.begin() + f.base),
                            std::make_move_iterator(values.end()));
    values.resize(f.base);
    values.push_back(combine(n, head, args));
    frames.pop_back();
}

// let binds its names once all its bindings are evaluated (they are parallel) and unbinds
// them after its body, whose value stays as the let's.
void TermEvaluator::stepLet(Frame& f, const SExprNode& n) {
    if (n.children.size() != 3 || child(n, 1).kind != SExprKind::List ||
        child(n, 1).children.empty())
        fail(n, "let takes a list of bindings and a body");
    const SExprNode& bindings = child(n, 1);
    const std::size_t m = bindings.children.size();
    // next numbers the stages of a let: 1 to m evaluate the bindings, m + 1 binds the names and
    // enters the body, m + 2 leaves. With two bindings these are 1 and 2, then 3, then 4.
    if (f.next <= m) {
        const SExprNode& b = child(bindings, f.next - 1);
        if (b.kind != SExprKind::List || b.children.size() != 2 ||
            child(b, 0).kind != SExprKind::Symbol)
            fail(b, "a let binding is (name term)");
        ++f.next;
        frames.push_back(Frame{b.children[1], 0, 0});
        return;
    }
    // Until this point the names keep their outer meaning: in (let ((x 1)) (let ((x 2) (y x)) y))
    // the inner y is 1.
    if (f.next == m + 1) {
        bindAll(f, bindings);
        ++f.next;
        frames.push_back(Frame{n.children[2], 0, 0});
        return;
    }
    // One unbind matches each bind made by bindAll. The body's value needs no move, as it already
    // lies at this frame's base.
    for (std::size_t k = 0; k < m; ++k)
        symbols.unbind(child(child(bindings, k), 0).text);
    frames.pop_back();
}

void TermEvaluator::bindAll(const Frame& f, const SExprNode& bindings) {
    std::unordered_set<std::string> seen;
    for (std::size_t k = 0; k < bindings.children.size(); ++k) {
        const SExprNode& name = child(child(bindings, k), 0);
        // Each name may be bound once only, which keeps the binds here in step with the unbinds at
        // the end of stepLet.
        if (!seen.insert(name.text).second)
            fail(name, "the name " + name.text + " is bound twice in one let");
        symbols.bind(name.text, std::make_shared<Value>(std::move(values[f.base + k])));
    }
    // Drops the emptied slots of the bindings, so that the body's value lands at base, where the
    // enclosing term expects the let's result.
    values.resize(f.base);
}

// (! t attributes): the value of t, which each :named attribute also defines.
void TermEvaluator::stepAnnotated(Frame& f, const SExprNode& n) {
    if (n.children.size() < 2)
        fail(n, "! takes a term and attributes");
    // Only child 1 is entered as a term; the attributes after it are read by nameValue and never
    // evaluated.
    if (f.next == 1) {
        ++f.next;
        frames.push_back(Frame{n.children[1], 0, 0});
        return;
    }
    // By now the value of the term is on top of the stack. nameValue only reads it, so it stays
    // there as the value of the whole annotation.
    nameValue(n);
    frames.pop_back();
}

void TermEvaluator::nameValue(const SExprNode& n) {
    // Starts behind ! and the term. In (! t :a 1 :b :named n) the value 1 is skipped with :a, :b
    // is followed by a keyword and so has no value, and :named takes n.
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
        // The table gets a copy, because the original is still needed on the stack as the
        // annotation's result.
        if (!symbols.nameTerm(name.text, std::make_shared<Value>(values.back())))
            fail(name, "the symbol " + name.text + " is already defined");
    }
}

Value TermEvaluator::atomValue(const SExprNode& n) const {
    Value v;
    // step handles lists itself, so this is reached only for the other kinds.
    switch (n.kind) {
    case SExprKind::Numeral:
    case SExprKind::Decimal:
        v.term.constant = parseNumber(n.text);
        return v;
    case SExprKind::Symbol:
        return symbolValue(n);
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

Value TermEvaluator::symbolValue(const SExprNode& n) const {
    // The table is asked first, so an entry in it takes precedence over the built-in true and
    // false. The bound value is copied, as later uses of the symbol need it again.
    if (const Value* bound = symbols.find(n.text))
        return *bound;
    if (n.text == "true" || n.text == "false")
        return constantFormula(n.text == "true");
    if (unsupportedOperators.count(n.text) || connectives.count(n.text))
        fail(n, n.text + " is an operator, not a term");
    fail(n, "unknown symbol " + n.text);
}

Value TermEvaluator::combine(const SExprNode& list, const SExprNode& head,
                             std::vector<Value>& args) const {
    // Built once, at the first call, and shared by all evaluators; the entries are member
    // pointers, so one table serves any object.
    static const std::unordered_map<std::string, Operator> operators = {
        {"+", &TermEvaluator::sum},          {"-", &TermEvaluator::sum},
        {"*", &TermEvaluator::product},      {"/", &TermEvaluator::quotient},
        {"<=", &TermEvaluator::compare},     {"<", &TermEvaluator::compare},
        {">=", &TermEvaluator::compare},     {">", &TermEvaluator::compare},
        {"=", &TermEvaluator::compare},      {"and", &TermEvaluator::conjunction},
        {"or", &TermEvaluator::disjunction}, {"=>", &TermEvaluator::implication},
        {"xor", &TermEvaluator::exclusive},  {"not", &TermEvaluator::negation}};
    const std::string& op = head.text;
    // Operators are looked up before symbols, so a let that binds a name such as + does not change
    // what (+ a b) means.
    auto it = operators.find(op);
    if (it != operators.end())
        return (this->*(it->second))(list, op, args);
    if (unsupportedOperators.count(op))
        fail(head, op + " is not supported (only conjunctions of linear atoms)");
    // A name that is in the table was found but cannot be applied, which deserves a different
    // message from an unknown one.
    if (symbols.find(op))
        fail(head, op + " takes no arguments");
    fail(head, "unknown function " + op);
}

void TermEvaluator::wantAtLeast(const SExprNode& list, const std::string& op, std::size_t m,
                                const std::vector<Value>& args) const {
    if (args.size() < m)
        fail(list, op + " needs at least " + std::to_string(m) + " argument" + (m == 1 ? "" : "s"));
}

// Operand k is child k + 1 of the application, as child 0 is the operator; the error therefore
// points at the offending operand and not at the whole list.
void TermEvaluator::wantTerms(const SExprNode& list, const std::string& op,
                              const std::vector<Value>& args) const {
    for (std::size_t k = 0; k < args.size(); ++k)
        if (args[k].formula)
            fail(child(list, k + 1), op + " needs Real terms, not formulas");
}

void TermEvaluator::wantFormulas(const SExprNode& list, const std::string& op,
                                 const std::vector<Value>& args) const {
    for (std::size_t k = 0; k < args.size(); ++k)
        if (!args[k].formula)
            fail(child(list, k + 1), op + " needs formulas, not Real terms");
}

// (+ a b ...), (- a b ...) = a - b - ..., (- a) = -a.
Value TermEvaluator::sum(const SExprNode& list, const std::string& op,
                         std::vector<Value>& args) const {
    wantAtLeast(list, op, 1, args);
    wantTerms(list, op, args);
    Value r;
    // A single operand of - means negation rather than the start of a difference, so it is dealt
    // with before sumOf.
    if (op == "-" && args.size() == 1) {
        r.term = scaled(args[0].term, Rational(-1));
        return r;
    }
    std::vector<LinearTerm> parts;
    parts.reserve(args.size());
    for (Value& a : args)
        parts.push_back(std::move(a.term));
    r.term = sumOf(parts, op == "+" ? 1 : -1);
    return r;
}

// The constant factors multiplied into the one non-constant factor, if any.
Value TermEvaluator::product(const SExprNode& list, const std::string& op,
                             std::vector<Value>& args) const {
    wantAtLeast(list, op, 1, args);
    wantTerms(list, op, args);
    Rational factor = 1;
    // args.size() stands for no non-constant factor found yet.
    std::size_t variable = args.size();
    for (std::size_t k = 0; k < args.size(); ++k) {
        // In (* 2 x 3) the factor becomes 6 and variable 1, giving 6x. A second non-constant
        // factor is refused even if some other factor is 0.
        if (args[k].term.isConstant())
            factor *= args[k].term.constant;
        else if (variable == args.size())
            variable = k;
        else
            fail(child(list, k + 1), "a product of two non-constant terms is not linear");
    }
    Value r;
    if (variable == args.size()) {
        r.term.constant = factor;
        return r;
    }
    r.term = std::move(args[variable].term);
    scale(r.term, factor);
    return r;
}

Value TermEvaluator::quotient(const SExprNode& list, const std::string& op,
                              std::vector<Value>& args) const {
    wantAtLeast(list, op, 2, args);
    wantTerms(list, op, args);
    Value r;
    r.term = std::move(args[0].term);
    // Divisors apply from left to right: (/ x 2 4) scales x by 1/2 and then by 1/4, giving x/8.
    for (std::size_t k = 1; k < args.size(); ++k) {
        if (!args[k].term.isConstant())
            fail(child(list, k + 1), "division by a non-constant term is not linear");
        // Must come before the reciprocal is formed, since GMP traps on division by zero.
        if (sgn(args[k].term.constant) == 0)
            fail(child(list, k + 1), "division by zero is not supported");
        scale(r.term, Rational(1 / args[k].term.constant));
    }
    return r;
}

// A chain a rel b rel c ... is the atoms a - b rel 0, b - c rel 0, ..., constant atoms
// decided at once; = between formulas is their equivalence.
Value TermEvaluator::compare(const SExprNode& list, const std::string& op,
                             std::vector<Value>& args) const {
    wantAtLeast(list, op, 2, args);
    // The first operand decides which kind of equality this is; a mixture of kinds is then
    // rejected by wantFormulas or wantTerms.
    if (op == "=" && args[0].formula)
        return equivalence(list, op, args);
    wantTerms(list, op, args);
    const Relation rel = comparisons.at(op);
    Conjunction holds;
    for (std::size_t k = 0; k + 1 < args.size(); ++k) {
        // An inner operand takes part in two pairs, so the terms are not moved out of args.
        LinearTerm t = addScaled(args[k].term, args[k + 1].term, Rational(-1));
        // (< 2 1 x) is false at its first pair, because 2 - 1 < 0 fails, whatever x is. In (< 1 2
        // x) the first pair holds and drops out, leaving the one atom 2 - x < 0.
        if (!t.isConstant())
            holds.atoms.push_back(Atom{std::move(t), rel});
        else if (!constantHolds(t.constant, rel))
            return constantFormula(false);
    }
    if (holds.atoms.empty())
        return constantFormula(true);
    Conjunction negated;
    // What counts is the number of atoms left, not the length of the chain: (not (< 1 2 x)) is
    // accepted as 2 - x >= 0. An equality is refused even alone, as its negation is t < 0 or t >
    // 0.
    if (holds.atoms.size() > 1)
        negated = refusal(list, "not of a chain of comparisons is not supported (it is a "
                                "disjunction)");
    else if (rel == Relation::Eq)
        negated = refusal(list, "not of an equality is not supported (it is a disjunction)");
    else
        negated.atoms.push_back(Atom{holds.atoms.front().term, negatedRelation(rel)});
    return openFormula(std::move(holds), std::move(negated));
}

// (= p q r) is (and (= p q) (= q r)), and (= p q) is (not (xor p q)).
Value TermEvaluator::equivalence(const SExprNode& list, const std::string& op,
                                 std::vector<Value>& args) const {
    wantFormulas(list, op, args);
    std::vector<Value> pairs;
    // The operands are copied into each pair because the middle ones are needed twice. For (= p
    // true) the xor gives not p, and negating that gives p.
    for (std::size_t k = 0; k + 1 < args.size(); ++k)
        pairs.push_back(negate(exclusivePair(child(list, 0), op, args[k], args[k + 1])));
    return conjoined(pairs, list, "not of a chain of = is not supported (it is a disjunction)");
}

Value TermEvaluator::conjunction(const SExprNode& list, const std::string& op,
                                 std::vector<Value>& args) const {
    wantFormulas(list, op, args);
    // With no operands conjoined returns true, so (and) is true and, by the negation in
    // disjunction, (or) is false.
    return conjoined(args, list, "not of a conjunction is not supported (it is a disjunction)");
}

// (or p q ...) is (not (and (not p) (not q) ...)): a conjunction only when every operand but
// one is false, or one is true.
Value TermEvaluator::disjunction(const SExprNode& list, const std::string& op,
                                 std::vector<Value>& args) const {
    wantFormulas(list, op, args);
    for (Value& a : args)
        a = negate(std::move(a));
    // conjoined puts the reason on the negated side and the outer negate brings it to holds, which
    // is why the text speaks of or itself. For (or p false) the operands become not p and true;
    // not p alone is left, and negating it gives p.
    return negate(
        conjoined(args, child(list, 0), op + " is not supported here (it is a disjunction)"));
}

// (=> p q r) is (or (not p) (not q) r), that is (not (and p q (not r))).
Value TermEvaluator::implication(const SExprNode& list, const std::string& op,
                                 std::vector<Value>& args) const {
    wantAtLeast(list, op, 2, args);
    wantFormulas(list, op, args);
    // Only the conclusion is negated. For (=> true p) the operands are true and not p, and the
    // negation of what remains is p.
    args.back() = negate(std::move(args.back()));
    return negate(
        conjoined(args, child(list, 0), op + " is not supported here (it is a disjunction)"));
}

// (xor p q r) is (xor (xor p q) r).
Value TermEvaluator::exclusive(const SExprNode& list, const std::string& op,
                               std::vector<Value>& args) const {
    wantAtLeast(list, op, 2, args);
    wantFormulas(list, op, args);
    Value r = std::move(args[0]);
    // Folding from the left lets constants cancel: (xor p true true) becomes not p and then p.
    // Once two open operands have met, the result stays refused on both sides, whatever constants
    // follow.
    for (std::size_t k = 1; k < args.size(); ++k)
        r = exclusivePair(child(list, 0), op, std::move(r), std::move(args[k]));
    return r;
}

// p xor q: not q when p is true, q when p is false (and the same the other way round); two
// operands that are not constant make a disjunction either way.
Value TermEvaluator::exclusivePair(const SExprNode& at, const std::string& op, Value a,
                                   Value b) const {
    // xor is symmetric, so after this swap a is constant whenever either operand is.
    if (a.truth == Truth::Open)
        std::swap(a, b);
    if (a.truth != Truth::Open)
        return a.truth == Truth::True ? negate(std::move(b)) : std::move(b);
    const std::string why = op + " of two formulas neither of which is constant is not " +
                            "supported (it is a disjunction)";
    // Both sides are refused: p xor q is (p and not q) or (not p and q), and its negation is (p
    // and q) or (not p and not q). A later not therefore cannot rescue it.
    return openFormula(refusal(at, why), refusal(at, why));
}

Value TermEvaluator::negation(const SExprNode& list, const std::string& op,
                              std::vector<Value>& args) const {
    if (args.size() != 1)
        fail(list, "not takes one argument");
    wantFormulas(list, op, args);
    return negate(std::move(args[0]));
}
