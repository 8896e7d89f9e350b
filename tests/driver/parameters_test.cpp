// The five command-line parameters: strtol's reading of each text, the limits under which the
// generator is defined, and the refusal of a problem that cannot fit in memory. A rejected
// command line gives exactly one line, naming the parameter and the value it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>

#include "driver/parameters.h"
#include "limits/memory_limit.h"

namespace {

using Texts = std::array<const char*, 5>;

TEST(ParseParams, AcceptedValues) {
    struct Case {
        const char* name;
        // In the order parseParams takes them: runs, numVars, numConstraints, numBlocks, range.
        Texts texts;
        BenchParams expected;
    };
    // Each number ends at the first character that cannot continue an integer, so 3.9 gives 3 and
    // 2e5 gives 2, not 200000. A text without digits gives 0, which is accepted for runs but falls
    // below the lower limit of numBlocks and range.
    const Case cases[] = {
        {"plain", {"0", "5", "5", "1", "3"}, {0, 5, 5, 1, 3}},
        {"leading blank", {" 7", "2", "3", "1", "4"}, {7, 2, 3, 1, 4}},
        {"leading plus", {"+7", "+2", "+3", "+3", "+4"}, {7, 2, 3, 3, 4}},
        {"trailing text ignored", {"7x", "2 ", "3.9", "2e5", "4abc"}, {7, 2, 3, 2, 4}},
        {"runs without digits reads as 0", {"abc", "2", "3", "1", "4"}, {0, 2, 3, 1, 4}},
        {"empty runs reads as 0", {"", "2", "3", "1", "4"}, {0, 2, 3, 1, 4}},
        {"numBlocks equal to numConstraints", {"1", "2", "9", "9", "2"}, {1, 2, 9, 9, 2}},
        {"no constraints, one block", {"1", "4", "0", "1", "1"}, {1, 4, 0, 1, 1}},
        {"no variables", {"1", "0", "3", "2", "5"}, {1, 0, 3, 2, 5}},
        {"largest runs", {"4294967295", "2", "2", "1", "2"}, {4294967295u, 2, 2, 1, 2}},
        {"largest range", {"1", "2", "2", "1", "2147483647"}, {1, 2, 2, 1, 2147483647}},
        // Without a run nothing is allocated, so no memory limit applies.
        {"largest numVars without a run",
         {"0", "4294967295", "0", "1", "1"},
         {0, 4294967295u, 0, 1, 1}},
        {"huge problem without a run",
         {"0", "1000000", "1000000", "1", "5"},
         {0, 1000000, 1000000, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BenchParams p;
        std::ostringstream err;
        // Stops the test on a refusal, since the fields of p are worth comparing only after an
        // accepted line.
        ASSERT_TRUE(parseParams(c.texts.data(), p, "prog", err)) << err.str();
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(p.runs, c.expected.runs);
        EXPECT_EQ(p.numVars, c.expected.numVars);
        EXPECT_EQ(p.numConstraints, c.expected.numConstraints);
        EXPECT_EQ(p.numBlocks, c.expected.numBlocks);
        EXPECT_EQ(p.range, c.expected.range);
    }
}

// Each case breaks one limit and leaves the other parameters valid, so the parameter named in the
// message is the one at fault.
TEST(ParseParams, RejectedValues) {
    struct Case {
        const char* name;
        Texts texts;
        const char* parameter; // the line starts "prog: " and this,
        const char* value;     // shows the value read ("" where strtol saturated),
        const char* limit;     // and the limit it broke
    };
    // The largest 32-bit unsigned value, 2^32 - 1; maxS is the largest signed one, 2^31 - 1,
    // because range is signed.
    const char* maxU = "4294967295";
    const char* maxS = "2147483647";
    // The upper limit of numBlocks is numConstraints, but at least 1: 5 constraints allow 1 to 5
    // blocks, 0 constraints allow exactly 1. In the last case each number fits by itself, but
    // numVars + numConstraints = 4294967295 + 1 = 4294967296 does not, and the message shows that
    // sum. It is refused even with 0 runs, unlike a problem that is only too large for memory.
    const Case cases[] = {
        {"negative runs", {"-1", "2", "2", "1", "2"}, "runs", "-1", maxU},
        {"runs beyond 32 bits", {"4294967296", "2", "2", "1", "2"}, "runs", "4294967296", maxU},
        {"runs beyond 64 bits", {"99999999999999999999999", "2", "2", "1", "2"}, "runs", "", maxU},
        {"negative numVars", {"1", " -5", "2", "1", "2"}, "numVars", "-5", maxU},
        {"numVars beyond 32 bits",
         {"1", "4294967296", "2", "1", "2"},
         "numVars",
         "4294967296",
         maxU},
        {"numConstraints far below zero",
         {"1", "2", "-99999999999999999999", "1", "2"},
         "numConstraints",
         "",
         maxU},
        {"numBlocks 0", {"1", "2", "5", "0", "2"}, "numBlocks", "0", "5"},
        {"numBlocks without digits", {"1", "2", "5", "many", "2"}, "numBlocks", "0", "5"},
        {"numBlocks above numConstraints", {"1", "2", "5", "6", "2"}, "numBlocks", "6", "5"},
        {"negative numBlocks", {"1", "2", "5", "-1", "2"}, "numBlocks", "-1", "5"},
        {"two blocks without constraints", {"1", "2", "0", "2", "2"}, "numBlocks", "2", "1"},
        {"no blocks without constraints", {"1", "2", "0", "0", "2"}, "numBlocks", "0", "1"},
        {"range 0", {"1", "2", "2", "1", "0"}, "range", "0", maxS},
        {"range without digits", {"1", "2", "2", "1", "x"}, "range", "0", maxS},
        {"negative range", {"1", "2", "2", "1", "-3"}, "range", "-3", maxS},
        {"range beyond 31 bits", {"1", "2", "2", "1", "2147483648"}, "range", "2147483648", maxS},
        {"too many variables in all",
         {"0", "4294967295", "1", "1", "1"},
         "numVars",
         "4294967296",
         maxU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BenchParams p;
        std::ostringstream err;
        EXPECT_FALSE(parseParams(c.texts.data(), p, "prog", err));
        const std::string line = err.str();
        // Calling back() on an empty string is undefined, so an empty message must end the test
        // here.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.back(), '\n');
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the blank after the name rules out a longer name.
        EXPECT_EQ(line.rfind(std::string("prog: ") + c.parameter + " ", 0), 0u) << line;
        const std::string rest =
            line.substr(line.find(c.parameter) + std::string(c.parameter).size());
        // An empty value is found in any text, so for the saturated numbers only the limit is
        // really checked.
        EXPECT_NE(rest.find(c.value), std::string::npos) << line;
        EXPECT_NE(rest.find(c.limit), std::string::npos) << line;
    }
}

TEST(ParseParams, RefusesAProblemTooLargeForMemory) {
    // 0 bytes stands for an unknown limit, under which no refusal can be expected.
    if (memoryLimit().bytes == 0)
        GTEST_SKIP() << "no memory limit could be read";
    // About 500 TB for one run; no machine this runs on has that.
    for (const Texts& texts :
         {Texts{"1", "1000000", "1000000", "1", "5"}, Texts{"3", "4294967295", "0", "1", "1"}}) {
        // The second problem has no constraints: its number of variables alone must be enough for
        // the refusal.
        SCOPED_TRACE(texts[1]);
        BenchParams p;
        std::ostringstream err;
        EXPECT_FALSE(parseParams(texts.data(), p, "prog", err));
        const std::string line = err.str();
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.rfind("prog: ", 0), 0u) << line;
        EXPECT_NE(line.find("memory"), std::string::npos) << line;
        // The message must carry the reason memoryLimit gives, so the user learns which limit was
        // met.
        EXPECT_NE(line.find(memoryLimit().reason), std::string::npos) << line;
    }
}

TEST(ParseParams, CutsTheEchoOfAnOverLongNumber) {
    const std::string digits(131071, '7');
    // At most 20 digits are echoed, followed by the full count of digits.
    const std::string cut = std::string(20, '7') + "... (131071 digits)";
    struct Case {
        const char* name;
        // Owns the characters, since Texts holds bare pointers; cases outlives every use of them.
        std::string text;
        std::string shown; // what follows "runs is "
    };
    // Even the 20 nines lie beyond 64 bits, where strtol saturates, so the echo has to come from
    // the text and not from the value read. They also mark the boundary: exactly 20 digits are
    // shown without a cut.
    const Case cases[] = {
        {"digits only", digits, cut},
        {"sign, blank and trailing text are not counted", "\t-" + digits + "\nmore", "-" + cut},
        {"20 digits stay whole", std::string(20, '9'), std::string(20, '9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texts texts{c.text.c_str(), "2", "2", "1", "2"};
        BenchParams p;
        std::ostringstream err;
        EXPECT_FALSE(parseParams(texts.data(), p, "prog", err));
        // The whole line is compared, so the leading tab and the trailing "\nmore" must not be
        // echoed; that newline would split the message in two. The minus sign stays in front of
        // the cut digits.
        EXPECT_EQ(err.str(),
                  "prog: runs is " + c.shown + ", but it must lie between 0 and 4294967295\n");
    }
}

} // namespace
