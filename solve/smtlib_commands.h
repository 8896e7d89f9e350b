// The commands of an SMT-LIB 2 script, run one at a time on a Session: a table from each
// command's name to its handler and the number of its arguments, and the state the commands
// share (the names in scope, the assertions as written, the options, whether a model or core
// may be asked for). Every answer is written and flushed before the command returns.
//
// check-sat-assuming asserts its assumptions in a level of the session's own, which stays
// open for get-model, get-value, get-assignment, get-unsat-core (whose core names the
// assumptions it uses as written) and get-unsat-assumptions, and closes at the next command that
// asserts, pushes, pops or checks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "reader/smtlib_reader.h"
#include "solve/run_options.h"
#include "solve/session.h"
#include "solve/smtlib_symbols.h"
#include "solve/smtlib_terms.h"

class ScriptCommands {
  public:
    // fileName names the place in errors; the answers go to out.
    ScriptCommands(const std::string& fileName, std::ostream& out, const RunOptions& options);

    // Runs the command that expr holds. Throws ReadError on a command outside the fragment or
    // misused, MemoryRefusal or CertificateFailure from check-sat.
    void run(const SExpr& expr);
    // After exit: the script reads no further command.
    bool exited() const { return done; }
    const RunTally& tally() const { return counts; }
    // The statistics lines over every check since the start or the last reset.
    void printStats(std::ostream& os) const { session->printStats(os); }

  private:
    using Handler = void (ScriptCommands::*)(const SExprNode& c);
    struct Command {
        Handler handler;
        int arguments; // the number it takes; -1: the handler checks
    };

    const std::string& fileName;
    std::ostream& out;
    const RunOptions& options;
    const SExpr* expr = nullptr; // of the command being run
    std::unique_ptr<Session> session;
    SymbolTable symbols;
    std::vector<std::pair<std::uint64_t, std::string>> assertions; // level, text as written
    std::map<std::string, bool> flags; // the options set-option takes, with their values
    bool printSuccess = false;
    bool assuming = false;                // the level of check-sat-assuming is open in the session
    std::vector<std::string> assumptions; // of the last check-sat-assuming, as written
    bool modelReady = false;              // the last check-sat said sat and nothing changed since
    bool coreReady = false;               // the last check-sat said unsat and nothing changed since
    bool done = false;
    RunTally counts;
    std::uint64_t checks = 0;

    static const Command* find(const std::string& name);
    [[noreturn]] void fail(const SExprNode& at, const std::string& message) const {
        throw ReadError(fileName, at.line, at.column, message);
    }
    const SExprNode& child(const SExprNode& list, std::size_t k) const {
        return (*expr)[list.children[k]];
    }
    bool isSymbol(const SExprNode& n, const char* text) const {
        return n.kind == SExprKind::Symbol && n.text == text;
    }
    Value evaluate(std::uint32_t root) {
        return TermEvaluator(*expr, symbols, fileName).evaluate(root);
    }
    void answer(const std::string& line);
    void success() {
        if (printSuccess)
            answer("success");
    }
    void changed() { modelReady = coreReady = false; }
    void clear();
    void clearAssertions();
    void closeAssumptions();
    // Fails at c unless the option :produce-what is true.
    void want(const SExprNode& c, const char* what) const;
    void decide(); // check-sat's check, certificate and answer
    void checkSort(const SExprNode& sort, bool& formula) const;
    void declareReal(const SExprNode& at, const SExprNode& nameNode, const SExprNode& sortNode);
    std::uint64_t levels(const SExprNode& c) const; // the optional numeral of push and pop

    void setLogic(const SExprNode& c);
    void setInfo(const SExprNode& c);
    void setOption(const SExprNode& c);
    void getInfo(const SExprNode& c);
    void declareConst(const SExprNode& c);
    void declareFun(const SExprNode& c);
    void defineFun(const SExprNode& c);
    void assertFormula(const SExprNode& c);
    void push(const SExprNode& c);
    void pop(const SExprNode& c);
    void checkSat(const SExprNode& c);
    void checkSatAssuming(const SExprNode& c);
    void getModel(const SExprNode& c);
    void getValue(const SExprNode& c);
    void getAssignment(const SExprNode& c);
    void getUnsatCore(const SExprNode& c);
    void getUnsatAssumptions(const SExprNode& c);
    void getAssertions(const SExprNode& c);
    void getOption(const SExprNode& c);
    void echo(const SExprNode& c);
    void reset(const SExprNode& c);
    void resetAssertions(const SExprNode& c);
    void exitScript(const SExprNode& c);
};
