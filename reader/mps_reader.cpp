// The MPS reader: one pass over the lines, one section at a time. Every data line becomes the
// six fields of the fixed form (type, then name, name, number, name, number), cut out by
// column in fixed form and dealt out by count in free form, so that the sections read both
// forms alike. Rows and columns are found by name through hash maps, looked up by the field's
// text without a copy; a column's entries go straight to the rows, which therefore stay
// ascending by column, a short decimal as its numerator and denominator without GMP. A row's
// bounds are settled at ENDATA, when its type, right-hand side and range are all known.
#include "reader/mps_reader.h"

#include <array>
#include <limits>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "reader/decimal.h"

namespace {

// One field of a data line: its text (empty when absent or blank) and the column it starts
// at, or for an absent field the column where it was expected.
struct Field {
    std::string_view text;
    std::uint64_t column = 1;
    bool empty() const { return text.empty(); }
};

using Fields = std::array<Field, 6>;

enum class Section { None, Name, Rows, Columns, Rhs, Ranges, Bounds, ObjSense, ObjName };

// Where a row name leads: a constraint row of the model, or an N row.
constexpr std::int64_t nRow = -1;

// Names to indices, found by a string_view.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T> using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string quoted(std::string_view s) {
    std::string q(1, '\'');
    q += s;
    q += '\'';
    return q;
}

// The bound types, in the order of their names.
enum class BoundType { UP, LO, FX, FR, MI, PL, BV, LI, UI };
const char* const boundNames[] = {"UP", "LO", "FX", "FR", "MI", "PL", "BV", "LI", "UI"};

// The bound type of a name as written, if it is one.
bool boundType(std::string_view s, BoundType& type) {
    for (std::size_t k = 0; k < std::size(boundNames); ++k)
        if (s == boundNames[k]) {
            type = static_cast<BoundType>(k);
            return true;
        }
    return false;
}

// The BOUNDS line that set one side of a column (line 0: none did) and its type.
struct SetBy {
    std::uint64_t line = 0;
    BoundType type = BoundType::UP;
};

// The sides of a column that a bound type sets.
bool setsLower(BoundType t) {
    return t != BoundType::UP && t != BoundType::UI && t != BoundType::PL;
}
bool setsUpper(BoundType t) {
    return t != BoundType::LO && t != BoundType::LI && t != BoundType::MI;
}

bool takesValue(BoundType t) {
    return t == BoundType::UP || t == BoundType::LO || t == BoundType::FX || t == BoundType::LI ||
           t == BoundType::UI;
}

// +-Inf or +-Infinity, any case: the sign, or 0 for anything else.
int infinity(std::string_view s) {
    int sign = 1;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        sign = s[0] == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    std::string lower;
    for (char c : s)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "inf" || lower == "infinity" ? sign : 0;
}

class Reader {
  public:
    Reader(std::istream& in, const std::string& fileName, MpsForm form, const MpsSizeHook& onSizes)
        : in_(in), file_(fileName), fixed_(form == MpsForm::Fixed), onSizes_(onSizes) {}

    // After a ReadError: the line reading had reached, and whether the fault was the layout
    // of fixed form itself (text outside its fields, a tab).
    std::uint64_t lineReached() const { return lineNo_; }
    bool layoutFault() const { return layoutFault_; }

    MpsModel read() {
        bool sawAnything = false;
        while (nextLine()) {
            if (line_.empty() || line_[0] == '*')
                continue;
            std::size_t first = 0;
            while (first < line_.size() && isBlank(line_[first]))
                ++first;
            if (first == line_.size())
                continue;
            sawAnything = true;
            if (first == 0) {
                if (header())
                    return finish();
                continue;
            }
            dataLine();
        }
        if (!sawAnything)
            fail(lineNo_ == 0 ? 1 : lineNo_, 1, "empty input: no MPS section");
        // The place just after the last byte of the input.
        if (endedWithNewline_)
            fail(lineNo_ + 1, 1, "the input ends without ENDATA");
        fail(lineNo_, lastLength_ + 1, "the input ends without ENDATA");
    }

  private:
    [[noreturn]] void fail(std::uint64_t line, std::uint64_t column, std::string message) const {
        throw ReadError(file_, line, column, std::move(message));
    }
    [[noreturn]] void fail(const Field& f, std::string message) const {
        fail(lineNo_, f.column, std::move(message));
    }
    [[noreturn]] void failLayout(std::uint64_t column, std::string message) const {
        layoutFault_ = true;
        fail(lineNo_, column, std::move(message));
    }

    // Reads the next line into line_ (its end of line and a CR before it dropped) and checks
    // its bytes; false at the end of the input.
    bool nextLine() {
        if (!std::getline(in_, line_))
            return false;
        ++lineNo_;
        endedWithNewline_ = !in_.eof();
        if (!line_.empty() && line_.back() == '\r')
            line_.pop_back();
        lastLength_ = line_.size();
        for (std::size_t i = 0; i < line_.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line_[i]);
            if ((c < 0x20 && c != '\t') || c >= 0x7f) {
                static const char hex[] = "0123456789abcdef";
                fail(lineNo_, i + 1,
                     std::string("byte 0x") + hex[c >> 4] + hex[c & 15] + " is not text");
            }
            if (c == '\t' && fixed_)
                failLayout(i + 1, "a tab in fixed-form MPS, whose fields go by column");
        }
        return true;
    }

    // The words of line_ from position `from` on, split by blanks.
    std::vector<Field> words(std::size_t from = 0) const {
        std::vector<Field> out;
        std::size_t i = from;
        while (true) {
            while (i < line_.size() && isBlank(line_[i]))
                ++i;
            if (i == line_.size())
                return out;
            const std::size_t start = i;
            while (i < line_.size() && !isBlank(line_[i]))
                ++i;
            out.push_back({std::string_view(line_).substr(start, i - start), start + 1});
        }
    }

    std::uint64_t endColumn() const { return line_.size() + 1; }

    // A section line; true at ENDATA.
    bool header() {
        const std::vector<Field> w = words();
        const std::string_view word = w[0].text;
        if (word == "ENDATA") {
            if (w.size() > 1)
                fail(w[1], "unexpected text after ENDATA");
            endSection();
            checkComplete(w[0]);
            return true;
        }
        const Section next = sectionOf(w[0]);
        if (next == Section::Name) {
            nameLine(w);
            return false;
        }
        checkOrder(next, w[0]);
        endSection();
        section_ = next;
        if (next == Section::Rows)
            rowsLine_ = lineNo_;
        // OBJSENSE may name the sense on its own line; no other section takes text there.
        const std::size_t allowed = next == Section::ObjSense || next == Section::ObjName ? 2 : 1;
        if (w.size() > allowed)
            fail(w[allowed], "unexpected text after " + std::string(word));
        return false;
    }

    // The section a header word opens; a section outside the linear ones, or no section, is
    // refused.
    Section sectionOf(const Field& header) const {
        static const std::pair<const char*, Section> sections[] = {
            {"NAME", Section::Name},         {"ROWS", Section::Rows},
            {"COLUMNS", Section::Columns},   {"RHS", Section::Rhs},
            {"RANGES", Section::Ranges},     {"BOUNDS", Section::Bounds},
            {"OBJSENSE", Section::ObjSense}, {"OBJSENS", Section::ObjSense},
            {"OBJNAME", Section::ObjName}};
        const std::string_view word = header.text;
        for (const auto& [name, s] : sections)
            if (word == name)
                return s;
        static const char* const unsupported[] = {"QUADOBJ",  "QMATRIX", "QSECTION",   "QCMATRIX",
                                                  "CSECTION", "SOS",     "INDICATORS", "SETS",
                                                  "SOS1",     "SOS2"};
        for (const char* name : unsupported)
            if (word == name)
                fail(header, "section " + std::string(word) +
                                 " is not supported: only linear constraints are read");
        fail(header, "unknown section " + quoted(word));
    }

    // NAME [name]: the name is the rest of the line, blanks inside it kept.
    void nameLine(const std::vector<Field>& w) {
        if (seenRows_ || seenName_)
            fail(w[0], seenName_ ? "a second NAME section" : "NAME after ROWS");
        seenName_ = true;
        if (w.size() > 1)
            model_.name = std::string(line_.substr(w[1].column - 1));
        while (!model_.name.empty() && isBlank(model_.name.back()))
            model_.name.pop_back();
        section_ = Section::None;
    }

    // ROWS before COLUMNS, COLUMNS before RHS, RANGES and BOUNDS; each of those at most once.
    void checkOrder(Section next, const Field& header) {
        const std::string word(header.text);
        auto once = [&](bool& seen) {
            if (seen)
                fail(header, "a second " + word + " section");
            seen = true;
        };
        switch (next) {
        case Section::Rows:
            once(seenRows_);
            break;
        case Section::Columns:
            if (!seenRows_)
                fail(header, "COLUMNS before ROWS");
            once(seenColumns_);
            checkObjective();
            break;
        case Section::Rhs:
        case Section::Ranges:
        case Section::Bounds:
            if (!seenColumns_)
                fail(header, word + " before COLUMNS");
            once(next == Section::Rhs      ? seenRhs_
                 : next == Section::Ranges ? seenRanges_
                                           : seenBounds_);
            break;
        default:
            break;
        }
    }

    // ROWS must have named the objective row by the time it ends.
    void checkObjective() const {
        if (!objective_)
            fail(rowsLine_, 1,
                 "ROWS holds no N row: an MPS model has its objective row, even when unused");
    }

    // ENDATA: the sections a model needs were all there.
    void checkComplete(const Field& endata) const {
        if (!seenRows_)
            fail(endata, "ENDATA before ROWS: an MPS model needs a ROWS section, with its "
                         "objective (N) row, and a COLUMNS section");
        if (!seenColumns_) {
            checkObjective();
            fail(endata, "ENDATA before COLUMNS: an MPS model needs a COLUMNS section, if "
                         "only its header");
        }
    }

    void dataLine() {
        if (section_ == Section::None)
            fail(lineNo_, 1,
                 seenName_ || seenRows_ ? "a data line outside any section"
                                        : "a data line before any section");
        if (section_ == Section::ObjSense || section_ == Section::ObjName)
            return objectiveLine();
        const Fields f = fixed_ ? fixedFields() : freeFields();
        switch (section_) {
        case Section::Rows:
            return rowLine(f);
        case Section::Columns:
            return columnLine(f);
        case Section::Rhs:
        case Section::Ranges:
            return rhsLine(f, section_ == Section::Rhs);
        case Section::Bounds:
            return boundLine(f);
        default:
            return;
        }
    }

    // The six fields of fixed form, by column; anything between them is an error. A '$' at
    // the start of the third or fifth field (column 15 or 40) begins a comment.
    Fields fixedFields() const {
        static const std::uint64_t start[] = {2, 5, 15, 25, 40, 50};
        static const std::uint64_t end[] = {3, 12, 22, 36, 47, 61};
        std::size_t size = line_.size();
        if (size >= 15 && line_[14] == '$')
            size = 14;
        else if (size >= 40 && line_[39] == '$')
            size = 39;
        Fields f;
        std::size_t field = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t column = i + 1;
            while (field < 6 && column > end[field])
                ++field;
            if (line_[i] != ' ' && (field == 6 || column < start[field]))
                failLayout(column, "text outside the fields of fixed-form MPS (columns 2-3, "
                                   "5-12, 15-22, 25-36, 40-47, 50-61)");
        }
        for (std::size_t k = 0; k < 6; ++k) {
            std::size_t a = start[k] - 1;
            std::size_t b = std::min<std::size_t>(end[k], size);
            if (a >= b) {
                f[k].column = start[k];
                continue;
            }
            while (a < b && line_[a] == ' ')
                ++a;
            while (b > a && line_[b - 1] == ' ')
                --b;
            f[k].column = a < b ? a + 1 : start[k];
            f[k].text = std::string_view(line_).substr(a, b - a);
        }
        return f;
    }

    // The words of a free-form line dealt to the fields of fixed form, by the section and the
    // number of words. An absent field is placed just past the end of the line.
    Fields freeFields() const {
        std::vector<Field> w = words();
        Fields f;
        for (Field& x : f)
            x.column = endColumn();
        auto deal = [&](std::size_t firstField, std::size_t firstWord) {
            for (std::size_t k = firstWord, field = firstField; k < w.size(); ++k, ++field) {
                if (field >= 6)
                    fail(w[k], "an extra field");
                f[field] = w[k];
            }
        };
        switch (section_) {
        case Section::Rows:
            if (w.size() > 2)
                fail(w[2], "an extra field: a ROWS line is a type and a name");
            deal(0, 0);
            break;
        case Section::Columns:
            // name 'MARKER' 'INTORG' puts the keyword where fixed form has it, field 5.
            if (w.size() == 3 && w[1].text == "'MARKER'") {
                f[1] = w[0];
                f[2] = w[1];
                f[4] = w[2];
            } else {
                deal(1, 0);
            }
            break;
        case Section::Rhs:
        case Section::Ranges:
            // [set] row value [row value]: an odd count of words holds the set name.
            deal(w.size() % 2 == 1 ? 1 : 2, 0);
            break;
        case Section::Bounds: {
            // type [set] column [value]; FR, MI, PL and BV take no value.
            f[0] = w[0];
            BoundType t;
            const bool known = boundType(w[0].text, t);
            const std::size_t withoutSet = known && !takesValue(t) ? 2 : 3;
            if (w.size() >= withoutSet + 1) {
                deal(0, 0);
            } else {
                f[1].column = w.size() > 1 ? w[1].column : endColumn();
                for (std::size_t k = 1; k < w.size(); ++k)
                    f[k + 1] = w[k];
            }
            break;
        }
        default:
            break;
        }
        return f;
    }

    void mustBeEmpty(const Fields& f, std::size_t from, const char* what) const {
        for (std::size_t k = from; k < 6; ++k)
            if (!f[k].empty())
                fail(f[k], std::string("an extra field: ") + what);
    }

    Rational number(const Field& f, const char* what) const {
        if (f.empty())
            fail(f, std::string("missing ") + what);
        Rational value;
        switch (parseDecimal(f.text, value)) {
        case DecimalStatus::Ok:
            return value;
        case DecimalStatus::ExponentTooLarge:
            fail(f, "the exponent of " + quoted(f.text) + " is beyond +-" +
                        std::to_string(maxDecimalExponent));
        case DecimalStatus::NotANumber:
            break;
        }
        fail(f, "bad number " + quoted(f.text));
    }

    // ROWS: type name.
    void rowLine(const Fields& f) {
        if (f[0].empty())
            fail(f[0], "missing row type");
        const std::string_view type = f[0].text;
        if (type != "N" && type != "E" && type != "L" && type != "G")
            fail(f[0], "unknown row type " + quoted(type) + " (N, E, L or G)");
        if (f[1].empty())
            fail(f[1], "missing row name");
        mustBeEmpty(f, 2, "a ROWS line is a type and a name");
        const std::string name(f[1].text);
        std::int64_t index = nRow;
        if (type == "N") {
            objective_ = true;
        } else {
            index = static_cast<std::int64_t>(model_.rows.size());
            if (model_.rows.size() >= std::numeric_limits<std::uint32_t>::max())
                fail(f[1], "too many rows");
        }
        if (!rows_.emplace(name, index).second)
            fail(f[1], "row " + quoted(name) + " is defined twice");
        if (index != nRow) {
            model_.rows.push_back({name, {}, {}, {}});
            rowType_.push_back(type[0]);
            lastColumn_.push_back(noColumn);
        }
    }

    std::int64_t findRow(const Field& f) const {
        const auto it = rows_.find(f.text);
        if (it == rows_.end())
            fail(f, "row " + quoted(f.text) + " is not in ROWS");
        return it->second;
    }

    std::uint32_t findColumn(const Field& f) const {
        const auto it = columns_.find(f.text);
        if (it == columns_.end())
            fail(f, "column " + quoted(f.text) + " is not in COLUMNS");
        return it->second;
    }

    // COLUMNS: column row value [row value], or name 'MARKER' 'INTORG' / 'INTEND'.
    void columnLine(const Fields& f) {
        if (!f[0].empty())
            fail(f[0], "text in the type field of a COLUMNS line");
        if (f[2].text == "'MARKER'") {
            if (f[1].empty())
                fail(f[1], "missing marker name");
            if (f[4].text == "'INTORG'") {
                if (integerRun_)
                    fail(f[4], "'INTORG' inside an integer section");
                integerRun_ = true;
            } else if (f[4].text == "'INTEND'") {
                if (!integerRun_)
                    fail(f[4], "'INTEND' without 'INTORG'");
                integerRun_ = false;
            } else {
                fail(f[4], f[4].empty() ? "missing marker keyword 'INTORG' or 'INTEND'"
                                        : "unknown marker keyword " + std::string(f[4].text) +
                                              " ('INTORG' or 'INTEND')");
            }
            if (!f[3].empty())
                fail(f[3], "an extra field in a marker line");
            if (!f[5].empty())
                fail(f[5], "an extra field in a marker line");
            return;
        }

        // The column: a new one, or the one of the line before (a blank name in fixed form).
        if (f[1].empty()) {
            if (!fixed_ || !inColumn_)
                fail(f[1], "missing column name");
        } else if (!inColumn_ || f[1].text != model_.columns[current_].name) {
            const std::string name(f[1].text);
            if (model_.columns.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
                fail(f[1], "too many columns");
            const auto [it, added] =
                columns_.emplace(name, static_cast<std::uint32_t>(model_.columns.size()));
            if (!added)
                fail(f[1], "column " + quoted(name) +
                               " again after other columns: its entries must be together");
            current_ = it->second;
            inColumn_ = true;
            MpsColumn column;
            column.name = name;
            column.lower = Rational(0);
            column.integer = integerRun_;
            model_.columns.push_back(std::move(column));
            grew();
        }
        if (f[2].empty())
            fail(f[2], "missing row name");
        coefficient(f[2], f[3]);
        if (!f[4].empty() || !f[5].empty()) {
            if (f[4].empty())
                fail(f[4], "missing row name");
            coefficient(f[4], f[5]);
        }
    }

    void coefficient(const Field& rowField, const Field& valueField) {
        const std::int64_t r = findRow(rowField);
        MpsTerm term{current_};
        Rational value;
        const bool isShort = parseShortDecimal(valueField.text, term.numerator, term.denominator);
        if (!isShort)
            value = number(valueField, "value");
        if (r == nRow)
            return;
        if (lastColumn_[r] == current_)
            fail(rowField, "row " + quoted(rowField.text) + " given twice in column " +
                               quoted(model_.columns[current_].name));
        lastColumn_[r] = current_;
        if (isShort ? term.numerator == 0 : sgn(value) == 0)
            return;
        MpsRow& row = model_.rows[r];
        if (isShort)
            row.terms.push_back(term);
        else
            model_.addTerm(row, current_, value);
        ++entries_;
        if (row.terms.size() == 2) {
            ++sharedRows_;
            grew();
        }
    }

    // The sizes to the hook when a count has grown by an eighth (from 64 on).
    void grew() {
        if (model_.columns.size() >= nextColumns_ || sharedRows_ >= nextSharedRows_)
            reportSizes();
    }

    void reportSizes() {
        if (!onSizes_)
            return;
        const auto columns = static_cast<std::uint32_t>(model_.columns.size());
        nextColumns_ = std::max<std::uint64_t>(64, columns + columns / 8);
        nextSharedRows_ = std::max<std::uint64_t>(64, sharedRows_ + sharedRows_ / 8);
        onSizes_({lineNo_, static_cast<std::uint32_t>(model_.rows.size()), columns, sharedRows_,
                  entries_});
    }

    // Leaving a section: the column run ends, and COLUMNS gives its final sizes.
    void endSection() {
        inColumn_ = false;
        if (section_ == Section::Columns)
            reportSizes();
    }

    // The set name of an RHS, RANGES or BOUNDS line: the first one named is the section's
    // set, an absent one stands for it, and any other is refused.
    void checkSet(const Field& f, std::string& set, bool& named, const char* section) {
        if (f.empty())
            return;
        if (!named) {
            set = std::string(f.text);
            named = true;
        } else if (f.text != set) {
            fail(f, "a second " + std::string(section) + " set " + quoted(f.text) +
                        " (only one is read; the first is " + quoted(set) + ")");
        }
    }

    // RHS and RANGES: [set] row value [row value].
    void rhsLine(const Fields& f, bool rhs) {
        const char* section = rhs ? "RHS" : "RANGES";
        if (!f[0].empty())
            fail(f[0], std::string("text in the type field of a ") + section + " line");
        checkSet(f[1], rhs ? rhsSet_ : rangeSet_, rhs ? rhsNamed_ : rangeNamed_, section);
        if (f[2].empty())
            fail(f[2], "missing row name");
        rhsEntry(f[2], f[3], rhs);
        if (!f[4].empty() || !f[5].empty()) {
            if (f[4].empty())
                fail(f[4], "missing row name");
            rhsEntry(f[4], f[5], rhs);
        }
    }

    void rhsEntry(const Field& rowField, const Field& valueField, bool rhs) {
        const std::int64_t r = findRow(rowField);
        const Rational value = number(valueField, "value");
        if (r == nRow)
            return;
        if (rhs_.empty()) {
            rhs_.assign(model_.rows.size(), Rational(0));
            range_.resize(model_.rows.size());
            rhsGiven_.assign(model_.rows.size(), false);
        }
        if (rhs) {
            if (rhsGiven_[r])
                fail(rowField, "a second RHS for row " + quoted(rowField.text));
            rhsGiven_[r] = true;
            rhs_[r] = value;
        } else {
            if (range_[r])
                fail(rowField, "a second range for row " + quoted(rowField.text));
            range_[r] = value;
        }
    }

    // BOUNDS: type [set] column [value].
    void boundLine(const Fields& f) {
        if (f[0].empty())
            fail(f[0], "missing bound type");
        BoundType type;
        if (!boundType(f[0].text, type))
            fail(f[0], "unknown bound type " + quoted(f[0].text) +
                           " (UP, LO, FX, FR, MI, PL, BV, LI or UI)");
        checkSet(f[1], boundSet_, boundNamed_, "BOUNDS");
        if (f[2].empty())
            fail(f[2], "missing column name");
        mustBeEmpty(f, 4, "a BOUNDS line is a type, a set, a column and a value");
        const std::uint32_t j = findColumn(f[2]);
        const std::optional<Rational> value = boundValue(f, type);
        if (lowerBy_.empty()) {
            lowerBy_.resize(model_.columns.size());
            upperBy_.resize(model_.columns.size());
            lowerDropped_.assign(model_.columns.size(), false);
        }
        if (setsLower(type))
            claim(lowerBy_[j], type, "lower", f[2]);
        if (setsUpper(type))
            claim(upperBy_[j], type, "upper", f[2]);
        setBound(j, type, value);
    }

    // A side of a column is set at most once in BOUNDS.
    void claim(SetBy& side, BoundType type, const char* which, const Field& column) {
        if (side.line != 0)
            fail(column, "a second " + std::string(which) + " bound for column " +
                             quoted(column.text) + ": " + boundNames[int(type)] + " here, " +
                             boundNames[int(side.type)] + " on line " + std::to_string(side.line));
        side = {lineNo_, type};
    }

    // The value of a bound line of the given type: absent for an infinite UP or LO and for a
    // type that takes none. UP and LO may be infinite; other values must be numbers. A value
    // given to a type that takes none is checked, then ignored.
    std::optional<Rational> boundValue(const Fields& f, BoundType type) const {
        if (!takesValue(type)) {
            if (!f[3].empty())
                number(f[3], "value");
            return std::nullopt;
        }
        if (f[3].empty())
            fail(f[3], "missing value of the " + std::string(f[0].text) + " bound");
        const int inf = infinity(f[3].text);
        static const char* const infinite =
            "only LO -inf and UP +inf are infinite bounds; FR makes a column free, MI "
            "drops its lower bound, PL its upper bound";
        if (inf != 0 && type != BoundType::UP && type != BoundType::LO)
            fail(f[3], "an infinite " + std::string(f[0].text) + " bound: " + infinite);
        if ((type == BoundType::UP && inf < 0) || (type == BoundType::LO && inf > 0))
            fail(f[3], "a " + std::string(f[0].text) + " bound of " + quoted(f[3].text) +
                           " leaves the column no value: " + infinite);
        if (inf != 0)
            return std::nullopt;
        return number(f[3], "value");
    }

    void setLower(std::uint32_t j, std::optional<Rational> v) {
        model_.columns[j].lower = std::move(v);
        lowerDropped_[j] = false;
    }

    void setBound(std::uint32_t j, BoundType type, const std::optional<Rational>& value) {
        MpsColumn& column = model_.columns[j];
        switch (type) {
        case BoundType::UI:
            column.integer = true;
            [[fallthrough]];
        case BoundType::UP:
            // A negative upper bound on a column whose lower bound is still the default 0
            // drops that 0.
            if (value && sgn(*value) < 0 && lowerBy_[j].line == 0) {
                column.lower.reset();
                lowerDropped_[j] = true;
            }
            column.upper = value;
            break;
        case BoundType::LI:
            column.integer = true;
            [[fallthrough]];
        case BoundType::LO:
            setLower(j, value);
            break;
        case BoundType::FX:
            setLower(j, value);
            column.upper = value;
            break;
        case BoundType::FR:
            setLower(j, std::nullopt);
            column.upper.reset();
            break;
        case BoundType::MI:
            setLower(j, std::nullopt);
            break;
        case BoundType::PL:
            column.upper.reset();
            break;
        case BoundType::BV:
            setLower(j, Rational(0));
            column.upper = Rational(1);
            column.integer = true;
            break;
        }
    }

    // OBJSENSE and OBJNAME: one word a line, which the reader does not use.
    void objectiveLine() {
        const std::vector<Field> w = words();
        if (w.size() > 1)
            fail(w[1], "an extra field");
    }

    // ENDATA: every row's bounds from its type, right-hand side b and range R.
    MpsModel finish() {
        for (std::size_t r = 0; r < model_.rows.size(); ++r) {
            MpsRow& row = model_.rows[r];
            const Rational b = rhs_.empty() ? Rational(0) : rhs_[r];
            const std::optional<Rational> range =
                range_.empty() ? std::nullopt : std::move(range_[r]);
            switch (rowType_[r]) {
            case 'E':
                row.lower = b;
                row.upper = b;
                if (range && sgn(*range) > 0)
                    row.upper = b + *range;
                else if (range && sgn(*range) < 0)
                    row.lower = b + *range;
                break;
            case 'L':
                row.upper = b;
                if (range)
                    row.lower = b - abs(*range);
                break;
            default: // G
                row.lower = b;
                if (range)
                    row.upper = b + abs(*range);
                break;
            }
        }
        for (std::size_t j = 0; j < model_.columns.size(); ++j) {
            if (model_.columns[j].integer)
                ++model_.integerColumns;
            if (!lowerDropped_.empty() && lowerDropped_[j])
                ++model_.negativeUpperColumns;
        }
        return std::move(model_);
    }

    static constexpr std::uint32_t noColumn = std::numeric_limits<std::uint32_t>::max();

    std::istream& in_;
    const std::string& file_;
    const bool fixed_;
    const MpsSizeHook& onSizes_;
    mutable bool layoutFault_ = false;
    std::string line_;
    std::uint64_t lineNo_ = 0;
    bool endedWithNewline_ = false; // the last line read ended with a line end
    std::size_t lastLength_ = 0;    // and had this many bytes before it

    Section section_ = Section::None;
    bool seenName_ = false, seenRows_ = false, seenColumns_ = false;
    bool seenRhs_ = false, seenRanges_ = false, seenBounds_ = false;
    std::uint64_t rowsLine_ = 0; // the line of the ROWS header
    bool objective_ = false;     // ROWS held an N row

    MpsModel model_;
    NameMap<std::int64_t> rows_;                           // name -> row index, or nRow
    NameMap<std::uint32_t> columns_;                       // name -> column index
    std::vector<char> rowType_;                            // E, L or G, by row
    std::vector<std::uint32_t> lastColumn_;                // last column with an entry
    std::uint32_t current_ = 0;                            // the column being read
    bool inColumn_ = false;                                // current_ is set
    bool integerRun_ = false;                              // between INTORG and INTEND
    std::uint64_t entries_ = 0;                            // entries of the rows so far
    std::uint32_t sharedRows_ = 0;                         // rows with two entries or more
    std::uint64_t nextColumns_ = 64, nextSharedRows_ = 64; // when grew() reports again

    // RHS, RANGES and BOUNDS, sized to the rows or columns when their section starts.
    std::vector<Rational> rhs_;
    std::vector<std::optional<Rational>> range_;
    std::vector<bool> rhsGiven_;
    std::vector<SetBy> lowerBy_, upperBy_; // the BOUNDS line that set each side, by column
    std::vector<bool> lowerDropped_;       // a negative UP dropped it, and nothing set it since
    std::string rhsSet_, rangeSet_, boundSet_;
    bool rhsNamed_ = false, rangeNamed_ = false, boundNamed_ = false;
};

// One reading of the input in one form: the model, or the error and how far it got. The
// reader, and the part of a model it built before an error, are gone when it returns.
struct Attempt {
    std::optional<MpsModel> model;
    std::optional<ReadError> error;
    std::uint64_t reached = 0;
    bool layoutFault = false;
};

Attempt attempt(std::istream& in, const std::string& fileName, MpsForm form,
                const MpsSizeHook& onSizes) {
    Reader reader(in, fileName, form, onSizes);
    Attempt a;
    try {
        a.model = reader.read();
    } catch (const ReadError& e) {
        a.error = e;
        a.reached = reader.lineReached();
        a.layoutFault = reader.layoutFault();
    }
    return a;
}

ReadError assumed(const ReadError& e, const char* form) {
    return ReadError(e.file, e.line, e.column, e.message + " (read as " + form + " MPS)");
}

// Free form first, then fixed form from the same start; the error of the reading that got
// further when both fail (see MpsForm::Detect).
MpsModel detect(std::istream& in, const std::string& fileName, const MpsSizeHook& onSizes) {
    const std::istream::pos_type start = in.tellg();
    Attempt asFree = attempt(in, fileName, MpsForm::Free, onSizes);
    if (asFree.model)
        return std::move(*asFree.model);
    in.clear();
    in.seekg(start);
    Attempt asFixed = attempt(in, fileName, MpsForm::Fixed, onSizes);
    if (asFixed.model)
        return std::move(*asFixed.model);
    const ReadError &freeError = *asFree.error, &fixedError = *asFixed.error;
    if (fixedError.line == freeError.line && fixedError.column == freeError.column &&
        fixedError.message == freeError.message)
        throw freeError;
    const bool fixedFurther = asFixed.reached > asFree.reached ||
                              (asFixed.reached == asFree.reached && !asFixed.layoutFault &&
                               fixedError.message != freeError.message);
    throw fixedFurther ? assumed(fixedError, "fixed") : assumed(freeError, "free");
}

} // namespace

MpsModel readMps(std::istream& in, const std::string& fileName, MpsForm form,
                 const MpsSizeHook& onSizes) {
    if (form != MpsForm::Detect)
        return Reader(in, fileName, form, onSizes).read();
    if (in.tellg() != std::istream::pos_type(-1))
        return detect(in, fileName, onSizes);
    // A stream that cannot go back is read twice from a copy.
    std::istringstream copy(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    return detect(copy, fileName, onSizes);
}
