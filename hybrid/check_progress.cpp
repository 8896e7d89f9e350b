/*
 * Keeps one process-wide listener pointer, replaced on each set, never deleted.
 */
#include "hybrid/check_progress.h"

namespace {

CheckProgress* installed = nullptr;

} // namespace

void setCheckProgress(CheckProgress* progress) { installed = progress; }

CheckProgress* checkProgress() { return installed; }
