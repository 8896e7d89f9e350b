// Progress of long runs on a terminal: while a check runs, one line on standard error that
// names the command, the time since the meter started, the run and the check, its phase and
// the pivots of both engines, cut to the terminal's width and redrawn in place (a carriage return,
// then the line padded over the last one) at most four times a second, and wiped before the check's
// answer is printed. The meter reads the clock only when the checks tell it something: at a phase
// and every few pivots.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hybrid/check_progress.h"

class ProgressMeter final : public CheckProgress {
  public:
    // A meter that writes to file descriptor fd, its lines prefixed by program.
    ProgressMeter(std::string program, int fd);
    ~ProgressMeter();
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    void phase(const HybridSolver& solver, CheckPhase phase) override;
    void pivoted() override;
    // The runs of the benchmark: the next checks belong to run number run (from 1).
    void startRun(std::uint64_t run);

  private:
    using Clock = std::chrono::steady_clock;
    void drawIfDue();
    void wipe();
    void write(const std::string& text);

    std::string program;
    int fd;
    Clock::time_point start = Clock::now();
    Clock::time_point nextDraw = start;        // no drawing before this
    const HybridSolver* solver = nullptr;      // whose check is under way; null between checks
    CheckPhase current = CheckPhase::Answered; // its phase
    std::uint64_t run = 0;                     // 0 when not told of runs
    std::uint64_t checks = 0;                  // checks answered so far
    std::size_t shown = 0;                     // characters of the line on the terminal
};

// When standard error is a terminal, a meter for program (prefixing its lines) installed as
// the check progress of every solver built after it; otherwise null, and nothing changes.
// The meter stays until the process ends.
ProgressMeter* showProgressOnTerminal(const std::string& program);
