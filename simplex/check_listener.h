// A listener to the check loop: told every pivotsPerNotice-th pivot of a check, on the
// thread that checks and between pivots, so that it may read the engine's counters. An
// engine without one pays a test of a null pointer per pivot.
#pragma once

#include <cstdint>

struct CheckListener {
    static constexpr std::uint32_t pivotsPerNotice = 16;
    // pivotsPerNotice more pivots were made by a check loop.
    virtual void pivoted() = 0;

  protected:
    ~CheckListener() = default;
};
