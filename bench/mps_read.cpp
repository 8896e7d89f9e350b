// mps_read FILE [free|fixed|detect]
//
// The MPS reader alone on one file, for its memory and time on large inputs: reads the model
// (in the form given, detect by default), then prints its rows, columns and entries, the
// file's size, and the process's peak resident size in KiB and per byte of the file. Run it
// under /usr/bin/time -v for the wall time; bench/make_mps.py writes large files to read.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "reader/mps_reader.h"

namespace {

// The value of the "VmHWM:" line of /proc/self/status, in KiB.
long peakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: mps_read FILE [free|fixed|detect]\n");
        return 2;
    }
    const std::string form = argc == 3 ? argv[2] : "detect";
    const MpsForm f = form == "free"    ? MpsForm::Free
                      : form == "fixed" ? MpsForm::Fixed
                                        : MpsForm::Detect;
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mps_read: cannot open %s\n", argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const MpsModel m = readMps(in, argv[1], f);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::uint64_t entries = 0;
        for (const MpsRow& r : m.rows)
            entries += r.terms.size();
        const auto bytes = std::filesystem::file_size(argv[1]);
        const long kb = peakKb();
        std::printf("rows %zu columns %zu entries %llu long values %zu\n", m.rows.size(),
                    m.columns.size(), static_cast<unsigned long long>(entries),
                    m.largeValues.size());
        std::printf("file %llu bytes, read in %.2f s, peak %ld KiB, %.2f bytes per byte\n",
                    static_cast<unsigned long long>(bytes), seconds, kb,
                    1024.0 * static_cast<double>(kb) / static_cast<double>(bytes));
    } catch (const ReadError& e) {
        std::fprintf(stderr, "mps_read: %s\n", e.what());
        return 1;
    }
    return 0;
}
