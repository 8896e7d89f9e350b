// A linear program as the MPS reader gives it: columns with their bounds, constraint rows with
// their entries and bounds. A model file is mostly entries, so an entry is held in 16 bytes:
// its column and, for every coefficient that a short decimal spells, its numerator and
// denominator; only longer coefficients become rationals, kept once in the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numbers/rational.h"

struct MpsColumn {
    std::string name;
    std::optional<Rational> lower; // absent: no lower bound
    std::optional<Rational> upper; // absent: no upper bound
    bool integer = false;          // between integer markers, or given a BV, LI or UI bound
};

// One entry of a row: a column and its coefficient, numerator / denominator in lowest terms
// when the numerator fits 64 bits and the denominator 32 (every decimal of up to 18 digits,
// at most 9 of them after the point); otherwise denominator is 0 and numerator indexes
// MpsModel::largeValues.
struct MpsTerm {
    std::uint32_t column = 0;
    std::uint32_t denominator = 1;
    std::int64_t numerator = 0;
};

struct MpsRow {
    std::string name;
    std::vector<MpsTerm> terms;    // one per column, none zero, ascending by column
    std::optional<Rational> lower; // lower <= sum of terms, if set
    std::optional<Rational> upper; // sum of terms <= upper, if set
};

struct MpsModel {
    std::string name;                       // from the NAME line; may be empty
    std::vector<MpsColumn> columns;         // in order of first appearance in COLUMNS
    std::vector<MpsRow> rows;               // the constraint rows, in ROWS order, N rows left out
    std::vector<Rational> largeValues;      // the coefficients too long for an MpsTerm
    std::uint32_t integerColumns = 0;       // columns marked integer
    std::uint32_t negativeUpperColumns = 0; // columns whose lower bound a negative UP dropped

    // The coefficient of an entry of one of the rows.
    Rational value(const MpsTerm& term) const;
    // Appends the entry (column, value) to row, one of rows; value is not zero.
    void addTerm(MpsRow& row, std::uint32_t column, const Rational& value);
};
