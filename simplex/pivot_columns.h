// The columns a pivot's row update writes, in the forms the two number kinds walk them.
#pragma once

#include <cstdint>
#include <vector>

// The nonbasic variables after the exchange: their ascending list, and the same set as one
// flag byte per variable (the engine's `nonbasic` set, read only while the update runs).
// Walked like the list.
struct PivotColumns {
    const std::vector<std::uint32_t>* list; // ascending
    const unsigned char* flags;             // flags[j] != 0 exactly for j in list
    std::vector<std::uint32_t>::const_iterator begin() const { return list->begin(); }
    std::vector<std::uint32_t>::const_iterator end() const { return list->end(); }
};

// The columns 0 .. count-1, walked like a list of indices.
struct AllColumns {
    struct Iterator {
        std::uint32_t j;
        std::uint32_t operator*() const { return j; }
        Iterator& operator++() {
            ++j;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return j != other.j; }
    };
    std::uint32_t count;
    Iterator begin() const { return Iterator{0}; }
    Iterator end() const { return Iterator{count}; }
};
