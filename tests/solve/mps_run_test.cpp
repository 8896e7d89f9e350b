// An MPS file run end to end on streams: the answer alone on out, and on the other stream the
// integer note first, the certified tally next and the statistics last, in that order.
#include <gtest/gtest.h>

#include <sstream>

#include "solve/mps_run.h"

namespace {

// x integer in [0, 4]; the row x >= lower.
std::string lp(const char* lower) {
    return std::string("NAME t\nROWS\n N obj\n G r\nCOLUMNS\n"
                       " M1 'MARKER' 'INTORG'\n x obj 1 r 1\n M2 'MARKER' 'INTEND'\n"
                       "RHS\n rhs r ") +
           lower + "\nBOUNDS\n UP bnd x 4\nENDATA\n";
}

TEST(MpsRun, AnswerThenNoteTallyAndStatisticsInOrder) {
    const struct {
        const char* name;
        const char* lower;
        const char* answer;
        const char* tally;
    } cases[] = {
        {"feasible", "3", "feasible\n", "f.mps: certified 1 models, 0 farkas certificates\n"},
        {"infeasible", "5", "infeasible\n", "f.mps: certified 0 models, 1 farkas certificates\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(lp(c.lower));
        std::ostringstream out, err;
        RunOptions options;
        options.certify = true;
        runMps(in, "f.mps", MpsForm::Free, options, out, err, &err);
        EXPECT_EQ(out.str(), c.answer);
        const std::string note = "lrabench-solve: f.mps: note: 1 integer column read as real\n";
        EXPECT_EQ(err.str().substr(0, note.size() + std::string(c.tally).size()), note + c.tally);
        EXPECT_NE(err.str().find("\nFLOAT SIMPLEX: pivot: "), std::string::npos);
    }
}

TEST(MpsRun, ReadErrorPrintsNothing) {
    std::istringstream in("ROWS\n N obj\nCOLUMNS\n x nowhere 1\nENDATA\n");
    std::ostringstream out, err;
    EXPECT_THROW(runMps(in, "f.mps", MpsForm::Free, RunOptions{}, out, err, nullptr), ReadError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

} // namespace
