#include "solve/linear_term.h"

#include <algorithm>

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

// Every entry gathered, sorted by variable (stably, though the order of the addends of one
// coefficient does not change its exact sum), and the entries of one variable summed.
LinearTerm sumOf(std::vector<LinearTerm>& parts, int f) {
    LinearTerm r;
    if (parts.empty())
        return r;
    std::size_t entries = 0;
    for (const LinearTerm& p : parts)
        entries += p.coeffs.size();
    std::vector<std::pair<std::uint32_t, Rational>> all;
    all.reserve(entries);
    r.constant = std::move(parts[0].constant);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0 && f < 0) {
            r.constant -= parts[k].constant;
            for (auto& [x, c] : parts[k].coeffs)
                all.emplace_back(x, Rational(-c));
            continue;
        }
        if (k > 0)
            r.constant += parts[k].constant;
        for (auto& entry : parts[k].coeffs)
            all.push_back(std::move(entry));
    }
    auto byVariable = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(all.begin(), all.end(), byVariable))
        std::stable_sort(all.begin(), all.end(), byVariable);
    r.coeffs.reserve(all.size());
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i + 1;
        while (j < all.size() && all[j].first == all[i].first)
            all[i].second += all[j++].second;
        if (j == i + 1 || sgn(all[i].second) != 0)
            r.coeffs.push_back(std::move(all[i]));
        i = j;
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
