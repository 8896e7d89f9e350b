// A set of variable indices with a fixed capacity: one byte per index, no member count.
// Membership changes and tests are single byte accesses, so many threads may test membership
// at once while nobody writes. Walks go in ascending order:
//     for (i = s.first(); i != s.capacity; i = s.next(i)) ...
// and since next() does not need i to be a member, the visit may erase i.
#pragma once

#include <cstdint>
#include <memory>

struct IndexSet {
    std::uint32_t capacity;                 // indices 0 .. capacity-1 can be members
    std::unique_ptr<unsigned char[]> flags; // flags[i] != 0 when i is a member

    explicit IndexSet(std::uint32_t cap);
    IndexSet(const IndexSet&) = delete;
    IndexSet& operator=(const IndexSet&) = delete;

    void insert(std::uint32_t i) { flags[i] = 1; }
    void erase(std::uint32_t i) { flags[i] = 0; }
    bool contains(std::uint32_t i) const { return flags[i] != 0; }
    // The least member, or capacity when the set is empty.
    std::uint32_t first() const { return scanFrom(0); }
    // The least member greater than i, or capacity when there is none.
    std::uint32_t next(std::uint32_t i) const { return scanFrom(i + 1); }
    bool empty() const { return first() == capacity; }
    // Room for indices up to cap-1 (cap >= capacity), the members kept; no one may read the
    // set meanwhile.
    void grow(std::uint32_t cap);

  private:
    // The least member at or after position from.
    std::uint32_t scanFrom(std::uint32_t from) const;
};
