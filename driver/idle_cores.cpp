#include "driver/idle_cores.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
    const std::string runningLabel = "procs_running ";
    while (std::getline(in, line)) {
        if (line.size() > 3 && line.compare(0, 3, "cpu") == 0 && line[3] >= '0' && line[3] <= '9')
            ++times.processors;
        else if (line.compare(0, runningLabel.size(), runningLabel) == 0)
            times.running = static_cast<unsigned>(std::stoul(line.substr(runningLabel.size())));
    }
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

unsigned idleCoresRunning(const CpuTimes& t) {
    const unsigned others = t.running > 0 ? t.running - 1 : 0;
    return others >= t.processors ? 0 : t.processors - others;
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

// The counters and this process's CPU time when it started, for the share of time since.
const std::optional<CpuTimes> atStart = readCpuTimes();
const std::clock_t clockAtStart = std::clock();

// Ticks of the CPU time counters that pass before the share since the start is read: five a
// processor, 50 ms at the usual 100 a second.
constexpr std::uint64_t ticksPerProcessor = 5;

} // namespace

std::optional<unsigned> measureIdleCores() {
    const std::optional<CpuTimes> now = readCpuTimes();
    if (!now || now->processors == 0)
        return std::nullopt;
    unsigned idle = idleCoresRunning(*now);
    for (int reading = 1; reading < 4; ++reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (const std::optional<CpuTimes> again = readCpuTimes())
            idle = std::max(idle, idleCoresRunning(*again));
    }
    if (atStart && now->total >= atStart->total + ticksPerProcessor * now->processors) {
        // This process's own time since the start is not another's load.
        CpuTimes before = *atStart;
        const double ownTicks = static_cast<double>(std::clock() - clockAtStart) / CLOCKS_PER_SEC *
                                static_cast<double>(sysconf(_SC_CLK_TCK));
        before.idle = before.idle > static_cast<std::uint64_t>(ownTicks)
                          ? before.idle - static_cast<std::uint64_t>(ownTicks)
                          : 0;
        idle = std::min(idle, idleCoresBetween(before, *now));
    }
    return idle;
}
