// A bit-exact text image of an engine, for comparing two runs that must agree exactly:
//
//   EXPECT_TRUE(sameState(engineState(a), engineState(b)));
//
// engineState lists, one line each: every basic row, every alphaRows row of a basic variable
// (the rows of nonbasic variables are stale and never read), every value and bound, the three
// sets, the two flags and the two counters. Doubles are written as their bit
// patterns (so -0.0 and 0.0 differ), rationals in lowest terms. sameState names the first
// line that differs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "simplex/simplex.h"

namespace state_detail {

inline void put(std::ostream& os, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    os << std::hex << bits << std::dec << ' ';
}
inline void put(std::ostream& os, const Rational& q) { os << q << ' '; }
inline void put(std::ostream& os, const EpsValue<double>& v) {
    put(os, v.real);
    put(os, v.eps);
}
inline void put(std::ostream& os, const EpsValue<Rational>& v) {
    put(os, v.real);
    put(os, v.eps);
}
inline void put(std::ostream& os, const ExactBound& b) {
    if (b.infinite)
        os << "absent ";
    else
        put(os, b.value);
}
inline void put(std::ostream& os, const IndexSet& s) {
    for (std::uint32_t i = s.first(); i != s.capacity; i = s.next(i))
        os << i << ' ';
}

} // namespace state_detail

template <class Kind> std::vector<std::string> engineState(const Simplex<Kind>& s) {
    using state_detail::put;
    std::vector<std::string> lines;
    auto line = [&](const std::string& label, auto&& write) {
        std::ostringstream os;
        os << label << ": ";
        write(os);
        lines.push_back(os.str());
    };
    for (std::uint32_t i = 0; i < s.numVars; ++i)
        line("row " + std::to_string(i), [&](std::ostream& os) {
            if (!s.basic.contains(i))
                os << "nonbasic";
            else
                for (const auto& c : s.row(i).coeffs)
                    put(os, c);
        });
    if (s.alphaRows)
        for (std::uint32_t i = 0; i < s.numVars; ++i)
            line("alpha " + std::to_string(i), [&](std::ostream& os) {
                if (!s.basic.contains(i))
                    os << "nonbasic";
                else
                    for (const auto& c : s.alphaRow(i).coeffs)
                        put(os, c);
            });
    for (std::uint32_t i = 0; i < s.numVars; ++i)
        line("var " + std::to_string(i), [&](std::ostream& os) {
            put(os, s.values[i]);
            put(os, s.lower[i]);
            put(os, s.upper[i]);
        });
    line("basic", [&](std::ostream& os) { put(os, s.basic); });
    line("nonbasic", [&](std::ostream& os) { put(os, s.nonbasic); });
    line("broken", [&](std::ostream& os) { put(os, s.broken); });
    line("flags", [&](std::ostream& os) { os << s.satisfied << ' ' << s.relaxed; });
    line("counters", [&](std::ostream& os) { os << s.pivotCount << ' ' << s.pivotUpdateCount; });
    return lines;
}

inline ::testing::AssertionResult sameState(const std::vector<std::string>& a,
                                            const std::vector<std::string>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " lines against " << b.size();
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k])
            return ::testing::AssertionFailure()
                   << "first difference:\n  " << a[k] << "\n  " << b[k];
    return ::testing::AssertionSuccess();
}
