#include "reader/decimal.h"

#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent after e or E from text[i] on, its size capped at maxDecimalExponent while its
// digits are still checked to the end; false when no digit follows the sign.
bool readExponent(std::string_view text, std::size_t& i, long& exponent, bool& tooLarge) {
    const std::size_t n = text.size();
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == n || !isDigit(text[i]))
        return false;
    for (; i < n && isDigit(text[i]); ++i) {
        exponent = exponent * 10 + (text[i] - '0');
        if (exponent > maxDecimalExponent) {
            tooLarge = true;
            exponent = maxDecimalExponent;
        }
    }
    if (negative)
        exponent = -exponent;
    return true;
}

// d * 10^shift, in lowest terms.
Rational scaledByTen(const mpz_class& d, long shift) {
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
    return q;
}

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

    long exponent = 0;
    bool tooLarge = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E') && !readExponent(text, i, exponent, tooLarge))
        return DecimalStatus::NotANumber;
    if (i != n)
        return DecimalStatus::NotANumber;
    if (tooLarge)
        return DecimalStatus::ExponentTooLarge;

    // value = d * 10^(exponent - fraction).
    mpz_class d(digits, 10);
    if (d == 0) {
        value = 0;
        return DecimalStatus::Ok;
    }
    const Rational q = scaledByTen(d, exponent - static_cast<long>(fraction));
    value = negative ? Rational(-q) : q;
    return DecimalStatus::Ok;
}

bool parseShortDecimal(std::string_view text, std::int64_t& numerator, std::uint32_t& denominator) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const bool negative = n > 0 && text[0] == '-';
    if (n > 0 && (text[0] == '+' || text[0] == '-'))
        ++i;
    std::int64_t num = 0;
    std::uint32_t den = 1;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (text[i] == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(text[i]) || ++digits > 18 || (point && ++fraction > 9))
            return false;
        num = num * 10 + (text[i] - '0');
        if (point)
            den *= 10;
    }
    if (digits == 0)
        return false;
    // den is a power of ten: only the factors 2 and 5 can be common.
    for (const std::uint32_t p : {2u, 5u})
        while (den % p == 0 && num % p == 0) {
            num /= p;
            den /= p;
        }
    if (num == 0)
        den = 1;
    numerator = negative ? -num : num;
    denominator = den;
    return true;
}
