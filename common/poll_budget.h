// What one poll, or one opening of the link, may take of the controller's
// time by the UI seam's clock: the host's thread is the machinist's, and a
// jog release waits for the poll under way.
#pragma once

#include <cstdint>

#include "common/ui_seam.h"

constexpr uint64_t kPollBudgetMs = 100;

// Whether the budget counted from `startMs` is spent; reads the clock.
inline bool BudgetSpentSince(uint64_t startMs)
{
    return ClockMs() - startMs >= kPollBudgetMs;
}
