// Linear programs in MPS, free or fixed form, read exactly: every number is the rational it
// spells (a decimal 0.1 is 1/10), of any length. The objective row (the first N row) is
// dropped, and so are further N rows; integrality markers are read as reals and counted.
//
// Sections: NAME, ROWS (N, E, L, G), COLUMNS, RHS, RANGES, BOUNDS (UP, LO, FX, FR, MI, PL,
// BV, LI, UI), ENDATA. A row gets its bounds from its type, its right-hand side and its range
// as MPS defines them; a column gets lower bound 0 and no upper bound unless BOUNDS says
// otherwise.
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
    std::string name;                 // from the NAME line; may be empty
    std::vector<MpsColumn> columns;   // in order of first appearance in COLUMNS
    std::vector<MpsRow> rows;         // the constraint rows, in ROWS order, N rows left out
    std::uint32_t integerColumns = 0; // columns marked integer
};

enum class MpsForm { Free, Fixed };

// Reads one model from in; fileName only names the place in errors. Throws ReadError on
// anything that is not valid MPS in the given form, with the line and column of the fault.
// Memory stays linear in the input.
MpsModel readMps(std::istream& in, const std::string& fileName, MpsForm form = MpsForm::Free);
