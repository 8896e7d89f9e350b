#include "solve/mps_run.h"

#include <string>

#include "limits/failure.h"
#include "limits/memory_estimate.h"
#include "solve/mps_problem.h"
#include "solve/session.h"

void runMps(std::istream& in, const std::string& fileName, MpsForm form, const RunOptions& options,
            std::ostream& out, std::ostream& err, std::ostream* stats) {
    // Refused as soon as the columns and rows read so far would not fit on the exact side of
    // the run's rule: rows over two columns or more are the slacks of the session,
    // coefficients of the smallest range.
    const bool factorized = exactSideFor(options.rule) == ExactSide::Factorized;
    const MpsModel model = readMps(in, fileName, form, [&](const MpsSizes& s) {
        const std::string refusal =
            memoryRefusal(options.program, s.columns, s.sharedRows, 2, factorized, s.entries);
        if (!refusal.empty())
            throw MemoryRefusal(refusal + "; refused at line " + std::to_string(s.line) + " of " +
                                fileName + ", before the rest is read");
    });
    // One write: standard error takes each piece of a line as a write of its own.
    if (model.integerColumns > 0)
        err << (options.program + ": " + fileName +
                ": note: " + std::to_string(model.integerColumns) + " integer column" +
                (model.integerColumns == 1 ? "" : "s") + " read as real\n")
            << std::flush;
    Session session(options.mode, options.program, options.rule);
    session.floatSide = options.floatSide;
    session.settleTeam = options.settleTeam;
    session.built = options.built;
    assertMps(session, model);
    const bool feasible = session.check();
    const char* const answer = feasible ? "feasible" : "infeasible";
    if (options.certify) {
        const std::string fault = session.certifyLast(feasible);
        if (!fault.empty())
            throw CertificateFailure(std::string(answer) + ": certificate check FAILED: " + fault);
    }
    out << answer << '\n';
    if (feasible && options.model) {
        const Model values = session.model();
        for (std::size_t j = 0; j < model.columns.size(); ++j)
            out << model.columns[j].name << ' ' << values[j].get_str() << '\n';
    }
    out.flush();
    checkWritten(out, "standard output");
    if (options.certify)
        err << fileName << ": certified " << (feasible ? 1 : 0) << " models, " << (feasible ? 0 : 1)
            << " farkas certificates" << std::endl;
    if (stats)
        session.printStats(*stats);
}
