/*
 * Draws a one-line status for a running check, driven by its callbacks. A phase other than
 * Answered records the solver and may redraw; pivots then redraw from that solver's live counters.
 * Answered counts the check, forgets the solver and erases the line. The length last drawn is kept
 * between calls, so that a shorter line or the final wipe can cover the old text.
 */
#include "hybrid/progress_meter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hybrid/hybrid_solver.h"

namespace {

constexpr auto drawInterval = std::chrono::milliseconds(250);

const char* phaseName(CheckPhase phase) {
    switch (phase) {
    case CheckPhase::FloatCheck:
        return "float check";
    case CheckPhase::Transfer:
        return "basis transfer";
    case CheckPhase::ExactCheck:
        return "exact check";
    case CheckPhase::Answered:
        break;
    }
    return "answered";
}

// Columns of the terminal at fd, less one so that the line never wraps; 79 when unknown.
std::size_t usableColumns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1u;
    return 79;
}

} // namespace

ProgressMeter::ProgressMeter(std::string p, int f) : program(std::move(p)), fd(f) {}

ProgressMeter::~ProgressMeter() {
    // Uninstalls only itself: another meter may have been installed since.
    if (checkProgress() == this)
        setCheckProgress(nullptr);
    wipe();
}

void ProgressMeter::phase(const HybridSolver& s, CheckPhase p) {
    if (p == CheckPhase::Answered) {
        ++checks;
        solver = nullptr;
        wipe();
        return;
    }
    solver = &s;
    current = p;
    drawIfDue();
}

void ProgressMeter::pivoted() {
    // Between checks there is no solver, and drawIfDue reads its counters through the pointer.
    if (solver != nullptr)
        drawIfDue();
}

void ProgressMeter::startRun(std::uint64_t r) { run = r; }

void ProgressMeter::drawIfDue() {
    const Clock::time_point now = Clock::now();
    if (now < nextDraw)
        return;
    // Counted from this drawing, not from the previous due time, so a long silence is not followed
    // by a burst of redraws.
    nextDraw = now + drawInterval;
    const double seconds = std::chrono::duration<double>(now - start).count();
    char head[32], tail[96];
    std::snprintf(head, sizeof head, "%.1f s, ", seconds);
    std::snprintf(tail, sizeof tail, ", %s, pivots %u float %u exact", phaseName(current),
                  solver->onFloat([](const auto& f) { return f.pivotCount; }),
                  solver->side == ExactSide::Tableau ? solver->exactSimplex.pivotCount
                                                     : solver->factorizedSimplex.pivotCount);
    std::string line = "\r" + program + ": " + head;
    if (run > 0)
        line += "run " + std::to_string(run) + ", ";
    line += "check " + std::to_string(checks + 1) + tail;
    // One more than the columns, for the carriage return that takes none: on 80 columns, 79 are
    // usable and the string may hold 80 characters.
    const std::size_t width = usableColumns(fd) + 1;
    if (line.size() > width)
        line.resize(width);
    const std::size_t length = line.size() - 1;
    // A line of 52 characters after one of 60 gets 8 spaces. Only the 52 are remembered, since the
    // padding has already blanked the rest.
    if (length < shown)
        line.append(shown - length, ' ');
    shown = length;
    write(line);
}

void ProgressMeter::wipe() {
    if (shown == 0)
        return;
    // A carriage return, the spaces, and another that leaves the cursor at the line's start for
    // whatever is printed next.
    std::string blank(shown + 2, ' ');
    blank.front() = blank.back() = '\r';
    write(blank);
    shown = 0;
}

void ProgressMeter::write(const std::string& text) {
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

ProgressMeter* showProgressOnTerminal(const std::string& program) {
    if (!::isatty(STDERR_FILENO))
        return nullptr;
    // Built by the first call; later calls return the same meter, still with the first program
    // name.
    static ProgressMeter meter(program, STDERR_FILENO);
    setCheckProgress(&meter);
    return &meter;
}
