// How a command ends when it cannot go on: memory that cannot be had, or output that cannot be
// written. Either way one line on standard error says why and the status is 1, so that a lost
// result is never taken for a finished run.
#pragma once

#include <ostream>
#include <string>

// Names the command in every failure line and routes GMP's allocations through functions that
// end the process with the out-of-memory line instead of aborting. Called once by every
// command before its first allocation of numbers.
void installFailureHandlers(const std::string& program);

// Writes "<program>: out of memory: the problem is too large for this machine" and ends the
// process with status 1. Safe from any thread; when several threads fail at once, one line is
// written and the others wait for the end.
[[noreturn]] void exitOutOfMemory();

// Ends the process with status 1 and the line "<program>: cannot write to <what>: <reason>"
// when os has failed, errno naming the reason; returns at once otherwise. Called after every
// flush of the result stream, on the main thread.
void checkWritten(std::ostream& os, const char* what);
