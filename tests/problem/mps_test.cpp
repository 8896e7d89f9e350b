// The LP of a generated problem in free MPS: one small problem's file word for word, and the
// files of a table of problems read back for every block prefix: the rows of exactly the
// constraints of blocks 1 to K, each with its coefficients, its bound, and t_margin in it iff
// it is strict; every problem variable a free column; t_margin in [0, 1]; obj = -t_margin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "problem/mps.h"

namespace {

TEST(Mps, SmallProblemWordForWord) {
    // -a <= 0, 2a < -2 over a and b, one block: b occurs nowhere and is declared through a
    // zero objective entry; the zero bound of c1 is MPS's default and not written.
    std::srand(1);
    const Problem p = generate(2, 2, 1, 3);
    std::ostringstream os;
    writeMps(os, p);
    EXPECT_EQ(os.str(), "* blocks 1-1 of 1, 2 constraints: satisfiable iff feasible with min "
                        "obj < 0 (max t_margin > 0)\n"
                        "NAME lrabench\n"
                        "ROWS\n"
                        " N obj\n"
                        " L c1\n"
                        " L c2\n"
                        " L t_upper\n"
                        "COLUMNS\n"
                        " a c1 -1\n"
                        " a c2 2\n"
                        " b obj 0\n"
                        " t_margin obj -1\n"
                        " t_margin c2 1\n"
                        " t_margin t_upper 1\n"
                        "RHS\n"
                        " rhs c2 -2\n"
                        " rhs t_upper 1\n"
                        "BOUNDS\n"
                        " FR bnd a\n"
                        " FR bnd b\n"
                        "ENDATA\n");
}

// What a free MPS file says, read back with no knowledge of the writer's order.
struct Lp {
    std::vector<std::string> sections;                           // in file order
    std::vector<std::string> rows;                               // L rows, in order
    std::map<std::string, char> rowTypes;                        // every row, N included
    std::map<std::string, std::map<std::string, Rational>> cols; // column -> row -> value
    std::vector<std::string> colOrder;                           // first appearance
    std::map<std::string, Rational> rhs;
    std::set<std::string> free;
};

Lp read(const std::string& text) {
    Lp lp;
    std::istringstream in(text);
    std::string line, section;
    std::set<std::string> closed; // columns whose entries have ended: MPS groups them
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*')
            continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (line[0] != ' ') {
            section = w[0];
            lp.sections.push_back(section);
            continue;
        }
        if (section == "ROWS") {
            EXPECT_EQ(w.size(), 2u) << line;
            lp.rowTypes[w[1]] = w[0][0];
            if (w[0] == "L")
                lp.rows.push_back(w[1]);
        } else if (section == "COLUMNS") {
            EXPECT_EQ(w.size(), 3u) << line;
            if (lp.colOrder.empty() || lp.colOrder.back() != w[0]) {
                EXPECT_EQ(closed.count(w[0]), 0u) << "entries of " << w[0] << " apart";
                if (!lp.colOrder.empty())
                    closed.insert(lp.colOrder.back());
                lp.colOrder.push_back(w[0]);
            }
            EXPECT_EQ(lp.rowTypes.count(w[1]), 1u) << "undeclared row in " << line;
            lp.cols[w[0]][w[1]] = Rational(w[2], 10);
        } else if (section == "RHS") {
            EXPECT_EQ(w.size(), 3u) << line;
            lp.rhs[w[1]] = Rational(w[2], 10);
        } else if (section == "BOUNDS") {
            EXPECT_EQ(w.size(), 3u) << line;
            EXPECT_EQ(w[0], "FR") << line;
            lp.free.insert(w[2]);
        }
    }
    return lp;
}

TEST(Mps, EveryBlockPrefixReadsBack) {
    struct Case {
        const char* name;
        std::uint32_t numVars, numConstraints, numBlocks;
        std::int32_t range;
    };
    const Case cases[] = {
        {"three blocks", 3, 6, 3, 5},
        {"as many blocks as constraints: an empty first block", 3, 5, 5, 10},
        {"no constraints", 4, 0, 1, 7},
        {"no variables", 0, 5, 2, 10},
        {"largest range", 6, 12, 3, std::numeric_limits<std::int32_t>::max()},
        {"range 1: every row empty", 2, 4, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::srand(1);
        const Problem p = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
        std::size_t m = 0;
        for (std::size_t k = 1; k <= c.numBlocks; ++k) {
            SCOPED_TRACE("blocks 1 to " + std::to_string(k));
            m += p.blockSizes[k - 1];
            std::ostringstream os;
            writeMps(os, p, k);
            const Lp lp = read(os.str());

            EXPECT_EQ(lp.sections, (std::vector<std::string>{"NAME", "ROWS", "COLUMNS", "RHS",
                                                             "BOUNDS", "ENDATA"}));
            ASSERT_EQ(lp.rows.size(), m + 1);
            EXPECT_EQ(lp.rowTypes.at("obj"), 'N');
            EXPECT_EQ(lp.rows.back(), "t_upper");
            std::vector<std::string> columns(p.names.begin(), p.names.begin() + c.numVars);
            columns.push_back("t_margin");
            EXPECT_EQ(lp.colOrder, columns);
            EXPECT_EQ(lp.free, std::set<std::string>(columns.begin(), columns.end() - 1));

            const auto entry = [&](const std::string& col, const std::string& row) {
                const auto& entries = lp.cols.at(col);
                const auto found = entries.find(row);
                return found == entries.end() ? Rational(0) : found->second;
            };
            const auto bound = [&](const std::string& row) {
                const auto found = lp.rhs.find(row);
                return found == lp.rhs.end() ? Rational(0) : found->second;
            };
            for (std::size_t r = 0; r < m; ++r) {
                const Constraint& want = p.constraints[r];
                const std::string& row = lp.rows[r];
                SCOPED_TRACE(row);
                EXPECT_EQ(row, 'c' + std::to_string(r + 1));
                for (std::uint32_t i = 0; i < c.numVars; ++i)
                    EXPECT_EQ(entry(p.names[i], row), want.expr.coeffs[i]) << p.names[i];
                EXPECT_EQ(entry("t_margin", row), want.strict ? 1 : 0);
                EXPECT_EQ(bound(row), want.bound);
            }
            EXPECT_EQ(entry("t_margin", "obj"), -1);
            EXPECT_EQ(entry("t_margin", "t_upper"), 1);
            EXPECT_EQ(bound("t_upper"), 1);
            for (std::uint32_t i = 0; i < c.numVars; ++i)
                EXPECT_EQ(entry(p.names[i], "obj"), 0);
        }
    }
}

} // namespace
