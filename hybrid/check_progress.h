// What a display of progress hears from the checks of every hybrid solver in the process: the
// phase each check enters and, through the engines' check loops, every few pivots. Everything
// arrives on the thread that checks, between pivots, so the listener may read the solver's
// counters. Without a listener (the default) a check pays one test of a null pointer per
// phase and the engines one per pivot.
#pragma once

#include "simplex/check_listener.h"

struct HybridSolver;

enum class CheckPhase {
    FloatCheck, // the float engine searches for a basis
    Transfer,   // its basis is installed in the exact engine
    ExactCheck, // the exact engine finishes and answers
    Answered,   // the check is over; its answer is about to be printed
};

struct CheckProgress : CheckListener {
    // solver's check enters phase.
    virtual void phase(const HybridSolver& solver, CheckPhase phase) = 0;

  protected:
    ~CheckProgress() = default;
};

// The listener of every hybrid solver built from now on; null for none.
void setCheckProgress(CheckProgress* progress);
CheckProgress* checkProgress();
