/*
 * Ends the process with one line and status 1 when memory or output fails. GMP's three hooks share
 * a size threshold: blocks up to smallBlockBytes come from the small-block allocator, larger ones
 * from malloc, and a failed malloc or realloc goes to exitOutOfMemory. That path writes a
 * ready-made line with plain system calls, while checkWritten can still use streams and a normal
 * exit.
 */
#include "limits/failure.h"

#include "limits/small_blocks.h"

#include <gmp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// The out-of-memory line, composed once when the handlers are installed, since no memory may
// be asked for once allocation has failed.
std::string outOfMemoryLine = "out of memory: the problem is too large for this machine\n";
std::string programName;

// Set by the first thread to run out of memory and never cleared, so later ones wait.
std::atomic_flag ending = ATOMIC_FLAG_INIT;

void writeAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, text, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// GMP's allocation functions may neither return null nor throw through its code.
void* gmpAllocate(std::size_t size) {
    if (size <= smallBlockBytes)
        return smallBlock(size);
    void* block = std::malloc(size);
    if (block == nullptr)
        exitOutOfMemory();
    return block;
}

void gmpFree(void* block, std::size_t size) {
    // No block records its origin: the size GMP passes back decides, so this test must match the
    // one in gmpAllocate.
    if (size <= smallBlockBytes)
        freeSmallBlock(block, size);
    else
        std::free(block);
}

void* gmpReallocate(void* block, std::size_t old, std::size_t size) {
    // realloc may only see blocks that malloc made and that stay above the threshold. Any other
    // change of size allocates anew, copies the smaller of the two sizes and frees the old block
    // under its old size.
    if (old > smallBlockBytes && size > smallBlockBytes) {
        void* moved = std::realloc(block, size);
        if (moved == nullptr)
            exitOutOfMemory();
        return moved;
    }
    void* moved = gmpAllocate(size);
    std::memcpy(moved, block, std::min(old, size));
    gmpFree(block, old);
    return moved;
}

} // namespace

void installFailureHandlers(const std::string& program) {
    programName = program;
    outOfMemoryLine = program + ": out of memory: the problem is too large for this machine\n";
    mp_set_memory_functions(gmpAllocate, gmpReallocate, gmpFree);
}

void exitOutOfMemory() {
    if (ending.test_and_set()) {
        // Another thread is writing the line and ending the process.
        for (;;)
            ::pause();
    }
    writeAll(STDERR_FILENO, outOfMemoryLine.data(), outOfMemoryLine.size());
    ::_exit(1);
}

void checkWritten(std::ostream& os, const char* what) {
    if (os)
        return;
    // Saved first, because writing to std::cerr may change errno.
    const int error = errno;
    std::cerr << programName << ": cannot write to " << what << ": "
              << (error != 0 ? std::strerror(error) : "write error") << std::endl;
    std::exit(1);
}
