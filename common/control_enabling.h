// When the host's controls are enabled: the state monitor sorts the
// controller's state into a category, and each control's kind says up to
// which category it stays enabled.
#pragma once

#include <cstdint>

// Coarse classes of the controller's states, ordered from the one that
// allows the most to the one that allows the least.
enum StateCategory : int32_t {
    CategoryNone = 0,           // none applied yet
    CategoryIdle = 1,           // standing, or stopped on a fault
    CategoryManualMotion = 3,   // moving outside a job: tracking, jogging, an ordered move
    CategoryInterrupted = 4,    // a job interrupted, perhaps for a tool change
    CategoryRunning = 5,        // a job, a single line or homing runs
};

// A control's enabling kind: the highest category in which it is enabled.
// Kinds 1 and 2, and 5 and 6, enable in the same categories; the host's
// panels know each by its own number.
enum EnablingKind : int32_t {
    EnabledNever = 0,                                       // disabled once the monitor has run
    EnabledUpToIdle = CategoryIdle,                         // 1
    EnabledBelowManualMotion = CategoryManualMotion - 1,    // 2
    EnabledUnlessRunning = CategoryInterrupted,             // 4
    EnabledUpToRunning = CategoryRunning,                   // 5
    EnabledAlways = 6,                                      // also every code the plug-in does not know
};

constexpr bool IsEnabledIn(EnablingKind kind, StateCategory category)
{
    return static_cast<int32_t>(category) <= static_cast<int32_t>(kind);
}
