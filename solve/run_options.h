// What a run of one file takes and gives back, whatever its format: the engines, their pivot
// rule and the certification it runs under, the count of certified answers, the failure of a
// certificate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "hybrid/hybrid_solver.h"

struct RunOptions {
    CheckMode mode = CheckMode::Hybrid;
    PivotRule rule = PivotRule::Dual; // the pivot rule of both engines
    // When set, called before the engines are built with the float tableau's basic rows and
    // columns, to size the team of the parallel regions.
    std::function<void(std::uint64_t rows, std::uint64_t columns)> settleTeam;
    // When set, called after every build of the engines with the wall-clock seconds it took.
    std::function<void(double seconds)> built;
    // The float engine that searches; without it, chosen by the problem (Session).
    std::optional<FloatSide> floatSide;
    bool certify = false;                   // check each answer's certificate before printing it
    bool model = false;                     // MPS: after feasible, the value of every column
    std::string program = "lrabench-solve"; // names the command in its lines on standard error
};

// A certificate that failed its check under --certify: what() says which answer and why.
struct CertificateFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The answers a run certified, for the tally line.
struct RunTally {
    std::uint64_t models = 0; // answers sat certified
    std::uint64_t farkas = 0; // answers unsat certified
};
