#include "hybrid/stats.h"

template <class Kind>
void printCounters(const Simplex<Kind>& engine, std::ostream& os) {
    os << "pivot: " << engine.pivotCount << ", pivot+update: " << engine.pivotUpdateCount
       << std::endl;
}

template void printCounters(const FloatSimplex&, std::ostream&);
template void printCounters(const ExactSimplex&, std::ostream&);

void printStats(const HybridSolver& solver, std::ostream& os) {
    os << "FLOAT SIMPLEX: ";
    printCounters(solver.floatSimplex, os);
    os << "EXACT SIMPLEX: ";
    printCounters(solver.exactSimplex, os);
    os << "Times: checkTimeF=" << solver.checkTimeF
       << ", transferTimeFtoQ=" << solver.transferTimeFtoQ
       << ", checkTimeQ=" << solver.checkTimeQ << std::endl;
}
