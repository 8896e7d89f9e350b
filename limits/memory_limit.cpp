#include "limits/memory_limit.h"

#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr double kib = 1024;
constexpr double mib = 1024 * kib;
// Address space that glibc reserves for the malloc arena of each further thread.
constexpr double arenaBytes = 64 * mib;
// glibc's thread stack when RLIMIT_STACK is unlimited.
constexpr double unlimitedStackBytes = 32 * mib;

void take(MemoryLimit& smallest, double bytes, const std::string& reason) {
    if (bytes < 0)
        bytes = 0;
    if (smallest.reason.empty() || bytes < smallest.bytes)
        smallest = MemoryLimit{bytes, reason};
}

// The number after "key:" in a file of such lines (/proc/meminfo, /proc/self/status, in kB),
// or in a file of "key value" lines (memory.stat); negative when absent.
double field(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        double value;
        if (words >> name && (name == key + ":" || name == key) && words >> value)
            return value;
    }
    return -1;
}

// The number a file holds alone; negative when it is missing or says "max".
double number(const std::string& file) {
    std::ifstream in(file);
    double value;
    return in >> value ? value : -1;
}

// The cgroup path of this process for the v1 controller named, or for v2 when controller is
// empty ("" when not found).
std::string cgroupPath(const std::string& controller) {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        // hierarchy-id:controller,controller,...:path
        std::istringstream fields(line);
        std::string id, controllers, path;
        if (!std::getline(fields, id, ':') || !std::getline(fields, controllers, ':') ||
            !std::getline(fields, path))
            continue;
        bool match = controller.empty() ? id == "0" && controllers.empty()
                                        : ("," + controllers + ",").find("," + controller + ",") !=
                                              std::string::npos;
        if (match)
            return path;
    }
    return "";
}

// Limit minus use for the cgroup at path and every one above it, below mount; the file cache
// that can be dropped (inactive_file) counts as free.
void cgroupLimits(MemoryLimit& smallest, const std::string& mount, std::string path,
                  const char* limitFile, const char* usageFile, const char* inactiveKey,
                  const std::string& reason) {
    for (;;) {
        const std::string dir = mount + path;
        double limit = number(dir + "/" + limitFile);
        double usage = number(dir + "/" + usageFile);
        // v1 reports "no limit" as a number near 2^63.
        if (limit > 0 && limit < 1e18 && usage >= 0) {
            double inactive = field(dir + "/memory.stat", inactiveKey);
            take(smallest, limit - usage + (inactive > 0 ? inactive : 0), reason);
        }
        if (path.empty() || path == "/")
            return;
        std::size_t slash = path.rfind('/');
        path = slash == std::string::npos ? "" : path.substr(0, slash);
    }
}

} // namespace

// Every further thread needs its stack, or the team cannot start. glibc then reserves a malloc
// arena for each thread as long as the address space has 64 MiB for one, and falls back to a
// shared arena when it has not; whatever the arenas reserve is lost to the main thread's
// tableaux, so the free figure is what is left after as many arenas as fit.
double addressSpaceFree(double room, int threads, double stackBytes) {
    const double further = threads > 1 ? threads - 1 : 0;
    room -= further * stackBytes;
    if (room <= 0)
        return 0;
    return room - std::min(further, std::floor(room / arenaBytes)) * arenaBytes;
}

MemoryLimit memoryLimit() {
    MemoryLimit smallest;
    double available = field("/proc/meminfo", "MemAvailable");
    if (available >= 0)
        take(smallest, available * kib, "MemAvailable in /proc/meminfo");

    const std::string v2 = cgroupPath("");
    for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
        cgroupLimits(smallest, mount, v2, "memory.max", "memory.current", "inactive_file",
                     "the cgroup's memory.max");
    const std::string v1 = cgroupPath("memory");
    if (!v1.empty())
        cgroupLimits(smallest, "/sys/fs/cgroup/memory", v1, "memory.limit_in_bytes",
                     "memory.usage_in_bytes", "total_inactive_file",
                     "the cgroup's memory.limit_in_bytes");

    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const double used = field("/proc/self/status", "VmSize") * kib;
        const int threads = omp_get_max_threads();
        rlimit stack{};
        const double stackBytes =
            getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                ? static_cast<double>(stack.rlim_cur)
                : unlimitedStackBytes;
        std::string reason = "ulimit -v (RLIMIT_AS)";
        if (threads == 2)
            reason += ", less the stack and malloc arena of 1 further thread";
        else if (threads > 2)
            reason += ", less the stacks and malloc arenas of " + std::to_string(threads - 1) +
                      " further threads";
        take(smallest,
             addressSpaceFree(static_cast<double>(limit.rlim_cur) - used, threads, stackBytes),
             reason);
    }
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        double used = field("/proc/self/status", "VmData") * kib;
        take(smallest, static_cast<double>(limit.rlim_cur) - used, "ulimit -d (RLIMIT_DATA)");
    }

    if (smallest.reason.empty()) {
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages > 0 && pageSize > 0)
            take(smallest, static_cast<double>(pages) * static_cast<double>(pageSize),
                 "the machine's physical memory");
    }
    return smallest;
}
