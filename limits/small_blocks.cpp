#include "limits/small_blocks.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "limits/failure.h"

namespace {

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t chunkBytes = std::size_t(1) << 16;

// The chunks of every thread, kept until the process ends (a number that outlives this list's
// teardown may still give its block back): blocks move between the threads' lists.
struct Chunks {
    std::mutex lock;
    std::vector<void*> all;
};
Chunks& chunks() {
    static Chunks* c = new Chunks;
    return *c;
}

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr; // the unused rest of the current chunk
    char* end = nullptr;
};

thread_local SizeClass classes[2];

SizeClass& classOf(std::size_t size) { return classes[size > 8 ? 1 : 0]; }

} // namespace

void* smallBlock(std::size_t size) {
    SizeClass& c = classOf(size);
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t bytes = size > 8 ? 16 : 8;
    if (c.next == c.end) {
        void* chunk = std::malloc(chunkBytes);
        if (chunk == nullptr)
            exitOutOfMemory();
        {
            std::lock_guard<std::mutex> guard(chunks().lock);
            chunks().all.push_back(chunk);
        }
        c.next = static_cast<char*>(chunk);
        c.end = c.next + chunkBytes;
    }
    void* b = c.next;
    c.next += bytes;
    return b;
}

void freeSmallBlock(void* block, std::size_t size) {
    SizeClass& c = classOf(size);
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
}
