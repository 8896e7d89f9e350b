// Decimal numbers read exactly: "-1.5e-3" is the rational -3/2000, never a double on the way.
// The form is an optional sign, digits with at most one decimal point (at least one digit in
// all, so "5." and ".5" are numbers and "." is not), and an optional exponent, e or E, an
// optional sign and at least one digit. The digits may be of any length. The exponent may
// not pass +-maxDecimalExponent: beyond it one short word would stand for a number far
// longer than itself, and a file's numbers would no longer fit in memory linear in the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "numbers/rational.h"

inline constexpr long maxDecimalExponent = 1000;

enum class DecimalStatus {
    Ok,
    NotANumber,       // not of the form above
    ExponentTooLarge, // of the form, but the exponent is beyond +-maxDecimalExponent
};

// Reads all of text into value (left unchanged unless the answer is Ok).
DecimalStatus parseDecimal(std::string_view text, Rational& value);

// The plain decimals among those: an optional sign and at most 18 digits, at most 9 of them
// after the point, no exponent; read without GMP into numerator / denominator in lowest terms.
// False, leaving both unchanged, for any other text (which parseDecimal may still read).
bool parseShortDecimal(std::string_view text, std::int64_t& numerator, std::uint32_t& denominator);
