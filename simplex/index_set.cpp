#include "simplex/index_set.h"

#include <cstring>
#include <utility>

IndexSet::IndexSet(std::uint32_t cap) : capacity(cap), flags(new unsigned char[cap]()) {}

void IndexSet::grow(std::uint32_t cap) {
    if (cap <= capacity)
        return;
    std::unique_ptr<unsigned char[]> wider(new unsigned char[cap]());
    std::memcpy(wider.get(), flags.get(), capacity);
    flags = std::move(wider);
    capacity = cap;
}

// Scans eight flag bytes at a time; the first non-zero byte of a word is found from the
// count of trailing zero bits (bytes are laid out little-end first on the targets we build
// for, and the byte-wise tail handles the rest).
std::uint32_t IndexSet::scanFrom(std::uint32_t from) const {
    std::uint32_t i = from;
    const unsigned char* f = flags.get();
    while (i < capacity && (i & 7u) != 0) {
        if (f[i])
            return i;
        ++i;
    }
    while (static_cast<std::uint64_t>(i) + 8 <= capacity) {
        std::uint64_t word;
        std::memcpy(&word, f + i, sizeof word);
        if (word != 0) {
            if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
                return i + static_cast<std::uint32_t>(__builtin_ctzll(word) >> 3);
            break;
        }
        i += 8;
    }
    while (i < capacity && !f[i])
        ++i;
    return i < capacity ? i : capacity;
}
