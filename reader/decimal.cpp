#include "reader/decimal.h"

#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

DecimalStatus parseDecimal(std::string_view text, Rational& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // The digits d of the mantissa, the point dropped: the mantissa is d * 10^-fraction.
    std::string digits;
    std::size_t fraction = 0;
    for (; i < n && isDigit(text[i]); ++i)
        digits += text[i];
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]); ++i, ++fraction)
            digits += text[i];
    }
    if (digits.empty())
        return DecimalStatus::NotANumber;

    // The exponent, its size capped while its digits are still checked to the end.
    long exponent = 0;
    bool tooLarge = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == n || !isDigit(text[i]))
            return DecimalStatus::NotANumber;
        for (; i < n && isDigit(text[i]); ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > maxDecimalExponent) {
                tooLarge = true;
                exponent = maxDecimalExponent;
            }
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return DecimalStatus::NotANumber;
    if (tooLarge)
        return DecimalStatus::ExponentTooLarge;

    // value = d * 10^(exponent - fraction), in lowest terms.
    mpz_class d(digits, 10);
    if (d == 0) {
        value = 0;
        return DecimalStatus::Ok;
    }
    const long shift = exponent - static_cast<long>(fraction);
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(shift < 0 ? -shift : shift));
    Rational q;
    if (shift >= 0) {
        q = d * power;
    } else {
        q.get_num() = d;
        q.get_den() = power;
        q.canonicalize();
    }
    value = negative ? Rational(-q) : q;
    return DecimalStatus::Ok;
}
