/*
 * Runs parsed commands one at a time: run looks up the handler, checks the argument count and
 * calls it with the command's root node, whose children the handler reaches through expr. The
 * session holds the atoms and does the checking, while the symbol table and the assertion texts
 * follow the same levels, so push and pop have to move them together. A check sets either
 * modelReady or coreReady, which the commands asking for a model or core test, and changed
 * withdraws both. The level of check-sat-assuming exists in the session alone and is closed before
 * the script's own levels or assertions change.
 */
#include "solve/smtlib_commands.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "limits/failure.h"
#include "solve/smtlib_answers.h"
#include "version/version.h"

// The file name, the stream and the options are held by reference and must outlive this object.
// The session is null until clear makes the first one.
ScriptCommands::ScriptCommands(const std::string& file, std::ostream& o, const RunOptions& opts)
    : fileName(file), out(o), options(opts) {
    clear();
}

// A fixed count lets a handler index its children without testing: the 3 of declare-fun guarantees
// that child(c, 3) exists. A handler listed with -1 has to check children.size() itself before it
// reads an argument. The table is static and constant, so the returned pointer stays valid.
const ScriptCommands::Command* ScriptCommands::find(const std::string& name) {
    static const std::unordered_map<std::string, Command> commands = {
        {"set-logic", {&ScriptCommands::setLogic, 1}},
        {"set-info", {&ScriptCommands::setInfo, -1}},
        {"set-option", {&ScriptCommands::setOption, -1}},
        {"get-info", {&ScriptCommands::getInfo, -1}},
        {"declare-const", {&ScriptCommands::declareConst, 2}},
        {"declare-fun", {&ScriptCommands::declareFun, 3}},
        {"define-fun", {&ScriptCommands::defineFun, 4}},
        {"assert", {&ScriptCommands::assertFormula, 1}},
        {"push", {&ScriptCommands::push, -1}},
        {"pop", {&ScriptCommands::pop, -1}},
        {"check-sat", {&ScriptCommands::checkSat, 0}},
        {"check-sat-assuming", {&ScriptCommands::checkSatAssuming, 1}},
        {"get-model", {&ScriptCommands::getModel, 0}},
        {"get-value", {&ScriptCommands::getValue, 1}},
        {"get-assignment", {&ScriptCommands::getAssignment, 0}},
        {"get-unsat-core", {&ScriptCommands::getUnsatCore, 0}},
        {"get-unsat-assumptions", {&ScriptCommands::getUnsatAssumptions, 0}},
        {"get-assertions", {&ScriptCommands::getAssertions, 0}},
        {"get-option", {&ScriptCommands::getOption, 1}},
        {"echo", {&ScriptCommands::echo, 1}},
        {"reset", {&ScriptCommands::reset, 0}},
        {"reset-assertions", {&ScriptCommands::resetAssertions, 0}},
        {"exit", {&ScriptCommands::exitScript, 0}},
    };
    auto it = commands.find(name);
    return it == commands.end() ? nullptr : &it->second;
}

void ScriptCommands::run(const SExpr& e) {
    // Nodes hold the indices of their children, so child, evaluate and the printing of subterms
    // need the whole expression. It belongs to the caller, and the pointer is meant for the
    // handler called below, not for later use.
    expr = &e;
    const SExprNode& c = e[0];
    if (c.children.empty() || child(c, 0).kind != SExprKind::Symbol)
        fail(c, "a command must begin with its name");
    const SExprNode& head = child(c, 0);
    const Command* command = find(head.text);
    if (!command)
        fail(head, "the command " + head.text + " is not supported");
    // The name is a child too: (pop 2) has two children and one argument.
    const std::size_t n = c.children.size() - 1;
    const int want = command->arguments;
    if (want >= 0 && n != static_cast<std::size_t>(want))
        fail(c, head.text + " takes " + std::to_string(want) + " argument" +
                    (want == 1 ? "" : "s") + ", not " + std::to_string(n));
    (this->*(command->handler))(c);
}

void ScriptCommands::answer(const std::string& line) {
    out << line << std::endl;
    checkWritten(out, "standard output");
}

// No names, no levels, no assertions, every option at its default: the state at the start.
// Models, cores, assignments and assertions are always at hand, so their options start true.
void ScriptCommands::clear() {
    clearAssertions();
    flags = {{":print-success", false},      {":produce-models", true},
             {":produce-unsat-cores", true}, {":produce-assignments", true},
             {":produce-assertions", true},  {":produce-unsat-assumptions", true},
             {":global-declarations", false}};
    // A copy of the :print-success flag that success reads without a lookup. Whatever changes the
    // one must change the other, as setOption does.
    printSuccess = false;
}

// No names, no levels, no assertions; the options stay.
void ScriptCommands::clearAssertions() {
    // A new session replaces the old one with all its variables, levels and atoms, so the symbols
    // that refer to its variables must go as well. Its settings are handed over again from
    // options. The counters checks and counts are left alone and run on across resets.
    session = std::make_unique<Session>(options.mode, options.program, options.rule);
    session->floatSide = options.floatSide;
    session->settleTeam = options.settleTeam;
    session->built = options.built;
    symbols.clear();
    assertions.clear();
    assuming = false;
    assumptions.clear();
    changed();
}

// The assumptions of the last check-sat-assuming go, and with them its model or core.
void ScriptCommands::closeAssumptions() {
    if (!assuming)
        return;
    // The assumption level is the innermost one of the session, because the commands that assert,
    // push, pop or check close it first, so popping one level removes exactly the assumptions. The
    // symbol table was not pushed for it and is not popped here.
    session->pop(1);
    assuming = false;
    assumptions.clear();
    changed();
}

// With the prefix added, what must give a key that clear puts in flags, since at throws on an
// unknown one: "models" gives :produce-models.
void ScriptCommands::want(const SExprNode& c, const char* what) const {
    const std::string option = std::string(":produce-") + what;
    if (!flags.at(option))
        fail(c, child(c, 0).text + " needs " + option + " true");
}

// Returns only for Real and Bool, with formula telling which; any other sort ends in fail, which
// throws.
void ScriptCommands::checkSort(const SExprNode& sort, bool& formula) const {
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
    // The index of the node is recovered from its address, so sort must be an element of
    // expr->nodes itself. A copy held elsewhere would give a meaningless index.
    fail(sort, "the sort " +
                   printSExpr(*expr, static_cast<std::uint32_t>(&sort - &expr->nodes[0])) +
                   " is not supported (only Real)");
}

void ScriptCommands::declareReal(const SExprNode& at, const SExprNode& nameNode,
                                 const SExprNode& sortNode) {
    if (nameNode.kind != SExprKind::Symbol)
        fail(nameNode, "expected the name of the declared constant");
    bool formula = false;
    checkSort(sortNode, formula);
    if (formula)
        fail(sortNode, "declarations of sort Bool are not supported (only Real)");
    // The name is bound to a Value whose term is just the new variable, so find yields a Value for
    // declared and defined names alike. The number x is stored beside it for modelText, which
    // looks up the constant's value by it.
    auto v = std::make_shared<Value>();
    std::uint32_t x = session->addVariable(nameNode.text);
    v->term = variableTerm(x);
    if (!symbols.declare(nameNode.text, x, std::move(v)))
        fail(at, "the symbol " + nameNode.text + " is already defined");
}

// Without a numeral the count is 1. Zero is accepted and moves no level, though push and pop still
// withdraw the model or core.
std::uint64_t ScriptCommands::levels(const SExprNode& c) const {
    if (c.children.size() == 1)
        return 1;
    const SExprNode& n = child(c, 1);
    if (c.children.size() > 2 || n.kind != SExprKind::Numeral)
        fail(n, "expected one numeral, the number of levels");
    // Eighteen digits stay below 10^18, which fits in 64 bits, so stoull cannot overflow. A longer
    // numeral is refused by its length alone, even if its value would fit.
    if (n.text.size() > 18)
        fail(n, "too many levels: " + n.text);
    return std::stoull(n.text);
}

// The name is checked and not stored, so both logics run in the same way.
void ScriptCommands::setLogic(const SExprNode& c) {
    const SExprNode& logic = child(c, 1);
    if (logic.kind != SExprKind::Symbol || (logic.text != "QF_LRA" && logic.text != "QF_RDL"))
        fail(logic, "the logic " + printSExpr(*expr, c.children[1]) +
                        " is not supported (QF_LRA and QF_RDL are)");
    success();
}

// The value is neither read nor kept: (set-info :status unsat) has no effect on later answers.
void ScriptCommands::setInfo(const SExprNode& c) {
    if (c.children.size() < 2 || child(c, 1).kind != SExprKind::Keyword)
        fail(c, "set-info takes a keyword and a value");
    success();
}

void ScriptCommands::setOption(const SExprNode& c) {
    if (c.children.size() != 3 || child(c, 1).kind != SExprKind::Keyword)
        fail(c, "set-option takes a keyword and a value");
    const std::string& option = child(c, 1).text;
    const SExprNode& value = child(c, 2);
    const bool flag = isSymbol(value, "true");
    auto it = flags.find(option);
    // An unknown option is answered before its value is looked at, and the script goes on. A known
    // option with a value other than true or false throws instead.
    if (it == flags.end()) {
        answer("unsupported");
        return;
    }
    if (!flag && !isSymbol(value, "false"))
        fail(value, option + " takes true or false");
    if (option == ":global-declarations" && flag)
        fail(value, ":global-declarations true is not supported");
    it->second = flag;
    // Updated before success is called, so the command obeys its own setting: turning
    // :print-success on is answered with success, and turning it off is silent.
    if (option == ":print-success")
        printSuccess = flag;
    success();
}

void ScriptCommands::getInfo(const SExprNode& c) {
    if (c.children.size() != 2 || child(c, 1).kind != SExprKind::Keyword)
        fail(c, "get-info takes one keyword");
    static const std::unordered_map<std::string, std::string> info = {
        {":reason-unknown", "(:reason-unknown incomplete)"},
        {":name", "(:name \"lrabench-solve\")"},
        {":error-behavior", "(:error-behavior immediate-exit)"},
        {":authors", "(:authors \"the lrabench developers\")"},
        {":version", std::string("(:version \"") + lrabenchVersion + "\")"},
    };
    const std::string& key = child(c, 1).text;
    // Taken from the symbol table, not the session, so an open assumption level is not counted.
    if (key == ":assertion-stack-levels") {
        answer("(:assertion-stack-levels " + std::to_string(symbols.depth()) + ")");
        return;
    }
    auto it = info.find(key);
    answer(it == info.end() ? "unsupported" : it->second);
}

void ScriptCommands::declareConst(const SExprNode& c) {
    declareReal(c, child(c, 1), child(c, 2));
    success();
}

void ScriptCommands::declareFun(const SExprNode& c) {
    const SExprNode& args = child(c, 2);
    if (args.kind != SExprKind::List)
        fail(args, "expected the list of argument sorts");
    if (!args.children.empty())
        fail(args, "functions with arguments are not supported");
    declareReal(c, child(c, 1), child(c, 3));
    success();
}

void ScriptCommands::defineFun(const SExprNode& c) {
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
    // The body is evaluated before the name is defined, so a definition cannot refer to itself.
    Value v = evaluate(c.children[4]);
    if (v.formula != formula)
        fail(child(c, 4), std::string("the body is ") + (v.formula ? "a formula" : "a term") +
                              " but the sort is " + child(c, 3).text);
    if (!symbols.define(f.text, std::make_shared<Value>(std::move(v))))
        fail(c, "the symbol " + f.text + " is already defined");
    success();
}

// The formula's atoms, one assertion named by the formula's :named attribute, if any.
void ScriptCommands::assertFormula(const SExprNode& c) {
    closeAssumptions();
    const SExprNode& f = child(c, 1);
    std::string label;
    // In (! f :named p) the children are !, f, :named and p, so attributes start at index 2 and
    // the shortest annotated form has four children. The loop steps over keyword and value pairs,
    // and a later :named replaces an earlier one.
    if (f.kind == SExprKind::List && f.children.size() >= 4 && isSymbol(child(f, 0), "!"))
        for (std::size_t k = 2; k + 1 < f.children.size(); k += 2)
            if (child(f, k).kind == SExprKind::Keyword && child(f, k).text == ":named" &&
                child(f, k + 1).kind == SExprKind::Symbol)
                label = child(f, k + 1).text;
    Value v = evaluate(c.children[1]);
    if (!v.formula)
        fail(f, "assert needs a formula, not a Real term");
    const AtomList& atoms = conjunctionOf(v, fileName);
    // All atoms of the formula share this one assertion, so a core names the formula, not its
    // parts. The label is passed in its written form because coreText prints entries as they come;
    // an unnamed formula passes an empty label.
    session->beginAssertion(label.empty() ? label : symbolText(label));
    for (const Atom& a : atoms)
        session->assertAtom(a.term, a.rel);
    assertions.emplace_back(symbols.depth(), printSExpr(*expr, c.children[1]));
    changed();
    success();
}

void ScriptCommands::push(const SExprNode& c) {
    // Read before anything changes, so a malformed count throws with the assumption level still
    // open and the model or core still at hand.
    const std::uint64_t n = levels(c);
    closeAssumptions();
    session->push(n);
    symbols.push(n);
    changed();
    success();
}

void ScriptCommands::pop(const SExprNode& c) {
    const std::uint64_t n = levels(c);
    const std::uint64_t pushed = symbols.depth();
    // SymbolTable::pop does not check its argument against the depth, so the bound has to be
    // enforced here.
    if (n > pushed)
        fail(c, "pop " + std::to_string(n) + " with " + std::to_string(pushed) + " level" +
                    (pushed == 1 ? "" : "s") + " pushed");
    // Closed before the pop: with the assumption level still on top, session->pop(1) would take
    // that level and leave the script's own one in the session, while the symbol table dropped it.
    closeAssumptions();
    session->pop(n);
    symbols.pop(n);
    // Levels never decrease along the list, so the dropped assertions are at its end. With entries
    // at levels 0, 1 and 2, a pop of one level from depth 2 removes just the last.
    while (!assertions.empty() && assertions.back().first > symbols.depth())
        assertions.pop_back();
    changed();
    success();
}

void ScriptCommands::checkSat(const SExprNode&) {
    closeAssumptions();
    decide();
}

// The assumptions, atoms or formulas whose normal form is a conjunction, each an assertion
// named as it is written, at a level of their own.
void ScriptCommands::checkSatAssuming(const SExprNode& c) {
    const SExprNode& list = child(c, 1);
    if (list.kind != SExprKind::List)
        fail(list, "check-sat-assuming takes a list of assumptions");
    // Every assumption is evaluated before the session is touched, so a Real term among them is
    // reported before the previous assumption level is closed.
    std::vector<Value> values;
    for (std::uint32_t a : list.children) {
        values.push_back(evaluate(a));
        if (!values.back().formula)
            fail((*expr)[a], "an assumption is a formula, not a Real term");
        conjunctionOf(values.back(), fileName);
    }
    closeAssumptions();
    session->push(1);
    assuming = true;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The same text labels the assertion and is kept in assumptions. getUnsatAssumptions
        // matches the two as strings, so they must be printed alike.
        assumptions.push_back(printSExpr(*expr, list.children[k]));
        session->beginAssertion(assumptions.back());
        for (const Atom& a : values[k].holds.atoms)
            session->assertAtom(a.term, a.rel);
    }
    decide();
}

void ScriptCommands::decide() {
    ++checks;
    bool result = session->check();
    // The certificate is checked before the answer is printed and before either flag is set, so a
    // failed one leaves no sat or unsat line for this check. The tally grows only here, and thus
    // counts certified answers, while checks counts every attempt and gives the number in the
    // message.
    if (options.certify) {
        std::string fault = session->certifyLast(result);
        if (!fault.empty())
            throw CertificateFailure("check-sat " + std::to_string(checks) + " (" +
                                     (result ? "sat" : "unsat") +
                                     "): certificate check FAILED: " + fault);
        ++(result ? counts.models : counts.farkas);
    }
    modelReady = result;
    coreReady = !result;
    answer(result ? "sat" : "unsat");
}

void ScriptCommands::getModel(const SExprNode& c) {
    want(c, "models");
    if (!modelReady)
        fail(c, "no model: the last check-sat did not answer sat, or the assertions changed "
                "since");
    answer(modelText(symbols.declared(), session->model()));
}

void ScriptCommands::getValue(const SExprNode& c) {
    const SExprNode& terms = child(c, 1);
    if (terms.kind != SExprKind::List || terms.children.empty())
        fail(terms, "get-value takes a non-empty list of terms");
    want(c, "models");
    if (!modelReady)
        fail(c, "no model: the last check-sat did not answer sat, or the assertions changed "
                "since");
    const Model model = session->model();
    // The answer is built in full before it is printed, so a failure at a later term leaves no
    // partial line. With x = 1/3, the list (x (< x 1)) gives ((x (/ 1 3)) ((< x 1) true)).
    std::string text = "(";
    for (std::size_t k = 0; k < terms.children.size(); ++k) {
        const std::optional<std::string> value = valueText(evaluate(terms.children[k]), model);
        if (!value)
            fail(child(terms, k), "the value of a formula that is not a conjunction, nor its "
                                  "negation, is not supported");
        text += (k > 0 ? " (" : "(") + printSExpr(*expr, terms.children[k]) + " " + *value + ")";
    }
    answer(text + ")");
}

// The truth of every named formula in scope at the model.
void ScriptCommands::getAssignment(const SExprNode& c) {
    want(c, "assignments");
    if (!modelReady)
        fail(c, "no assignment: the last check-sat did not answer sat, or the assertions "
                "changed since");
    const Model model = session->model();
    std::vector<std::pair<std::string, bool>> values;
    for (const auto& [name, value] : symbols.namedTerms()) {
        // A :named term may be a Real, which has no truth value, so it is skipped. A named formula
        // of unknown truth makes the whole command fail instead.
        if (!value->formula)
            continue;
        std::optional<bool> truth = truthAt(*value, model);
        if (!truth)
            fail(c, "the value of " + name +
                        ", a formula that is not a conjunction, nor its "
                        "negation, is not supported");
        values.emplace_back(name, *truth);
    }
    answer(assignmentText(values));
}

void ScriptCommands::getUnsatCore(const SExprNode& c) {
    want(c, "unsat-cores");
    if (!coreReady)
        fail(c, "no unsat core: the last check-sat did not answer unsat, or the assertions "
                "changed since");
    answer(coreText(session->unsatCore()));
}

// The assumptions of the last check-sat-assuming that its unsat core uses, as written.
void ScriptCommands::getUnsatAssumptions(const SExprNode& c) {
    want(c, "unsat-assumptions");
    // An unsat answer alone is not enough: a plain check-sat closes the assumption level first,
    // which clears assuming.
    if (!coreReady || !assuming)
        fail(c, "no unsat assumptions: the last check was not a check-sat-assuming that "
                "answered unsat, or the assertions changed since");
    const std::vector<std::string> core = session->unsatCore();
    std::vector<std::string> used;
    // Going through assumptions rather than the core keeps the order in which they were written.
    // One written twice is collected twice, and coreText drops the repeat.
    for (const std::string& a : assumptions)
        if (std::find(core.begin(), core.end(), a) != core.end())
            used.push_back(a);
    answer(coreText(used));
}

// Needs no earlier check. Assumptions are not stored in assertions, so they do not appear even
// while their level is open.
void ScriptCommands::getAssertions(const SExprNode& c) {
    want(c, "assertions");
    std::vector<std::string> texts;
    texts.reserve(assertions.size());
    for (const auto& a : assertions)
        texts.push_back(a.second);
    answer(assertionsText(texts));
}

void ScriptCommands::getOption(const SExprNode& c) {
    const SExprNode& key = child(c, 1);
    if (key.kind != SExprKind::Keyword)
        fail(key, "get-option takes one keyword");
    auto it = flags.find(key.text);
    answer(it == flags.end() ? "unsupported" : it->second ? "true" : "false");
}

void ScriptCommands::echo(const SExprNode& c) {
    if (child(c, 1).kind != SExprKind::String)
        fail(child(c, 1), "echo takes a string");
    answer(printSExpr(*expr, c.children[1]));
}

// Everything back to the start, and success printed under the :print-success of before.
void ScriptCommands::reset(const SExprNode&) {
    // clear sets printSuccess to false, so calling success afterwards would print nothing; the old
    // value has to be saved first.
    const bool was = printSuccess;
    clear();
    if (was)
        answer("success");
}

// Every assertion, level and name goes; the options stay.
void ScriptCommands::resetAssertions(const SExprNode&) {
    clearAssertions();
    success();
}

// Only raises the flag; the caller's loop sees it through exited and stops reading.
void ScriptCommands::exitScript(const SExprNode&) {
    success();
    done = true;
}
