#include "solve/linear_term.h"

// A merge of the two ascending lists; entries that cancel are dropped.
LinearTerm addScaled(const LinearTerm& a, const LinearTerm& b, const Rational& f) {
    LinearTerm r;
    r.constant = a.constant + f * b.constant;
    if (sgn(f) == 0) {
        r.coeffs = a.coeffs;
        return r;
    }
    r.coeffs.reserve(a.coeffs.size() + b.coeffs.size());
    std::size_t i = 0, j = 0;
    while (i < a.coeffs.size() || j < b.coeffs.size()) {
        if (j == b.coeffs.size() ||
            (i < a.coeffs.size() && a.coeffs[i].first < b.coeffs[j].first)) {
            r.coeffs.push_back(a.coeffs[i++]);
        } else if (i == a.coeffs.size() || b.coeffs[j].first < a.coeffs[i].first) {
            r.coeffs.emplace_back(b.coeffs[j].first, Rational(f * b.coeffs[j].second));
            ++j;
        } else {
            Rational c = a.coeffs[i].second + f * b.coeffs[j].second;
            if (sgn(c) != 0)
                r.coeffs.emplace_back(a.coeffs[i].first, std::move(c));
            ++i;
            ++j;
        }
    }
    return r;
}

LinearTerm scaled(const LinearTerm& a, const Rational& f) {
    LinearTerm r;
    r.constant = a.constant * f;
    if (sgn(f) == 0)
        return r;
    r.coeffs.reserve(a.coeffs.size());
    for (const auto& [x, c] : a.coeffs)
        r.coeffs.emplace_back(x, Rational(c * f));
    return r;
}

LinearTerm variableTerm(std::uint32_t x, const Rational& c) {
    LinearTerm r;
    if (sgn(c) != 0)
        r.coeffs.emplace_back(x, c);
    return r;
}

std::string coefficientKey(const LinearTerm& t) {
    std::string key;
    for (const auto& [x, c] : t.coeffs) {
        key += std::to_string(x);
        key += ':';
        key += c.get_str();
        key += ' ';
    }
    return key;
}
