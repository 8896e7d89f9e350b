// The statistics lines: counters of both engines and the three phase timers, in the stream's
// default number formats.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "hybrid/stats.h"

namespace {

// Nothing is solved before the print, so the zeros are the counters and timers as the constructors
// leave them. A double holding zero prints as a bare 0 in the default format, without a decimal
// point.
TEST(Stats, NewSolverPrintsZeros) {
    const std::vector<std::string> names{"a", "delta1"};
    HybridSolver solver(names, 1);
    std::ostringstream os;
    printStats(solver, os);
    EXPECT_EQ(os.str(), "FLOAT SIMPLEX: pivot: 0, pivot+update: 0\n"
                        "EXACT SIMPLEX: pivot: 0, pivot+update: 0\n"
                        "Times: checkTimeF=0, transferTimeFtoQ=0, checkTimeQ=0\n");
}

// Each counter and timer lands in its own slot: distinct values everywhere.
TEST(Stats, CountersAndTimerFormats) {
    const std::vector<std::string> names{"a"};
    HybridSolver solver(names, 1);
    solver.floatSimplex.pivotCount = 41;
    solver.floatSimplex.pivotUpdateCount = 40;
    // The largest 32-bit unsigned value: taken through a signed 32-bit int on its way to the
    // stream, it would print as -1.
    solver.exactSimplex.pivotCount = 4294967295u;
    solver.exactSimplex.pivotUpdateCount = 2;
    // Six significant digits is the stream's default, so 1.23456789e-05 comes out as 1.23457e-05
    // and 12.3456789 as 12.3457, while 0.5 gains no trailing zeros.
    solver.checkTimeF = 1.23456789e-05;
    solver.transferTimeFtoQ = 0.5;
    solver.checkTimeQ = 12.3456789;
    std::ostringstream os;
    const std::ios_base::fmtflags before = os.flags();
    printStats(solver, os);
    EXPECT_EQ(os.str(),
              "FLOAT SIMPLEX: pivot: 41, pivot+update: 40\n"
              "EXACT SIMPLEX: pivot: 4294967295, pivot+update: 2\n"
              "Times: checkTimeF=1.23457e-05, transferTimeFtoQ=0.5, checkTimeQ=12.3457\n");
    // The stream belongs to the caller: a format flag left set by the printer would change
    // whatever is written to it next.
    EXPECT_EQ(os.flags(), before);
}

TEST(Stats, PrintCountersOnEachEngine) {
    const std::vector<std::string> names{"a"};
    FloatSimplex f(names);
    ExactSimplex e(names, 1);
    f.pivotCount = 7;
    f.pivotUpdateCount = 3;
    e.pivotCount = 0;
    e.pivotUpdateCount = 9;
    std::ostringstream a, b;
    printCounters(f, a);
    printCounters(e, b);
    EXPECT_EQ(a.str(), "pivot: 7, pivot+update: 3\n");
    EXPECT_EQ(b.str(), "pivot: 0, pivot+update: 9\n");
}

// Each line reaches the stream in one piece, its line end included, then is flushed: a signal
// between two writes cannot leave half a line behind.
TEST(Stats, EachLineIsWrittenInOnePieceAndFlushed) {
    // With no put area set, the buffer holds nothing back: each string write arrives in xsputn and
    // each single character in overflow, so a line end sent on its own, as std::endl does, would
    // show up as an extra entry.
    struct Pieces : std::streambuf {
        std::vector<std::string> writes;
        int syncs = 0;
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            writes.emplace_back(s, static_cast<std::size_t>(n));
            // Returning less than n would report a failed write, and the stream would then refuse
            // the lines that follow.
            return n;
        }
        int_type overflow(int_type c) override {
            writes.emplace_back(1, traits_type::to_char_type(c));
            return c;
        }
        int sync() override {
            ++syncs;
            return 0;
        }
    } pieces;
    const std::vector<std::string> names{"a"};
    HybridSolver solver(names, 1);
    solver.checkTimeQ = 0.25;
    std::ostream os(&pieces);
    printStats(solver, os);
    EXPECT_EQ(pieces.writes, (std::vector<std::string>{
                                 "FLOAT SIMPLEX: pivot: 0, pivot+update: 0\n",
                                 "EXACT SIMPLEX: pivot: 0, pivot+update: 0\n",
                                 "Times: checkTimeF=0, transferTimeFtoQ=0, checkTimeQ=0.25\n"}));
    // One flush for each of the three lines; a single flush at the end would give 1.
    EXPECT_EQ(pieces.syncs, 3);
}

} // namespace
