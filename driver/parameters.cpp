#include "driver/parameters.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "limits/memory_estimate.h"

namespace {

// Digits of a saturated argument shown in its message; the rest is only counted.
constexpr std::size_t shownDigits = 20;

// A converted argument: its value, and its text for messages when strtol saturated.
struct Argument {
    long value;
    std::string shown;
};

// A saturated value is shown as typed: its sign and digits, cut after shownDigits digits,
// with the count of all of them.
Argument convert(const char* text) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != ERANGE)
        return Argument{value, std::to_string(value)};
    const char* begin = text;
    while (std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    const std::size_t sign = *begin == '-' || *begin == '+' ? 1 : 0;
    const std::size_t digits = static_cast<std::size_t>(end - begin) - sign;
    if (digits <= shownDigits)
        return Argument{value, std::string(begin, static_cast<const char*>(end))};
    std::ostringstream shown;
    shown.write(begin, static_cast<std::streamsize>(sign + shownDigits));
    shown << "... (" << digits << " digits)";
    return Argument{value, shown.str()};
}

// Writes one line naming the parameter, its value and the limit when value is outside
// [low, high]; limit says the limit in words.
bool within(const char* name, const Argument& a, long low, long high, const std::string& limit,
            const std::string& program, std::ostream& err) {
    if (a.value >= low && a.value <= high)
        return true;
    err << program << ": " << name << " is " << a.shown << ", but it must lie between " << limit
        << std::endl;
    return false;
}

std::string between(long low, long high) {
    return std::to_string(low) + " and " + std::to_string(high);
}

} // namespace

bool parseParams(const char* const texts[5], BenchParams& params, const std::string& program,
                 std::ostream& err, bool factorized) {
    Argument a[5];
    for (int k = 0; k < 5; ++k)
        a[k] = convert(texts[k]);
    const long maxUnsigned = std::numeric_limits<std::uint32_t>::max();
    const long maxSigned = std::numeric_limits<std::int32_t>::max();
    const long m = a[2].value;
    const std::string blockLimit = m == 0 ? std::string("1 and 1 when numConstraints is 0")
                                          : "1 and numConstraints (" + std::to_string(m) + ")";
    if (!within("runs", a[0], 0, maxUnsigned, between(0, maxUnsigned), program, err) ||
        !within("numVars", a[1], 0, maxUnsigned, between(0, maxUnsigned), program, err) ||
        !within("numConstraints", a[2], 0, maxUnsigned, between(0, maxUnsigned), program, err) ||
        !within("numBlocks", a[3], 1, m == 0 ? 1 : m, blockLimit, program, err) ||
        !within("range", a[4], 1, maxSigned, between(1, maxSigned), program, err))
        return false;
    if (a[1].value + m > maxUnsigned) {
        err << program << ": numVars + numConstraints is " << a[1].value + m
            << ", but it must not exceed " << maxUnsigned << std::endl;
        return false;
    }
    params.runs = static_cast<std::uint32_t>(a[0].value);
    params.numVars = static_cast<std::uint32_t>(a[1].value);
    params.numConstraints = static_cast<std::uint32_t>(m);
    params.numBlocks = static_cast<std::uint32_t>(a[3].value);
    params.range = static_cast<std::int32_t>(a[4].value);

    // Only a run that will happen needs memory.
    if (params.runs == 0)
        return true;
    const std::string refusal =
        memoryRefusal(program, params.numVars, params.numConstraints, params.range, factorized);
    if (!refusal.empty()) {
        err << refusal << std::endl;
        return false;
    }
    return true;
}
