#include "problem/mps.h"

namespace {

const char* const marginColumn = "t_margin";
const char* const marginRow = "t_upper";

// Row name of constraint k: c1, c2, ..., numbered like its slack variable.
struct RowName {
    std::size_t k;
};

std::ostream& operator<<(std::ostream& os, RowName row) { return os << 'c' << row.k + 1; }

} // namespace

void writeMps(std::ostream& os, const Problem& problem, std::size_t blocks) {
    // Constraints in the first `blocks` blocks. Numbers are written as GMP writes them, which
    // is MPS's form for the integers that generated problems hold (a fraction would read p/q,
    // which is not an MPS number).
    std::size_t m = 0;
    std::size_t written = 0;
    forEachBlock(problem, [&](std::uint32_t, std::uint32_t end) {
        if (written < blocks) {
            m = end;
            ++written;
        }
    });
    const std::vector<Constraint>& rows = problem.constraints;

    os << "* blocks 1-" << written << " of " << problem.blockSizes.size() << ", " << m
       << " constraints: satisfiable iff feasible with min obj < 0 (max " << marginColumn
       << " > 0)\n";
    os << "NAME lrabench\n";
    os << "ROWS\n";
    os << " N obj\n";
    for (std::size_t k = 0; k < m; ++k)
        os << " L " << RowName{k} << '\n';
    os << " L " << marginRow << '\n';

    // Column by column; a variable with no coefficient in any row is still declared, with a
    // zero objective entry, so that every problem variable is a free column.
    os << "COLUMNS\n";
    for (std::uint32_t i = 0; i < problem.numVars; ++i) {
        bool declared = false;
        for (std::size_t k = 0; k < m; ++k) {
            const Rational& a = rows[k].expr.coeffs[i];
            if (sgn(a) == 0)
                continue;
            os << ' ' << problem.names[i] << ' ' << RowName{k} << ' ' << a << '\n';
            declared = true;
        }
        if (!declared)
            os << ' ' << problem.names[i] << " obj 0\n";
    }
    os << ' ' << marginColumn << " obj -1\n";
    for (std::size_t k = 0; k < m; ++k)
        if (rows[k].strict)
            os << ' ' << marginColumn << ' ' << RowName{k} << " 1\n";
    os << ' ' << marginColumn << ' ' << marginRow << " 1\n";

    os << "RHS\n";
    for (std::size_t k = 0; k < m; ++k)
        if (sgn(rows[k].bound) != 0)
            os << " rhs " << RowName{k} << ' ' << rows[k].bound << '\n';
    os << " rhs " << marginRow << " 1\n";

    os << "BOUNDS\n";
    for (std::uint32_t i = 0; i < problem.numVars; ++i)
        os << " FR bnd " << problem.names[i] << '\n';
    os << "ENDATA\n";
}
