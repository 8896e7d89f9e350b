// The MPS reader: small models written by hand with their rows, columns and bounds worked out
// by hand, bad input with the error each must give, and files that others wrote: the LP
// exports of lrabench-export, checked against the problems they came from, and the example
// models of GLPK, each read as its authors wrote it and as glpsol writes it back in the other
// form, both readings the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "problem/mps.h"
#include "reader/decimal.h"
#include "reader/mps_reader.h"

namespace {

// Feeds MPS text to readMps and checks the model or the error that comes back. Models are turned
// into plain text by describe, which uses interval and terms, so that a table of cases can hold
// input and expected result side by side; errors are compared with their full message, in which
// the input is called t.mps. Further tests watch the size hook, check the decimal parsers on their
// own, read back what writeMps writes, and compare two readings of the GLPK examples through
// compare, with glpsol converting files in a scratch folder.
MpsModel readText(const std::string& text, MpsForm form) {
    std::istringstream in(text);
    return readMps(in, "t.mps", form);
}

// A fixed-form data line: each field starts at its column (a field is read with its blanks
// trimmed, so numbers need not be right-aligned).
std::string fixedLine(const std::vector<std::string>& fields) {
    // Start columns of the six fields, counted from 1: type, name, name, number, name, number. The
    // index in the argument list picks the column, so a skipped field is passed as an empty
    // string.
    static const std::size_t start[] = {2, 5, 15, 25, 40, 50};
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (!fields[k].empty()) {
            // Pads with blanks up to the column before the field: {"N", "o"} becomes " N  o", with
            // o in column 5. The same call would cut a line already longer than that, so each
            // field must end before the next one starts.
            line.resize(start[k] - 1, ' ');
            line += fields[k];
        }
    return line + "\n";
}

// An absent bound means no limit on that side and is printed as -inf or inf, so a free column
// reads "[-inf, inf]". The tests compare these texts instead of the optionals.
std::string interval(const std::optional<Rational>& lower, const std::optional<Rational>& upper) {
    std::ostringstream os;
    os << '[';
    if (lower)
        os << *lower;
    else
        os << "-inf";
    os << ", ";
    if (upper)
        os << *upper;
    else
        os << "inf";
    os << ']';
    return os.str();
}

// A row's entries as (column, coefficient) pairs.
std::vector<std::pair<std::uint32_t, Rational>> terms(const MpsModel& m, const MpsRow& r) {
    std::vector<std::pair<std::uint32_t, Rational>> out;
    // A term's value is obtained through its model, so a row must be passed together with the
    // model it belongs to. The order of the terms is kept, and comparisons of the result depend on
    // it.
    for (const MpsTerm& t : r.terms)
        out.emplace_back(t.column, m.value(t));
    return out;
}

// The model as text, one line per column and per row:
//   col NAME [lower, upper] int
//   row NAME [lower, upper]: coefficient column ...
std::string describe(const MpsModel& m) {
    std::ostringstream os;
    // The name and the two counts below are printed only when they are set, so the expected text
    // of a case mentions them only where they matter.
    if (!m.name.empty())
        os << "name " << m.name << '\n';
    for (const MpsColumn& c : m.columns)
        os << "col " << c.name << ' ' << interval(c.lower, c.upper) << (c.integer ? " int" : "")
           << '\n';
    for (const MpsRow& r : m.rows) {
        os << "row " << r.name << ' ' << interval(r.lower, r.upper) << ':';
        // Column numbers go through at(), so a term that points past the columns throws instead of
        // reading outside the vector.
        for (const auto& [j, a] : terms(m, r))
            os << ' ' << a << ' ' << m.columns.at(j).name;
        os << '\n';
    }
    if (m.integerColumns != 0)
        os << "integer columns " << m.integerColumns << '\n';
    if (m.negativeUpperColumns != 0)
        os << "negative UP columns " << m.negativeUpperColumns << '\n';
    return os.str();
}

TEST(MpsReader, HandWrittenModels) {
    struct Case {
        const char* name;
        MpsForm form;
        // A std::string and not a literal, because the fixed-form case is put together at run time
        // from fixedLine calls.
        std::string text;
        const char* expected;
    };
    // Some results need working out. "y lim 0" leaves no term in row lim, and column z stays
    // though only the objective uses it. With right side 10, a range of 4 on an E row gives [10,
    // 14] and -4 gives [6, 10]; L and G rows use only its size. Row e4 has no RHS, so -2 gives
    // [-2, 0]. Of the three columns with a negative UP only neg is counted, since negLo and loNeg
    // have a lower bound of their own. In the marker case b, c and e come from markers and d from
    // BV, which makes 4.
    const Case cases[] = {
        {"row types, the objective and its RHS dropped, default column bounds", MpsForm::Free,
         "* a comment\n"
         "NAME   small  one\n"
         "ROWS\n"
         " N  obj\n"
         " L  lim\n"
         " G  floor\n"
         " E  eq\n"
         " N  other\n"
         "COLUMNS\n"
         " x  obj 1  lim 2\n"
         " x  eq -1\n"
         "\n"
         " y  floor 3  other 7\n"
         " y  lim 0\n"
         " z  obj 5\n"
         "RHS\n"
         " rhs obj 9 lim 4\n"
         " rhs floor -1\n"
         "ENDATA\n",
         "name small  one\n"
         "col x [0, inf]\n"
         "col y [0, inf]\n"
         "col z [0, inf]\n"
         "row lim [-inf, 4]: 2 x\n"
         "row floor [-1, inf]: 3 y\n"
         "row eq [0, 0]: -1 x\n"},
        {"numbers exactly as written", MpsForm::Free,
         "ROWS\n N o\n G r\nCOLUMNS\n"
         " a r .03\n b r 1.5e-3\n c r -.5E+2\n d r 5.\n e r +0.1\n"
         " f r 123456789012345678901234567890.000000000000000000001\n g r 1e-30\n"
         "RHS\n r 0.333\nENDATA\n",
         "col a [0, inf]\ncol b [0, inf]\ncol c [0, inf]\ncol d [0, inf]\ncol e [0, inf]\n"
         "col f [0, inf]\ncol g [0, inf]\n"
         "row r [333/1000, inf]: 3/100 a 3/2000 b -50 c 5 d 1/10 e "
         "123456789012345678901234567890000000000000000000001/1000000000000000000000 f "
         "1/1000000000000000000000000000000 g\n"},
        {"RANGES on each row type, by the sign of R; on an N row ignored", MpsForm::Free,
         "ROWS\n N o\n L l1\n L l2\n G g1\n G g2\n E e1\n E e2\n E e3\n E e4\n"
         "COLUMNS\n x l1 1\n"
         "RHS\n l1 10 l2 10\n g1 10 g2 10\n e1 10 e2 10\n e3 10\n"
         "RANGES\n rng l1 4 l2 -4\n rng g1 4 g2 -4\n rng e1 4 e2 -4\n rng e3 0 o 5\n"
         " rng e4 -2\n"
         "ENDATA\n",
         "col x [0, inf]\n"
         "row l1 [6, 10]: 1 x\nrow l2 [6, 10]:\nrow g1 [10, 14]:\nrow g2 [10, 14]:\n"
         "row e1 [10, 14]:\nrow e2 [6, 10]:\nrow e3 [10, 10]:\nrow e4 [-2, 0]:\n"},
        {"every bound type, in order of application", MpsForm::Free,
         "ROWS\n N o\nCOLUMNS\n"
         " up o 1\n neg o 1\n negLo o 1\n loNeg o 1\n fx o 1\n fr o 1\n mi o 1\n pl o 1\n"
         " bv o 1\n li o 1\n ui o 1\n inf o 1\n"
         "BOUNDS\n"
         " UP b up 4\n"
         " UP b neg -2\n"                   // the lower bound 0 dropped
         " UP b negLo -2\n LO b negLo -5\n" // a later LO sets it again
         " LO b loNeg -5\n UP b loNeg -2\n" // a given LO stays
         " FX b fx 3.5\n"
         " FR b fr\n"
         " UP b mi 6\n MI b mi\n"
         " LO b pl 2\n PL b pl\n"
         " BV b bv\n"
         " LI b li -3\n"
         " UI b ui 9\n"
         " LO b inf -Inf\n UP b inf +infinity\n"
         "ENDATA\n",
         "col up [0, 4]\ncol neg [-inf, -2]\ncol negLo [-5, -2]\ncol loNeg [-5, -2]\n"
         "col fx [7/2, 7/2]\ncol fr [-inf, inf]\ncol mi [-inf, 6]\ncol pl [2, inf]\n"
         "col bv [0, 1] int\ncol li [-3, inf] int\ncol ui [0, 9] int\ncol inf [-inf, inf]\n"
         "integer columns 3\nnegative UP columns 1\n"},
        {"integer markers: the columns between them are counted, read as reals", MpsForm::Free,
         "ROWS\n N o\n L r\nCOLUMNS\n a r 1\n M1 'MARKER' 'INTORG'\n b r 1\n c r 1\n"
         " M2 'MARKER' 'INTEND'\n d r 1\n M3 'MARKER' 'INTORG'\n e r 1\n"
         " M4 'MARKER' 'INTEND'\nBOUNDS\n BV s d\nENDATA\n",
         "col a [0, inf]\ncol b [0, inf] int\ncol c [0, inf] int\ncol d [0, 1] int\n"
         "col e [0, inf] int\nrow r [-inf, 0]: 1 a 1 b 1 c 1 d 1 e\n"
         "integer columns 4\n"},
        {"free form: the set names optional", MpsForm::Free,
         "ROWS\n N o\n G r\n L s\nCOLUMNS\n x r 2 s 1\n"
         "BOUNDS\n UP x 4\n MI set x\nRANGES\n s 2\nRHS\n r 1 s 5\n"
         "OBJSENSE MAX\nENDATA\n",
         "col x [-inf, 4]\nrow r [1, inf]: 2 x\nrow s [3, 5]: 1 x\n"},
        {"fixed form: names with blanks, blank fields continue the line before", MpsForm::Fixed,
         "*23456789012345678901234567890123456789012345678901234567890\n"
         "NAME          PLAN  A\nROWS\n" +
             fixedLine({"N", "VALUE"}) + fixedLine({"E", "MY ROW"}) + fixedLine({"L", "LIM"}) +
             "COLUMNS\n" + fixedLine({"", "BIN 1", "VALUE", ".03000", "MY ROW", "1.00000"}) +
             fixedLine({"", "", "LIM", ".15000"}) +
             fixedLine({"", "MARK0001", "'MARKER'", "", "'INTORG'"}) +
             fixedLine({"", "BIN2", "LIM", "1"}) +
             fixedLine({"", "MARK0002", "'MARKER'", "", "'INTEND'"}) + "RHS\n" +
             fixedLine({"", "RHS1", "MY ROW", "2000.00000"}) + fixedLine({"", "", "LIM", "60.0"}) +
             "RANGES\n" + fixedLine({"", "RNG1", "LIM", "50.0"}) + "BOUNDS\n" +
             fixedLine({"UP", "BND1", "BIN 1", "200.000"}) +
             fixedLine({"FR", "", "BIN2", "99999"}) + "ENDATA\n",
         "name PLAN  A\n"
         "col BIN 1 [0, 200]\ncol BIN2 [-inf, inf] int\n"
         "row MY ROW [2000, 2000]: 1 BIN 1\nrow LIM [10, 60]: 3/20 BIN 1 1 BIN2\n"
         "integer columns 1\n"},
        {"only the objective row, no columns", MpsForm::Free,
         "NAME empty\nROWS\n N obj\nCOLUMNS\nENDATA\n", "name empty\n"},
        {"nothing after ENDATA is read", MpsForm::Free,
         "ROWS\n N o\n L r\nCOLUMNS\n x r 1\nENDATA\n\x01\x02 garbage",
         "col x [0, inf]\n"
         "row r [-inf, 0]: 1 x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ReadError is caught inside the loop, so a case that is refused is reported under its
        // name and the remaining cases still run.
        try {
            // The form is given explicitly first; the second reading has to find it by itself and
            // produce the same text.
            EXPECT_EQ(describe(readText(c.text, c.form)), c.expected);
            // Detect reads each of these as the form it is written in.
            EXPECT_EQ(describe(readText(c.text, MpsForm::Detect)), c.expected);
        } catch (const ReadError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(MpsReader, TabsAndLineEndsOfFreeForm) {
    // Mixes CRLF line ends, tabs between fields and a last line without a line end. The OBJSENSE
    // section with its MAX line must leave no trace in the model, and the carriage returns must
    // not end up in names such as r or x.
    const MpsModel m = readText("NAME\r\nROWS\r\n N o\r\n\tG r\r\nCOLUMNS\r\n x\tr\t2\r\n"
                                "OBJSENSE\r\n    MAX\r\nBOUNDS\r\n UP x 3\r\nENDATA",
                                MpsForm::Free);
    EXPECT_EQ(describe(m), "col x [0, 3]\nrow r [0, inf]: 2 x\n");
}

TEST(MpsReader, BadInput) {
    struct Case {
        const char* name;
        MpsForm form;
        // Holds bytes that a C string cannot: the cases with a NUL pass an explicit length, 9 and
        // 12 bytes, since a construction from the bare literal would stop at the NUL.
        std::string text;
        const char* expected;
    };
    const std::string rows = "ROWS\n N o\n L r\nCOLUMNS\n x r 1\n";
    const Case cases[] = {
        {"empty input", MpsForm::Free, "", "t.mps:1:1: empty input: no MPS section"},
        {"only comments", MpsForm::Detect, "* one\n\n* two\n",
         "t.mps:3:1: empty input: no MPS section"},
        {"binary garbage", MpsForm::Detect,
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0",
                     9),
         "t.mps:1:1: byte 0x7f is not text"},
        {"a NUL byte in a name", MpsForm::Free, std::string("ROWS\n N o\0x\n", 12),
         "t.mps:2:5: byte 0x00 is not text"},
        {"no ENDATA, last line ended", MpsForm::Free, rows,
         "t.mps:6:1: the input ends without ENDATA"},
        {"no ENDATA, last line not ended", MpsForm::Free, "ROWS\n N o",
         "t.mps:2:5: the input ends without ENDATA"},
        {"unknown section", MpsForm::Free, "ROWS\nCOLUMN\n", "t.mps:2:1: unknown section 'COLUMN'"},
        {"unsupported section", MpsForm::Free, rows + "QUADOBJ\n",
         "t.mps:6:1: section QUADOBJ is not supported: only linear constraints are read"},
        {"data before any section", MpsForm::Free, " N o\n",
         "t.mps:1:1: a data line before any section"},
        {"COLUMNS before ROWS", MpsForm::Free, "COLUMNS\n", "t.mps:1:1: COLUMNS before ROWS"},
        {"BOUNDS before COLUMNS", MpsForm::Free, "ROWS\nBOUNDS\n",
         "t.mps:2:1: BOUNDS before COLUMNS"},
        {"a second ROWS section", MpsForm::Free, "ROWS\nROWS\n",
         "t.mps:2:1: a second ROWS section"},
        {"text after a section name", MpsForm::Free, "ROWS now\n",
         "t.mps:1:6: unexpected text after ROWS"},
        {"unknown row type", MpsForm::Free, "ROWS\n X r\n",
         "t.mps:2:2: unknown row type 'X' (N, E, L or G)"},
        {"row without a name", MpsForm::Free, "ROWS\n E\n", "t.mps:2:3: missing row name"},
        {"row defined twice", MpsForm::Free, "ROWS\n E r\n N r\n",
         "t.mps:3:4: row 'r' is defined twice"},
        {"extra field in ROWS", MpsForm::Free, "ROWS\n E r s\n",
         "t.mps:2:6: an extra field: a ROWS line is a type and a name"},
        {"undefined row in COLUMNS", MpsForm::Free, rows + " y q 1\n",
         "t.mps:6:4: row 'q' is not in ROWS"},
        {"bad number", MpsForm::Free, rows + " y r 1.2.3\n", "t.mps:6:6: bad number '1.2.3'"},
        {"a fraction is no MPS number", MpsForm::Free, rows + " y r 1/3\n",
         "t.mps:6:6: bad number '1/3'"},
        {"exponent beyond the limit", MpsForm::Free, rows + " y r 1e1001\n",
         "t.mps:6:6: the exponent of '1e1001' is beyond +-1000"},
        {"missing value", MpsForm::Free, rows + " y r\n", "t.mps:6:5: missing value"},
        {"second pair without its value", MpsForm::Free, rows + " y r 1 o\n",
         "t.mps:6:9: missing value"},
        {"an entry twice", MpsForm::Free, rows + " x r 2\n",
         "t.mps:6:4: row 'r' given twice in column 'x'"},
        {"entries of a column split", MpsForm::Free, rows + " y r 1\n x o 1\n",
         "t.mps:7:2: column 'x' again after other columns: its entries must be together"},
        {"INTEND without INTORG", MpsForm::Free, rows + " M 'MARKER' 'INTEND'\n",
         "t.mps:6:13: 'INTEND' without 'INTORG'"},
        {"unknown marker", MpsForm::Free, rows + " M 'MARKER' 'SOS'\n",
         "t.mps:6:13: unknown marker keyword 'SOS' ('INTORG' or 'INTEND')"},
        {"undefined row in RHS", MpsForm::Free, rows + "RHS\n rhs q 1\n",
         "t.mps:7:6: row 'q' is not in ROWS"},
        {"a second RHS set", MpsForm::Free, rows + "RHS\n a r 1\n b o 1\n",
         "t.mps:8:2: a second RHS set 'b' (only one is read; the first is 'a')"},
        {"an RHS twice", MpsForm::Free, rows + "RHS\n a r 1\n a r 2\n",
         "t.mps:8:4: a second RHS for row 'r'"},
        {"a range twice", MpsForm::Free, rows + "RANGES\n r 1 r 2\n",
         "t.mps:7:6: a second range for row 'r'"},
        {"unknown bound type", MpsForm::Free, rows + "BOUNDS\n XX b x 1\n",
         "t.mps:7:2: unknown bound type 'XX' (UP, LO, FX, FR, MI, PL, BV, LI or UI)"},
        {"undefined column in BOUNDS", MpsForm::Free, rows + "BOUNDS\n UP b y 1\n",
         "t.mps:7:7: column 'y' is not in COLUMNS"},
        {"bound without its value", MpsForm::Free, rows + "BOUNDS\n UP x\n",
         "t.mps:7:6: missing value of the UP bound"},
        {"infinite fixed bound", MpsForm::Free, rows + "BOUNDS\n FX b x inf\n",
         "t.mps:7:9: an infinite FX bound: only LO -inf and UP +inf are infinite bounds; FR "
         "makes a column free, MI drops its lower bound, PL its upper bound"},
        {"upper bound of -inf", MpsForm::Free, rows + "BOUNDS\n UP b x -inf\n",
         "t.mps:7:9: a UP bound of '-inf' leaves the column no value: only LO -inf and UP +inf "
         "are infinite bounds; FR makes a column free, MI drops its lower bound, PL its upper "
         "bound"},
        {"lower bound of +inf", MpsForm::Free, rows + "BOUNDS\n LO b x Infinity\n",
         "t.mps:7:9: a LO bound of 'Infinity' leaves the column no value: only LO -inf and UP "
         "+inf are infinite bounds; FR makes a column free, MI drops its lower bound, PL its "
         "upper bound"},
        // Each side of a column is set once; a negative UP, which drops the default lower
        // bound 0, does not set it.
        {"UP twice", MpsForm::Free, rows + "BOUNDS\n UP b x 5\n UP b x -5\n",
         "t.mps:8:7: a second upper bound for column 'x': UP here, UP on line 7"},
        {"PL after UP", MpsForm::Free, rows + "BOUNDS\n UP b x 5\n LO b x 1\n PL b x\n",
         "t.mps:9:7: a second upper bound for column 'x': PL here, UP on line 7"},
        {"LO after FX", MpsForm::Free, rows + "BOUNDS\n FX b x 5\n LO b x 1\n",
         "t.mps:8:7: a second lower bound for column 'x': LO here, FX on line 7"},
        {"MI after FR", MpsForm::Free, rows + "BOUNDS\n FR b x\n MI b x\n",
         "t.mps:8:7: a second lower bound for column 'x': MI here, FR on line 7"},
        {"UI after BV", MpsForm::Free, rows + "BOUNDS\n BV b x\n UI b x 3\n",
         "t.mps:8:7: a second upper bound for column 'x': UI here, BV on line 7"},
        {"LO twice after a negative UP", MpsForm::Free,
         rows + "BOUNDS\n UP b x -1\n LI b x -4\n LO b x -3\n",
         "t.mps:9:7: a second lower bound for column 'x': LO here, LI on line 8"},
        // A model has ROWS with its objective row, and COLUMNS.
        {"only ENDATA", MpsForm::Detect, "ENDATA\n",
         "t.mps:1:1: ENDATA before ROWS: an MPS model needs a ROWS section, with its objective "
         "(N) row, and a COLUMNS section"},
        {"no objective row", MpsForm::Free, "NAME\nROWS\n L r\nCOLUMNS\n x r 1\nENDATA\n",
         "t.mps:2:1: ROWS holds no N row: an MPS model has its objective row, even when unused"},
        {"no objective row and no COLUMNS", MpsForm::Free, "ROWS\nENDATA\n",
         "t.mps:1:1: ROWS holds no N row: an MPS model has its objective row, even when unused"},
        {"no COLUMNS", MpsForm::Free, "ROWS\n N o\nRHS\n", "t.mps:3:1: RHS before COLUMNS"},
        {"ENDATA before COLUMNS", MpsForm::Free, "ROWS\n N o\nENDATA\n",
         "t.mps:3:1: ENDATA before COLUMNS: an MPS model needs a COLUMNS section, if only its "
         "header"},
        {"a second BOUNDS set", MpsForm::Free, rows + "BOUNDS\n UP a x 1\n LO b x 0\n",
         "t.mps:8:5: a second BOUNDS set 'b' (only one is read; the first is 'a')"},
        {"text between the fields of fixed form", MpsForm::Fixed,
         "ROWS\n N  obj\n L  a_long_name\n",
         "t.mps:3:13: text outside the fields of fixed-form MPS (columns 2-3, 5-12, 15-22, "
         "25-36, 40-47, 50-61)"},
        {"a tab in fixed form", MpsForm::Fixed, "ROWS\n N\tobj\n",
         "t.mps:2:3: a tab in fixed-form MPS, whose fields go by column"},
        {"fixed form: a blank column name with no column before", MpsForm::Fixed,
         "ROWS\n" + fixedLine({"N", "o"}) + fixedLine({"L", "r"}) + "COLUMNS\n" +
             fixedLine({"", "", "r", "1"}),
         "t.mps:5:5: missing column name"},
        // Detect: free's reading stops at line 6, fixed's (the long name) at line 3.
        {"Detect: free got further", MpsForm::Detect,
         "ROWS\n N obj\n L a_long_name\nCOLUMNS\n x a_long_name 1\n y q 1\n",
         "t.mps:6:4: row 'q' is not in ROWS (read as free MPS)"},
        // Free's reading stops at the row name with a blank, line 3; fixed's at line 6.
        {"Detect: fixed got further", MpsForm::Detect,
         "ROWS\n" + fixedLine({"N", "obj"}) + fixedLine({"L", "MY ROW"}) + "COLUMNS\n" +
             fixedLine({"", "x", "MY ROW", "1"}) + fixedLine({"", "y", "OTHER", "1"}),
         "t.mps:6:15: row 'OTHER' is not in ROWS (read as fixed MPS)"},
        // Both stop at line 6: free reads the blank column name as column 'r1' of row '2.0',
        // fixed as the column before, read in place; fixed's is the error.
        {"Detect: a tie goes to fixed when it read the fields in place", MpsForm::Detect,
         "ROWS\n" + fixedLine({"N", "obj"}) + fixedLine({"L", "r1"}) + "COLUMNS\n" +
             fixedLine({"", "x", "r1", "1.0"}) + fixedLine({"", "", "r1", "2.0"}),
         "t.mps:6:15: row 'r1' given twice in column 'x' (read as fixed MPS)"},
        // Both stop at line 2; fixed finds text outside its fields, free the real fault.
        {"Detect: a tie goes to free when fixed is out of its fields", MpsForm::Detect,
         "ROWS\n X obj\n", "t.mps:2:2: unknown row type 'X' (N, E, L or G) (read as free MPS)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The model is dropped, since only the exception counts; coming back normally is the
            // failure reported on the next line.
            readText(c.text, c.form);
            ADD_FAILURE() << "read without an error";
        } catch (const ReadError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
            // The error also carries its parts as fields. Joined in the same way they must give
            // the same text, so the message and the fields cannot drift apart. The expected form
            // suffix of Detect, such as "(read as free MPS)", is therefore part of the message
            // field too.
            EXPECT_EQ(e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) +
                          ": " + e.message,
                      c.expected);
        }
    }
}

// The size hook: the final sizes at the end of COLUMNS, calls while it grows that stay few
// and never shrink, and a hook that throws ends the reading before the rest is read.
TEST(MpsReader, SizesWhileColumnsAreRead) {
    // Row a is shared by x and y; b and c have one entry each; the N row's are not counted.
    const std::string small = "ROWS\n N o\n L a\n L b\n L c\nCOLUMNS\n x a 1 b 2\n"
                              " y a 1.5 o 3\n z c 0.25\nRHS\n a 1\nENDATA\n";
    std::vector<MpsSizes> calls;
    // Appends to calls by reference, so calls has to be cleared before each reading whose calls
    // are counted.
    const auto record = [&](const MpsSizes& s) { calls.push_back(s); };
    for (MpsForm form : {MpsForm::Free, MpsForm::Fixed, MpsForm::Detect}) {
        SCOPED_TRACE(static_cast<int>(form));
        calls.clear();
        // Fixed form gets a text of its own, because the fields of small do not start at the fixed
        // columns. Free and Detect share small.
        std::istringstream in(form == MpsForm::Fixed
                                  ? "ROWS\n" + fixedLine({"N", "o"}) + fixedLine({"L", "a"}) +
                                        "COLUMNS\n" + fixedLine({"", "x", "a", "1"}) +
                                        fixedLine({"", "y", "a", "2"}) + "ENDATA\n"
                                  : small);
        readMps(in, "t.mps", form, record);
        // An input this small gives exactly one call, the final one, and Detect must not add calls
        // of its own. The assertion also guards the access to calls[0].
        ASSERT_EQ(calls.size(), 1u);
        const MpsSizes& s = calls[0];
        if (form == MpsForm::Fixed)
            EXPECT_EQ(
                std::vector<std::uint64_t>({s.line, s.rows, s.columns, s.sharedRows, s.entries}),
                std::vector<std::uint64_t>({7, 1, 2, 1, 2}));
        else
            EXPECT_EQ(
                std::vector<std::uint64_t>({s.line, s.rows, s.columns, s.sharedRows, s.entries}),
                std::vector<std::uint64_t>({10, 3, 3, 1, 4}));
    }

    // 5000 columns, each in row a and in one row of its own.
    std::string wide = "ROWS\n N o\n L a\n";
    // The rows have to be declared in ROWS before the columns that use them, so the text is built
    // with two loops over the same numbers.
    for (int j = 0; j < 5000; ++j)
        wide += " L r" + std::to_string(j) + "\n";
    wide += "COLUMNS\n";
    // Two entries per column give 10000 in total, and row a is the only one that more than one
    // column uses.
    for (int j = 0; j < 5000; ++j)
        wide += " x" + std::to_string(j) + " a 1 r" + std::to_string(j) + " 1\n";
    calls.clear();
    // The bound on an undeclared column makes the reading fail after COLUMNS has ended. The final
    // sizes must have been reported by then, which the checks on calls.back() rely on.
    std::istringstream in(wide + "BOUNDS\n UP b nowhere 1\nENDATA\n");
    EXPECT_THROW(readMps(in, "t.mps", MpsForm::Free, record), ReadError);
    // At least one call while the columns come in, besides the final one; without it a hook could
    // not stop a large input early.
    ASSERT_GE(calls.size(), 2u);
    // Calls may not come per column: 60 is far below the 5000 columns, so a hook that does some
    // work stays cheap.
    EXPECT_LE(calls.size(), 60u);
    // Starts at the second call, as each is compared with the one before it. Equal sizes are
    // allowed, smaller ones are not.
    for (std::size_t k = 1; k < calls.size(); ++k) {
        EXPECT_GE(calls[k].columns, calls[k - 1].columns);
        EXPECT_GE(calls[k].entries, calls[k - 1].entries);
    }
    EXPECT_EQ(calls.back().columns, 5000u);
    EXPECT_EQ(calls.back().sharedRows, 1u);
    EXPECT_EQ(calls.back().entries, 10000u);

    // Refused at 1000 columns: the fault after COLUMNS is never reached.
    struct TooLarge {
        // The size at which the hook gave up, carried out of the reading by a type that is no
        // ReadError, so the catch below can only receive what the hook itself threw.
        std::uint32_t columns;
    };
    // A new stream over the same text, as the first one has been read from already.
    std::istringstream again(wide + "BOUNDS\n UP b nowhere 1\nENDATA\n");
    try {
        // Uses Detect, so the hook's exception must also get through the choice between the two
        // forms and not be taken for a failed attempt at one of them.
        readMps(again, "t.mps", MpsForm::Detect, [](const MpsSizes& s) {
            if (s.columns >= 1000)
                throw TooLarge{s.columns};
        });
        ADD_FAILURE() << "read to the end";
    } catch (const TooLarge& e) {
        // The throw comes at the first call that reports 1000 columns or more, so a value below
        // 1200 also limits how far apart the calls may be at that size.
        EXPECT_LT(e.columns, 1200u);
    }
}

TEST(Decimal, ExactValuesAndRefusals) {
    struct Case {
        const char* text;
        DecimalStatus status;
        const char* value; // as GMP reads a fraction, when Ok
    };
    // A null value with Ok means that only the status is checked here; 1e1000 is compared with a
    // computed power further down. The limit on the exponent is inclusive at 1000, and an exponent
    // with too many digits for a machine integer is still reported as too large. Being malformed
    // comes first: 1e1001x is no number, although its exponent is beyond the limit too.
    // Surrounding blanks are not accepted, so the caller has to trim.
    const Case cases[] = {
        {"0", DecimalStatus::Ok, "0"},
        {"-0.000", DecimalStatus::Ok, "0"},
        {"0.1", DecimalStatus::Ok, "1/10"},
        {"1.5e-3", DecimalStatus::Ok, "3/2000"},
        {"-2.50E+2", DecimalStatus::Ok, "-250"},
        {"+.5", DecimalStatus::Ok, "1/2"},
        {"5.", DecimalStatus::Ok, "5"},
        {"007", DecimalStatus::Ok, "7"},
        {"12e0", DecimalStatus::Ok, "12"},
        {"0.0625e1", DecimalStatus::Ok, "5/8"},
        {"1e1000", DecimalStatus::Ok, nullptr},
        {"", DecimalStatus::NotANumber, nullptr},
        {".", DecimalStatus::NotANumber, nullptr},
        {"-", DecimalStatus::NotANumber, nullptr},
        {"e5", DecimalStatus::NotANumber, nullptr},
        {"1e", DecimalStatus::NotANumber, nullptr},
        {"1e+", DecimalStatus::NotANumber, nullptr},
        {"1.2.3", DecimalStatus::NotANumber, nullptr},
        {"1d3", DecimalStatus::NotANumber, nullptr},
        {"--1", DecimalStatus::NotANumber, nullptr},
        {"1 ", DecimalStatus::NotANumber, nullptr},
        {"inf", DecimalStatus::NotANumber, nullptr},
        {"0x10", DecimalStatus::NotANumber, nullptr},
        {"1e1001", DecimalStatus::ExponentTooLarge, nullptr},
        {"1e-99999999999999999999999", DecimalStatus::ExponentTooLarge, nullptr},
        {"1e1001x", DecimalStatus::NotANumber, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a value that no case in the table yields, so an untouched result can be told
        // from a written one.
        Rational v(-7);
        EXPECT_EQ(parseDecimal(c.text, v), c.status);
        if (c.status != DecimalStatus::Ok) {
            EXPECT_EQ(v, -7) << "value changed on a refusal";
        } else if (c.value != nullptr) {
            // GMP compares fractions by numerator and denominator and does not reduce one built
            // from text, so the table must give its values in lowest terms: 3/2000 for 1.5e-3, not
            // 15/10000.
            EXPECT_EQ(v, Rational(c.value));
        }
    }

    // The short decimals read without GMP give parseDecimal's value in lowest terms; the rest
    // (an exponent, 19 digits, 10 after the point, no number) are left to parseDecimal.
    const char* const shortOnes[] = {"0",           "-0.000",
                                     "0.1",         "-2.50",
                                     "+.5",         "5.",
                                     "007",         "-999999999999999999",
                                     "0.000000001", "123456789.123456789",
                                     "-0.000000125"};
    // The first three sit just past the limits of the short form or use an exponent. Ten places
    // would need a denominator of 10^10, which does not fit 32 bits, while the 10^9 of nine places
    // does. The last ones are no numbers at all, so a refusal here says nothing about whether the
    // text is valid.
    const char* const leftToGmp[] = {
        "1e3", "1234567890123456789", "0.0000000001", "", ".", "-", "1.2.3", "1/2"};
    std::vector<std::pair<const char*, bool>> shortCases;
    for (const char* t : shortOnes)
        shortCases.emplace_back(t, true);
    for (const char* t : leftToGmp)
        shortCases.emplace_back(t, false);
    for (const auto& [text, isShort] : shortCases) {
        SCOPED_TRACE(text);
        // Start values that must survive a refusal, so that a caller can go on to parseDecimal
        // without resetting anything.
        std::int64_t num = 7;
        std::uint32_t den = 3;
        ASSERT_EQ(parseShortDecimal(text, num, den), isShort);
        if (!isShort) {
            EXPECT_EQ(std::make_pair(num, den), std::make_pair(std::int64_t(7), 3u));
            // A refused text has nothing more to compare, and several of them would not pass
            // parseDecimal either.
            continue;
        }
        Rational exact;
        ASSERT_EQ(parseDecimal(text, exact), DecimalStatus::Ok);
        // Numerator and denominator are compared separately, which also proves that the short
        // result is reduced: -2.50 has to give -5 and 2, not -250 and 100. The way through text
        // avoids depending on which integer type std::int64_t is, since mpz_class has no
        // constructor for long long.
        EXPECT_EQ(exact.get_num(), mpz_class(std::to_string(num)));
        EXPECT_EQ(exact.get_den(), den);
    }

    // Long forms against the value built by hand: 10^1000, and 3000 digits after the point.
    Rational v;
    ASSERT_EQ(parseDecimal("1e1000", v), DecimalStatus::Ok);
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, 1000);
    EXPECT_EQ(v, Rational(p));
    const std::string digits(3000, '7');
    ASSERT_EQ(parseDecimal("-0." + digits, v), DecimalStatus::Ok);
    mpz_ui_pow_ui(p.get_mpz_t(), 10, 3000);
    // No reduction is needed before comparing: the numerator ends in 7, so it shares neither of
    // the factors 2 and 5 of the power of ten.
    EXPECT_EQ(v, -Rational(mpz_class(digits, 10), p));
}

// lrabench-export's LP of every block prefix: row c<k> is expr <= bound, with t_margin in it
// iff the constraint is strict; t_upper bounds t_margin by 1; every problem variable is a
// free column and t_margin lies in [0, inf) by the default.
TEST(MpsReader, ExportsOfGeneratedProblems) {
    struct Case {
        std::uint32_t numVars, numConstraints, numBlocks;
        std::int32_t range;
    };
    // Includes the corners: no constraints at all, no variables, so that t_margin is column 0, and
    // the largest range the type holds. A case needs at least as many blocks generated as it
    // names, since the loop below reads one block size for each.
    const Case cases[] = {{3, 6, 3, 5},
                          {3, 5, 5, 10},
                          {4, 0, 1, 7},
                          {0, 5, 2, 10},
                          {6, 12, 3, std::numeric_limits<std::int32_t>::max()},
                          {2, 4, 2, 1},
                          {30, 60, 5, 100}};
    for (const Case& c : cases) {
        // Restarts the sequence of std::rand for each case, so the cases do not depend on how much
        // the earlier ones drew.
        std::srand(1);
        const Problem p = generate(c.numVars, c.numConstraints, c.numBlocks, c.range);
        // Number of constraints in blocks 1 to k, kept as a running sum over the prefixes. Block
        // sizes 2, 0 and 1 would give 2, 2 and 3.
        std::size_t m = 0;
        for (std::size_t k = 1; k <= c.numBlocks; ++k) {
            SCOPED_TRACE(std::to_string(c.numVars) + " variables, blocks 1 to " +
                         std::to_string(k));
            m += p.blockSizes[k - 1];
            std::ostringstream os;
            writeMps(os, p, k);
            // The export must also be recognised as free form without being told.
            for (MpsForm form : {MpsForm::Free, MpsForm::Detect}) {
                const MpsModel model = readText(os.str(), form);
                EXPECT_EQ(model.name, "lrabench");
                // The problem variables come first and in their own order, followed by t_margin.
                // This is an assertion because the loop and the lookups by t below index the
                // columns.
                ASSERT_EQ(model.columns.size(), c.numVars + 1);
                for (std::uint32_t i = 0; i < c.numVars; ++i) {
                    EXPECT_EQ(model.columns[i].name, p.names[i]);
                    EXPECT_FALSE(model.columns[i].lower || model.columns[i].upper);
                }
                // The index of t_margin, one past the last problem variable.
                const std::uint32_t t = c.numVars;
                EXPECT_EQ(model.columns[t].name, "t_margin");
                EXPECT_EQ(interval(model.columns[t].lower, model.columns[t].upper), "[0, inf]");

                // One row per constraint of the prefix plus t_upper, which comes last and so has
                // index m.
                ASSERT_EQ(model.rows.size(), m + 1);
                for (std::size_t r = 0; r < m; ++r) {
                    const Constraint& con = p.constraints[r];
                    const MpsRow& row = model.rows[r];
                    EXPECT_EQ(row.name, std::string("c").append(std::to_string(r + 1)));
                    EXPECT_EQ(interval(row.lower, row.upper), interval({}, con.bound));
                    // The expected terms in column order: the nonzero coefficients, then t_margin
                    // with coefficient 1 when the constraint is strict. Zeros are left out because
                    // an entry for them does not appear in the row that is read back.
                    std::vector<std::pair<std::uint32_t, Rational>> want;
                    for (std::uint32_t i = 0; i < c.numVars; ++i)
                        if (sgn(con.expr.coeffs[i]) != 0)
                            want.emplace_back(i, con.expr.coeffs[i]);
                    if (con.strict)
                        want.emplace_back(t, Rational(1));
                    EXPECT_EQ(terms(model, row), want) << row.name;
                }
                EXPECT_EQ(model.rows[m].name, "t_upper");
                EXPECT_EQ(interval(model.rows[m].lower, model.rows[m].upper), "[-inf, 1]");
                EXPECT_EQ(terms(model, model.rows[m]),
                          (std::vector<std::pair<std::uint32_t, Rational>>{{t, Rational(1)}}));
            }
        }
    }
}

// GLPK's example models, through glpsol: each .mps file is read as written (fixed form) and
// as glpsol writes it back in free form; each .mod model as glpsol writes it in free form and
// in fixed form. The two readings of a model must agree row by row and column by column: the
// fixed reader against the free one, and both against glpsol's own reading of the file.
const char* const glpkExamples = "/usr/share/doc/glpk-utils/examples";

// A temporary folder that exists as long as the object does. It is handed on by reference: a copy
// would have a destructor of its own and remove the folder while the original still uses it.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lrabench-mps-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer it is given, which is why the pattern is
        // a modifiable string and not a temporary path.
        dir = mkdtemp(pattern.data());
    }
    // Runs on each way out of the test, including the early return of a failed ASSERT, and takes
    // along whatever the models wrote there.
    ~Scratch() { std::filesystem::remove_all(dir); }
};

// The full path serves as the name in error messages, so a ReadError tells which of the many
// example files it is about.
MpsModel readFile(const std::filesystem::path& path, MpsForm form) {
    std::ifstream in(path);
    return readMps(in, path.string(), form);
}

// Equal numbers; or, where glpsol's fixed form has room for fewer digits than its free
// form, numbers equal to about ten digits.
bool close(const Rational& a, const Rational& b, bool exact) {
    if (exact || a == b)
        return a == b;
    const double x = a.get_d(), y = b.get_d();
    // The tolerance is relative for numbers above 1 and absolute below: 2000000 may differ by
    // 0.002, while 1/3 against 0.333333333 differs by about 3.3e-10 and passes under 1e-9.
    return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
}

// Two absent bounds are equal, and an absent one differs from any present one, however large. The
// test of a comes before the dereferences, which then happen only when both have a value.
bool sameBound(const std::optional<Rational>& a, const std::optional<Rational>& b, bool exact) {
    return a.has_value() == b.has_value() && (!a || close(*a, *b, exact));
}

// The differences between two readings of one model (names only when sameNames).
std::string compare(const MpsModel& a, const MpsModel& b, bool sameNames, bool exact) {
    std::ostringstream os;
    // Returns at once, since the loops below use one index for both models. An empty result means
    // that the two agree.
    if (a.columns.size() != b.columns.size() || a.rows.size() != b.rows.size())
        return "sizes differ";
    for (std::size_t j = 0; j < a.columns.size(); ++j) {
        const MpsColumn &x = a.columns[j], &y = b.columns[j];
        // The integer flag and the presence of bounds must match even when names are not compared
        // and numbers only approximately.
        if ((sameNames && x.name != y.name) || x.integer != y.integer ||
            !sameBound(x.lower, y.lower, exact) || !sameBound(x.upper, y.upper, exact))
            os << "column " << j << ": " << x.name << ' ' << interval(x.lower, x.upper) << " / "
               << y.name << ' ' << interval(y.lower, y.upper) << '\n';
    }
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const MpsRow &x = a.rows[r], &y = b.rows[r];
        const auto xTerms = terms(a, x), yTerms = terms(b, y);
        // The numbers of terms are compared here, last, so that the loop over the terms starts
        // only when both rows have the same length.
        bool same = (!sameNames || x.name == y.name) && sameBound(x.lower, y.lower, exact) &&
                    sameBound(x.upper, y.upper, exact) && xTerms.size() == yTerms.size();
        // Stops at the first difference. Terms are matched by position, so the same entries in
        // another order count as a different row.
        for (std::size_t k = 0; same && k < xTerms.size(); ++k)
            same = xTerms[k].first == yTerms[k].first &&
                   close(xTerms[k].second, yTerms[k].second, exact);
        if (!same)
            os << "row " << r << ": " << x.name << ' ' << interval(x.lower, x.upper) << " / "
               << y.name << ' ' << interval(y.lower, y.upper) << '\n';
    }
    if (a.integerColumns != b.integerColumns)
        os << "integer columns " << a.integerColumns << " / " << b.integerColumns << '\n';
    return os.str();
}

// glpsol runs in the scratch folder, where the models that write files of their own (graph.mod
// draws graph.eps) leave them.
bool glpsol(const Scratch& scratch, const std::string& arguments) {
    // With --check glpsol reads the model and writes the requested files without solving it. The
    // && makes a failed change of folder count as a failure too, and the output is discarded, so a
    // caller learns only whether it worked. Paths in the arguments must be absolute, because the
    // command runs in another folder.
    return std::system(("cd " + scratch.dir.string() + " && glpsol --check " + arguments +
                        " >/dev/null 2>&1")
                           .c_str()) == 0;
}

TEST(MpsReader, GlpkExampleFiles) {
    // Without the example folder or a glpsol that can be run there is nothing to compare with, so
    // the test is skipped, not failed.
    if (!std::filesystem::is_directory(glpkExamples) || std::system("glpsol -v >/dev/null") != 0)
        GTEST_SKIP() << "glpk-utils is not installed";
    Scratch scratch;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(glpkExamples)) {
        const std::filesystem::path& path = entry.path();
        const std::string stem = path.stem().string();
        // Left out for the time glpsol takes to generate them (a second and more each, 14 s
        // for the million rows of huge.mod), which adds nothing the smaller models do not
        // show; the validation script glpk_examples.py decides them all.
        static const std::set<std::string> slow = {"huge", "tas", "numbrix", "tiling"};
        // The folder also holds files that are no models; only the two extensions are taken, less
        // the slow ones.
        if ((path.extension() != ".mps" && path.extension() != ".mod") || slow.count(stem))
            continue;
        SCOPED_TRACE(path.string());
        // Both outputs are named after the model, which keeps the results of different models
        // apart in the one scratch folder.
        const std::filesystem::path free = scratch.dir / (stem + ".free.mps");
        const std::filesystem::path fixed = scratch.dir / (stem + ".fixed.mps");
        try {
            if (path.extension() == ".mps") {
                // A failed conversion ends the whole test here, since the file to be read next
                // would not be there.
                ASSERT_TRUE(
                    glpsol(scratch, "--mps " + path.string() + " --wfreemps " + free.string()));
                const MpsModel written = readFile(path, MpsForm::Fixed);
                EXPECT_EQ(describe(readFile(path, MpsForm::Detect)), describe(written));
                // Both readings come from the same written numbers, so names and values are
                // compared exactly.
                EXPECT_EQ(compare(written, readFile(free, MpsForm::Free), true, true), "");
            } else {
                // One run writes both forms, so they come from the same generated model, even if
                // its data were to differ from run to run.
                ASSERT_TRUE(glpsol(scratch, "-m " + path.string() + " --wfreemps " + free.string() +
                                                " --wmps " + fixed.string()));
                const MpsModel fromFree = readFile(free, MpsForm::Free);
                // Names are left out, because a fixed field holds only eight characters and free
                // form has no such limit, and the numbers are compared with the tolerance of
                // close.
                EXPECT_EQ(compare(fromFree, readFile(fixed, MpsForm::Fixed), false, false), "");
                EXPECT_EQ(describe(readFile(free, MpsForm::Detect)), describe(fromFree));
            }
            // Counted only when neither reading threw, so a model that was refused does not add to
            // the total checked at the end.
            ++files;
        } catch (const ReadError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Guards against a loop that passes because it found hardly any models: 7 and 56 make 63, so
    // the limit leaves room for three fewer.
    EXPECT_GE(files, 60u); // glpk-utils 5.0: 7 .mps files and 56 of its 60 .mod models
}

} // namespace
