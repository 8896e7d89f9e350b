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
// - ROWS and COLUMNS are required, and ROWS must hold an N row: a file without its
//   objective is no MPS model, while a COLUMNS section without lines is a model of no columns.
// - Refused: an entry given twice (a coefficient of the same row in one column, a row's RHS
//   or range, a column's lower or upper bound: UP, UI and PL set the upper one, LO, LI and MI
//   the lower one, FX, FR and BV both), a column whose entries are split by another column's,
//   a name given twice in ROWS, a row or column that ROWS or COLUMNS does not hold, any byte
//   that is not printable ASCII or a tab (tabs only in free form).
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "reader/mps_model.h"
#include "reader/read_error.h"

// Fixed form: fields in columns 2-3, 5-12, 15-22, 25-36, 40-47 and 50-61, names may hold
// blanks. Free form: fields split by blanks and tabs. Detect reads the input as free MPS and,
// if that fails, as fixed MPS; when both fail, the error is the one of the reading that got
// further into the input (more lines read), its message ending in "(read as free MPS)" or
// "(read as fixed MPS)" unless both failed alike. On a tie it is the fixed reading's when
// that one read the line's fields in place and failed for another reason than free did, else
// the free reading's. A fixed file whose fields are all filled and whose names hold no blank
// reads the same in both forms.
enum class MpsForm { Free, Fixed, Detect };

// The size of the model read so far, for a caller that would refuse a model too large before
// it is all read.
struct MpsSizes {
    std::uint64_t line = 0;       // the line reached
    std::uint32_t rows = 0;       // constraint rows (ROWS, N rows left out)
    std::uint32_t columns = 0;    // columns read so far
    std::uint32_t sharedRows = 0; // rows with entries in two columns or more so far
    std::uint64_t entries = 0;    // entries of constraint rows so far
};
// Called while COLUMNS is read, whenever the columns or the shared rows have grown by an
// eighth since the last call, and once at the end of COLUMNS with its final sizes (under
// Detect, by each reading); it may throw to end the reading.
using MpsSizeHook = std::function<void(const MpsSizes&)>;

// Reads one model from in; fileName only names the place in errors. Throws ReadError on
// anything that is not valid MPS in the given form, with the line and column of the fault.
// Memory stays a small multiple of the input: entries take 16 bytes each (see MpsTerm), and
// Detect reads a stream that can seek twice, keeping a copy only of one that cannot.
MpsModel readMps(std::istream& in, const std::string& fileName, MpsForm form = MpsForm::Detect,
                 const MpsSizeHook& onSizes = {});
