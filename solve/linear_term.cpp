#include "solve/linear_term.h"

#include <cstdlib>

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

// The largest part keeps its storage, and the entries of the others are merged into it
// from the back: rationals trade places (a swap allocates nothing, where moving one out
// allocates a fresh one in its stead), and a sum that nests to the right, (+ x0 (+ x1 ...)),
// costs one shift of the sum so far per level, not a copy of its every rational. The order in
// which one variable's addends are summed does not change the exact sum.
LinearTerm sumOf(std::vector<LinearTerm>& parts, int f) {
    using Entry = std::pair<std::uint32_t, Rational>;
    LinearTerm r;
    if (parts.empty())
        return r;
    std::size_t big = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            r.constant += f < 0 ? Rational(-parts[k].constant) : parts[k].constant;
        if (parts[k].coeffs.size() > parts[big].coeffs.size())
            big = k;
    }
    r.constant += parts[0].constant;
    std::vector<Entry>& entries = r.coeffs;
    entries.swap(parts[big].coeffs);
    if (big > 0 && f < 0)
        for (Entry& e : entries)
            mpq_neg(e.second.get_mpq_t(), e.second.get_mpq_t());
    std::vector<Entry> rest;
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (k != big)
            for (const Entry& e : parts[k].coeffs)
                rest.emplace_back(e.first, k > 0 && f < 0 ? Rational(-e.second) : e.second);
    if (rest.empty())
        return r;
    auto byVariable = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (!std::is_sorted(rest.begin(), rest.end(), byVariable))
        std::sort(rest.begin(), rest.end(), byVariable);
    std::size_t a = entries.size(), b = rest.size(), out = a + b;
    entries.resize(out);
    while (b > 0) {
        if (a > 0 && entries[a - 1].first > rest[b - 1].first)
            std::swap(entries[--out], entries[--a]);
        else
            std::swap(entries[--out], rest[--b]);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i + 1;
        while (j < entries.size() && entries[j].first == entries[i].first)
            entries[i].second += entries[j++].second;
        if (sgn(entries[i].second) != 0) {
            if (kept != i)
                std::swap(entries[kept], entries[i]);
            ++kept;
        }
        i = j;
    }
    entries.resize(kept);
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

void scale(LinearTerm& a, const Rational& f) {
    if (sgn(f) == 0) {
        a.coeffs.clear();
        a.constant = 0;
        return;
    }
    if (f == 1)
        return;
    a.constant *= f;
    for (auto& entry : a.coeffs)
        entry.second *= f;
}

LinearTerm variableTerm(std::uint32_t x, const Rational& c) {
    LinearTerm r;
    if (sgn(c) != 0)
        r.coeffs.emplace_back(x, c);
    return r;
}

std::string coefficientKey(const LinearTerm& t) {
    // Binary, not decimal: each variable's four bytes, then each part of its coefficient as
    // its size (signed, so the sign too) and its limbs. A canonical rational has one such
    // form, so equal keys are equal terms.
    std::string key;
    const auto append = [&key](const void* data, std::size_t bytes) {
        key.append(static_cast<const char*>(data), bytes);
    };
    for (const auto& [x, c] : t.coeffs) {
        append(&x, sizeof x);
        for (const __mpz_struct* part : {mpq_numref(c.get_mpq_t()), mpq_denref(c.get_mpq_t())}) {
            append(&part->_mp_size, sizeof part->_mp_size);
            append(part->_mp_d,
                   sizeof(mp_limb_t) * static_cast<std::size_t>(std::abs(part->_mp_size)));
        }
    }
    return key;
}
