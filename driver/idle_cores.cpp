#include "driver/idle_cores.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

std::optional<CpuTimes> parseCpuTimes(const std::string& text) {
    std::istringstream in(text);
    std::string label;
    if (!(in >> label) || label != "cpu")
        return std::nullopt;
    // user nice system idle iowait irq softirq steal; guest and guest_nice follow, counted
    // in user and nice by the kernel already.
    std::uint64_t column[8] = {};
    for (std::uint64_t& value : column)
        if (!(in >> value))
            return std::nullopt;
    CpuTimes times;
    times.idle = column[3] + column[4];
    for (std::uint64_t value : column)
        times.total += value;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (line.size() > 3 && line.compare(0, 3, "cpu") == 0 && line[3] >= '0' && line[3] <= '9')
            ++times.processors;
    return times;
}

unsigned idleCoresBetween(const CpuTimes& before, const CpuTimes& after) {
    if (after.total <= before.total || after.idle < before.idle)
        return after.processors;
    const double idleShare = static_cast<double>(after.idle - before.idle) /
                             static_cast<double>(after.total - before.total);
    const double idle = idleShare * after.processors;
    return idle >= after.processors ? after.processors : static_cast<unsigned>(idle);
}

namespace {

std::optional<CpuTimes> readCpuTimes() {
    std::ifstream file("/proc/stat");
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return parseCpuTimes(text.str());
}

} // namespace

std::optional<unsigned> measureIdleCores() {
    const std::optional<CpuTimes> before = readCpuTimes();
    if (!before)
        return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::optional<CpuTimes> after = readCpuTimes();
    if (!after || after->processors == 0)
        return std::nullopt;
    return idleCoresBetween(*before, *after);
}
