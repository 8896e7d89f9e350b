// Whole runs, as the benchmark loop makes them: std::srand(1) (the sequence of an unseeded
// program), then per run generate and runProblem, with standard output and standard error
// captured. Expectations come from problems solved by hand, from what the generated problem
// alone implies (range 1, no constraints, a first block that is always empty), and from the
// exact engine run alone on the same problems.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_problem.h"

namespace {

struct Params {
    std::uint32_t runs, numVars, numConstraints, numBlocks;
    std::int32_t range;
};

std::string describe(const Params& p) {
    std::ostringstream os;
    os << "lrabench " << p.runs << ' ' << p.numVars << ' ' << p.numConstraints << ' ' << p.numBlocks
       << ' ' << p.range;
    return os.str();
}

// Points a standard stream at another buffer, and puts back its buffer and flags.
class Redirect {
  public:
    Redirect(std::ostream& stream, std::streambuf* into)
        : stream_(stream), saved_(stream.rdbuf(into)), flags_(stream.flags()) {}
    ~Redirect() {
        stream_.rdbuf(saved_);
        stream_.flags(flags_);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

  private:
    std::ostream& stream_;
    std::streambuf* saved_;
    std::ios_base::fmtflags flags_;
};

struct Output {
    std::vector<std::string> out; // result lines of all runs
    std::vector<std::string> err; // statistics lines of all runs
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);)
        result.push_back(line);
    return result;
}

Output benchmark(const Params& p, const RunOptions& options = RunOptions()) {
    std::ostringstream out, err;
    {
        Redirect o(std::cout, out.rdbuf()), e(std::cerr, err.rdbuf());
        std::srand(1);
        for (std::uint32_t run = 0; run < p.runs; ++run) {
            Problem problem = generate(p.numVars, p.numConstraints, p.numBlocks, p.range);
            runProblem(problem, options);
        }
    }
    return {lines(out.str()), lines(err.str())};
}

struct Stats {
    unsigned long floatPivots, floatUpdates, exactPivots, exactUpdates;
    double timeF, timeT, timeQ;
};

// A cursor over one line of text, for reading the statistics lines exactly.
struct Scanner {
    const std::string& text;
    std::size_t at = 0;

    bool literal(const std::string& piece) {
        if (text.compare(at, piece.size(), piece) != 0)
            return false;
        at += piece.size();
        return true;
    }
    bool digits(std::string& out) {
        std::size_t start = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        out.append(text, start, at - start);
        return at > start;
    }
    bool counter(unsigned long& value) {
        std::string d;
        if (!digits(d))
            return false;
        value = std::stoul(d);
        return true;
    }
    // A non-negative double as the default stream format writes it: 0, 0.5, 1.23457e-05.
    bool seconds(double& value) {
        std::string d;
        if (!digits(d))
            return false;
        if (literal("."))
            d += '.';
        if (d.back() == '.' && !digits(d))
            return false;
        if (literal("e")) {
            d += 'e';
            if (literal("-"))
                d += '-';
            else if (literal("+"))
                d += '+';
            else
                return false;
            if (!digits(d))
                return false;
        }
        value = std::stod(d);
        return true;
    }
    bool done() const { return at == text.size(); }
};

// Reads the three statistics lines at err[at], failing on any other text.
bool parseStats(const std::vector<std::string>& err, std::size_t at, Stats& s) {
    if (at + 3 > err.size())
        return false;
    Scanner f{err[at]}, e{err[at + 1]}, t{err[at + 2]};
    return f.literal("FLOAT SIMPLEX: pivot: ") && f.counter(s.floatPivots) &&
           f.literal(", pivot+update: ") && f.counter(s.floatUpdates) && f.done() &&
           e.literal("EXACT SIMPLEX: pivot: ") && e.counter(s.exactPivots) &&
           e.literal(", pivot+update: ") && e.counter(s.exactUpdates) && e.done() &&
           t.literal("Times: checkTimeF=") && t.seconds(s.timeF) &&
           t.literal(", transferTimeFtoQ=") && t.seconds(s.timeT) && t.literal(", checkTimeQ=") &&
           t.seconds(s.timeQ) && t.done();
}

const char* const zeroStats[] = {
    "FLOAT SIMPLEX: pivot: 0, pivot+update: 0",
    "EXACT SIMPLEX: pivot: 0, pivot+update: 0",
    "Times: checkTimeF=0, transferTimeFtoQ=0, checkTimeQ=0",
};

// Problems printed with lrabench-inspect and solved on paper; the counters follow Bland's rule
// step by step (see the comments). A check whose exact engine has nothing broken is untimed,
// so a run of such checks prints zero times.
TEST(RunProblem, ProblemsSolvedByHand) {
    struct Case {
        const char* name;
        Params params;
        std::vector<std::string> out;
        std::vector<std::string> err; // per run the two counter lines, or all three
    };
    const Case cases[] = {
        // b > -1; then -b <= 0 and b <= 0: b = 0. No bound is ever violated at the start
        // values, so every check is an early exit.
        {"early exits only",
         {1, 2, 3, 2, 3},
         {"true", "true"},
         {zeroStats[0], zeroStats[1], zeroStats[2]}},
        // Two empty blocks, then a > 3 with a <= -2. The float engine pivots delta1 out for
        // a, then finds delta2 = -delta1 stuck; the exact engine takes that basis by one
        // exchange and finds the same conflict.
        {"conflict in the last block",
         {1, 1, 3, 3, 5},
         {"true", "true", "false"},
         {"FLOAT SIMPLEX: pivot: 1, pivot+update: 1", "EXACT SIMPLEX: pivot: 1, pivot+update: 0"}},
        // Run 1: -a <= 0 with 2a < -2. Run 2: a + b <= 0 with a + b >= 2 (and -2a + 2b < 1).
        // One float pivot, one exchange each.
        {"two runs, each infeasible",
         {2, 2, 3, 1, 3},
         {"false", "false"},
         {"FLOAT SIMPLEX: pivot: 1, pivot+update: 1", "EXACT SIMPLEX: pivot: 1, pivot+update: 0",
          "FLOAT SIMPLEX: pivot: 1, pivot+update: 1", "EXACT SIMPLEX: pivot: 1, pivot+update: 0"}},
        // b > 0; an empty block; -2b <= 1, a - b < 1, 2a + b <= -1 (a = -1, b = 1 fits). The
        // float engine pivots delta1 out for b, later delta4 out for a; each float basis
        // costs the exact engine one exchange, after which it has nothing left to repair.
        {"feasible throughout",
         {1, 2, 4, 3, 4},
         {"true", "true", "true"},
         {"FLOAT SIMPLEX: pivot: 2, pivot+update: 2", "EXACT SIMPLEX: pivot: 2, pivot+update: 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + describe(c.params));
        Output got = benchmark(c.params);
        EXPECT_EQ(got.out, c.out);
        ASSERT_EQ(got.err.size(), 3 * c.params.runs);
        if (c.err.size() == 3 * c.params.runs) {
            EXPECT_EQ(got.err, c.err);
        } else {
            for (std::uint32_t run = 0; run < c.params.runs; ++run) {
                EXPECT_EQ(got.err[3 * run], c.err[2 * run]);
                EXPECT_EQ(got.err[3 * run + 1], c.err[2 * run + 1]);
            }
        }
    }
}

// With range 1 every row is zero and every bound 0: a strict constraint asserts (0, -1) on a
// slack that must stay 0, which is false from its block on; non-strict ones are harmless.
// No engine ever finds a variable to pivot, and checks without a strict constraint so far
// are early exits, so a run without any strict constraint prints zero times.
TEST(RunProblem, RangeOneAnswersFollowTheStrictFlags) {
    const Params table[] = {
        {6, 3, 6, 3, 1}, {5, 0, 4, 2, 1}, {4, 2, 5, 5, 1}, {8, 1, 2, 1, 1}, {3, 4, 8, 8, 1},
    };
    for (const Params& p : table) {
        SCOPED_TRACE(describe(p));
        std::vector<std::string> expected;
        std::vector<bool> anyStrictInRun;
        std::srand(1);
        for (std::uint32_t run = 0; run < p.runs; ++run) {
            Problem problem = generate(p.numVars, p.numConstraints, p.numBlocks, p.range);
            bool strictSoFar = false;
            forEachBlock(problem, [&](std::uint32_t first, std::uint32_t end) {
                for (std::uint32_t k = first; k < end; ++k)
                    strictSoFar = strictSoFar || problem.constraints[k].strict;
                expected.push_back(strictSoFar ? "false" : "true");
            });
            anyStrictInRun.push_back(strictSoFar);
        }
        Output got = benchmark(p);
        EXPECT_EQ(got.out, expected);
        ASSERT_EQ(got.err.size(), 3 * p.runs);
        for (std::uint32_t run = 0; run < p.runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            EXPECT_EQ(got.err[3 * run], zeroStats[0]);
            EXPECT_EQ(got.err[3 * run + 1], zeroStats[1]);
            if (!anyStrictInRun[run]) {
                EXPECT_EQ(got.err[3 * run + 2], zeroStats[2]);
            }
        }
    }
}

TEST(RunProblem, NoConstraintsGiveOneTrueLinePerRun) {
    for (std::uint32_t numVars : {0u, 5u}) {
        const Params p{3, numVars, 0, 1, 10};
        SCOPED_TRACE(describe(p));
        Output got = benchmark(p);
        EXPECT_EQ(got.out, std::vector<std::string>(3, "true"));
        std::vector<std::string> expectedErr;
        for (int run = 0; run < 3; ++run)
            expectedErr.insert(expectedErr.end(), std::begin(zeroStats), std::end(zeroStats));
        EXPECT_EQ(got.err, expectedErr);
    }
}

// Shapes of larger runs: numBlocks lines per run, "false" never followed by "true", the
// statistics lines in order (the float engine pivots only in its check, so its two counters
// agree; the exact engine's pivots include those of its check), and the same result lines when
// the exact engine answers alone.
TEST(RunProblem, ResultLinesAndStatisticsOfEveryRun) {
    const Params table[] = {
        {4, 5, 10, 1, 10}, {4, 5, 10, 10, 10},   {3, 8, 16, 4, 50}, {5, 3, 6, 6, 5},
        {3, 0, 4, 2, 3},   {2, 10, 20, 5, 1000}, {6, 2, 7, 3, 2},
    };
    for (const Params& p : table) {
        SCOPED_TRACE(describe(p));
        Output hybrid = benchmark(p);
        ASSERT_EQ(hybrid.out.size(), p.runs * p.numBlocks);
        ASSERT_EQ(hybrid.err.size(), 3 * p.runs);
        for (std::uint32_t run = 0; run < p.runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            bool seenFalse = false;
            for (std::uint32_t b = 0; b < p.numBlocks; ++b) {
                const std::string& line = hybrid.out[run * p.numBlocks + b];
                ASSERT_TRUE(line == "true" || line == "false") << line;
                EXPECT_FALSE(seenFalse && line == "true") << "block " << b + 1;
                seenFalse = seenFalse || line == "false";
            }
            if (p.numBlocks == p.numConstraints && p.numBlocks > 1) {
                EXPECT_EQ(hybrid.out[run * p.numBlocks], "true") << "the first block is empty";
            }
            Stats s;
            ASSERT_TRUE(parseStats(hybrid.err, 3 * run, s)) << hybrid.err[3 * run] << '\n'
                                                            << hybrid.err[3 * run + 1] << '\n'
                                                            << hybrid.err[3 * run + 2];
            EXPECT_EQ(s.floatPivots, s.floatUpdates);
            EXPECT_GE(s.exactPivots, s.exactUpdates);
            EXPECT_GE(s.timeF, 0.0);
            EXPECT_GE(s.timeT, 0.0);
            EXPECT_GE(s.timeQ, 0.0);
        }

        RunOptions exactOnly;
        exactOnly.mode = CheckMode::ExactOnly;
        Output alone = benchmark(p, exactOnly);
        EXPECT_EQ(alone.out, hybrid.out);
        for (std::uint32_t run = 0; run < p.runs; ++run) {
            Stats s;
            ASSERT_TRUE(parseStats(alone.err, 3 * run, s));
            EXPECT_EQ(alone.err[3 * run], zeroStats[0]);
            EXPECT_EQ(s.exactPivots, s.exactUpdates) << "nothing to install without a float basis";
            EXPECT_EQ(s.timeF, 0.0);
            EXPECT_EQ(s.timeT, 0.0);
        }
    }
}

// A string buffer that notes how much text it held at every flush.
class FlushLog : public std::stringbuf {
  public:
    std::set<std::size_t> flushedAt;

  protected:
    int sync() override {
        flushedAt.insert(str().size());
        return std::stringbuf::sync();
    }
};

// Every result line reaches the stream's destination as soon as it is written.
TEST(RunProblem, EveryResultLineIsFlushed) {
    const Params p{2, 4, 8, 3, 10};
    FlushLog out;
    std::ostringstream err;
    {
        Redirect o(std::cout, &out), e(std::cerr, err.rdbuf());
        std::srand(1);
        for (std::uint32_t run = 0; run < p.runs; ++run) {
            Problem problem = generate(p.numVars, p.numConstraints, p.numBlocks, p.range);
            runProblem(problem);
        }
    }
    const std::string text = out.str();
    ASSERT_EQ(lines(text).size(), p.runs * p.numBlocks);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_TRUE(out.flushedAt.count(at + 1)) << "no flush after the line ending at " << at;
}

// The state dump goes to its own stream after every result line and changes nothing else;
// after each check the exact engine's satisfied flag is the answer just printed.
TEST(RunProblem, StateDumpFollowsEveryResultLine) {
    const Params p{2, 4, 8, 3, 10};
    Output plain = benchmark(p);
    std::ostringstream dump;
    RunOptions options;
    options.stateDump = &dump;
    Output dumped = benchmark(p, options);
    EXPECT_EQ(dumped.out, plain.out);
    ASSERT_EQ(dumped.err.size(), plain.err.size());
    for (std::size_t i = 0; i < plain.err.size(); i += 3) {
        EXPECT_EQ(dumped.err[i], plain.err[i]);
        EXPECT_EQ(dumped.err[i + 1], plain.err[i + 1]);
    }
    std::vector<std::string> exactSatisfied;
    std::size_t floatHeadings = 0;
    bool inExact = false;
    for (const std::string& line : lines(dump.str())) {
        if (line.rfind("FLOAT SIMPLEX:", 0) == 0) {
            ++floatHeadings;
            inExact = false;
        } else if (line.rfind("EXACT SIMPLEX:", 0) == 0) {
            inExact = true;
        } else if (inExact && line.rfind("is satisfied: ", 0) == 0) {
            exactSatisfied.push_back(line.substr(14));
        }
    }
    EXPECT_EQ(floatHeadings, p.runs * p.numBlocks);
    EXPECT_EQ(exactSatisfied, plain.out);
}

} // namespace
