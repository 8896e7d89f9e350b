/*
 * Joins the reader to the command runner, executing each expression before reading the next until
 * exit or the end of input.
 */
#include "solve/smtlib_script.h"

#include "reader/smtlib_reader.h"
#include "solve/smtlib_commands.h"

RunTally runSmtLibScript(std::istream& in, const std::string& fileName, std::ostream& out,
                         const RunOptions& options, std::ostream* stats) {
    SmtLibReader reader(in, fileName);
    ScriptCommands commands(reader.fileName(), out, options);
    SExpr expr;
    // exited is tested first, so nothing after exit is read.
    while (!commands.exited() && reader.next(expr))
        commands.run(expr);
    if (stats)
        commands.printStats(*stats);
    return commands.tally();
}
