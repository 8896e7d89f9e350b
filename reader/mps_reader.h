// Linear programs in MPS, free or fixed form, read exactly: every number is the rational it
// spells (a decimal 0.1 is 1/10), of any length. The objective row (the first N row) is
// dropped, and so are further N rows; integrality markers are read as reals and counted.
//
// Sections: NAME, ROWS (N, E, L, G), COLUMNS, RHS, RANGES, BOUNDS (UP, LO, FX, FR, MI, PL,
// BV, LI, UI), ENDATA. A row gets its bounds from its type, its right-hand side and its range
// as MPS defines them; a column gets lower bound 0 and no upper bound unless BOUNDS says
// otherwise.
//
// The choices where MPS leaves room (docs/mps.md lists them for users):
// - Sections start in column 1, data lines with a blank; a line with '*' in column 1 is a
//   comment. NAME comes first if at all, then ROWS, then COLUMNS; RHS, RANGES and BOUNDS follow
//   in any order, each at most once. OBJSENSE and OBJNAME are accepted and skipped, since the
//   objective is ignored. ENDATA is required: a file cut short is refused, not half read, and
//   nothing after ENDATA is read.
// - RHS on an N row and RANGES on an N row are ignored, as is every entry of an N row.
// - RANGES R on a row with right-hand side b: G gives [b, b + |R|], L gives [b - |R|, b], E
//   gives [b, b + R] for R >= 0 and [b + R, b] for R < 0.
// - A negative UP (or UI) bound on a column whose lower bound BOUNDS has not set drops the
//   lower bound 0, so that the column is not empty: the column lies in (-inf, u]. A later LO
//   still sets the lower bound. negativeUpperColumns counts the columns left so.
// - MI drops the lower bound only, PL the upper bound only; BV is [0, 1]. LO and UP take
//   -inf / +inf spelled Inf or Infinity in any case, with a sign, as "no bound"; every other
//   number is exact, 1e30 is 10^30 and no infinity.
// - One vector each of RHS, RANGES and BOUNDS: a second set name in a section is refused. A
//   missing set name (free form) or a blank one (fixed form) stands for the section's set.
// - In fixed form a blank column name in COLUMNS continues the column of the line before,
//   and a '$' at the start of the third or fifth field (column 15 or 40) begins a comment.
// - Refused: an entry given twice (a coefficient of the same row in one column, a row's RHS
//   or range), a column whose entries are split by another column's, a name given twice in
//   ROWS, a row or column that ROWS or COLUMNS does not hold, any byte that is not printable
//   ASCII or a tab (tabs only in free form).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numbers/rational.h"
#include "reader/read_error.h"

struct MpsColumn {
    std::string name;
    std::optional<Rational> lower; // absent: no lower bound
    std::optional<Rational> upper; // absent: no upper bound
    bool integer = false;          // between integer markers, or given a BV, LI or UI bound
};

struct MpsRow {
    std::string name;
    std::vector<std::pair<std::uint32_t, Rational>> terms; // column index, coefficient; one
                                                           // entry per column, none zero,
                                                           // ascending by column
    std::optional<Rational> lower;                         // lower <= sum of terms, if set
    std::optional<Rational> upper;                         // sum of terms <= upper, if set
};

struct MpsModel {
    std::string name;                       // from the NAME line; may be empty
    std::vector<MpsColumn> columns;         // in order of first appearance in COLUMNS
    std::vector<MpsRow> rows;               // the constraint rows, in ROWS order, N rows left out
    std::uint32_t integerColumns = 0;       // columns marked integer
    std::uint32_t negativeUpperColumns = 0; // columns whose lower bound a negative UP dropped
};

// Fixed form: fields in columns 2-3, 5-12, 15-22, 25-36, 40-47 and 50-61, names may hold
// blanks. Free form: fields split by blanks and tabs. Detect reads the input as free MPS and,
// if that fails, as fixed MPS; when both fail, the error is the one found further into the
// input (free's on a tie). A fixed file whose fields are all filled and whose names hold no
// blank reads the same in both forms.
enum class MpsForm { Free, Fixed, Detect };

// Reads one model from in; fileName only names the place in errors. Throws ReadError on
// anything that is not valid MPS in the given form, with the line and column of the fault.
// Memory stays linear in the input (Detect keeps a copy of the input while it reads).
MpsModel readMps(std::istream& in, const std::string& fileName, MpsForm form = MpsForm::Detect);
