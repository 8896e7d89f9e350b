// lrabench-certify [--rule NAME] runs numVars numConstraints numBlocks range
//
// The benchmark with proofs: the same problems, solver and result lines as lrabench, and
// after every result line its certificate, a model after true and a Farkas certificate after
// false, checked against the problem before it is printed. Standard error holds lrabench's
// statistics of every run and at the end one line counting the certificates; a certificate
// that fails its check is printed all the same, followed by a line saying why, and the exit
// status becomes 1.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "certify/certificate.h"
#include "certify/checker.h"
#include "driver/bench_command.h"
#include "driver/rule_options.h"
#include "driver/run_problem.h"
#include "hybrid/extract_certificate.h"

namespace {

const char* const about =
    "Runs the same benchmark as lrabench, with the same arguments, problems and result\n"
    "lines, and proves every answer. After each result line it prints one certificate line:\n"
    "  model a=VALUE b=VALUE ...       after true: exact values of the problem variables at\n"
    "                                  which every constraint asserted so far holds;\n"
    "  farkas deltaK=VALUE ...         after false: positive multipliers of constraints\n"
    "                                  asserted so far (deltaK is constraint K's slack) whose\n"
    "                                  weighted sum cancels every variable and leaves\n"
    "                                  0 <= negative, or 0 < 0 with a strict constraint used.\n"
    "Values are exact rationals in lowest terms, p or p/q. Once a run is false, its later\n"
    "blocks repeat the first Farkas certificate, which still holds.\n"
    "\n"
    "Every certificate is checked against the generated problem itself, with rational\n"
    "arithmetic and no solver code, before it is printed. One that fails is printed anyway,\n"
    "followed by the line 'certificate check FAILED: reason', and the exit status is 1.\n"
    "Standard error holds lrabench's three statistics lines per run and, at the end,\n"
    "  certified: T models, F farkas certificates (sizes MIN-MAX, mean AVG), N failed\n"
    "where a size is the number of constraints a Farkas certificate uses.\n"
    "\n";

// What was certified over all runs; sizes count the constraints of each Farkas line.
struct Tally {
    std::uint64_t runs = 0;
    std::uint64_t models = 0;
    std::uint64_t farkas = 0;
    std::uint64_t failed = 0;
    std::uint64_t minSize = 0;
    std::uint64_t maxSize = 0;
    std::uint64_t sizeSum = 0;

    void addFarkas(std::uint64_t size) {
        minSize = farkas == 0 ? size : std::min(minSize, size);
        maxSize = std::max(maxSize, size);
        sizeSum += size;
        ++farkas;
    }
};

void printTally(std::ostream& os, const Tally& t) {
    os << "certified: " << t.models << " models, " << t.farkas << " farkas certificates";
    if (t.farkas > 0)
        os << " (sizes " << t.minSize << '-' << t.maxSize << ", mean "
           << static_cast<double>(t.sizeSum) / static_cast<double>(t.farkas) << ')';
    os << ", " << t.failed << " failed" << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    Tally tally;
    RunOptions runOptions;
    const CommandLine line{"lrabench-certify",
                           benchOperands,
                           about,
                           {ruleOption(runOptions.rule, "both engines", &runOptions.reportRule)},
                           parameterHelp};
    const auto factorized = [&] { return exactSideFor(runOptions.rule) == ExactSide::Factorized; };
    int status = benchCommandMain(line, argc, argv, factorized, [&](const Problem& problem) {
        ++tally.runs;
        // Constraints are only added, so the first conflict of a run stays one.
        std::optional<FarkasCertificate> conflict;
        RunOptions options = runOptions;
        options.side = exactSideFor(options.rule);
        options.afterCheck = [&](const HybridSolver& solver, std::uint32_t asserted, bool result) {
            std::string fault;
            if (result) {
                Model model = solver.side == ExactSide::Tableau
                                  ? extractModel(solver.exactSimplex, problem, asserted)
                                  : extractModel(solver.factorizedSimplex, problem, asserted);
                printModel(std::cout, problem, model);
                fault = checkModel(problem, asserted, model);
                ++tally.models;
            } else {
                if (!conflict)
                    conflict = solver.side == ExactSide::Tableau
                                   ? extractFarkas(solver.exactSimplex, problem.numVars)
                                   : extractFarkas(solver.factorizedSimplex, problem.numVars);
                printFarkas(std::cout, problem, *conflict);
                fault = checkFarkas(problem, asserted, *conflict);
                tally.addFarkas(conflict->size());
            }
            if (!fault.empty()) {
                std::cout << "certificate check FAILED: " << fault << std::endl;
                ++tally.failed;
            }
        };
        runProblem(problem, options);
    });
    if (status != 0)
        return status;
    if (tally.runs > 0)
        printTally(std::cerr, tally);
    return tally.failed > 0 ? 1 : 0;
}
