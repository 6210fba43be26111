// The G and M codes that the job scan knows, each with what it does to the
// heights a job's text tells. A job with any other code gives no height: what
// the scan does not know may scale, mirror, rotate or shift the job, move
// relatively or run code that is not in the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class CodeEffect : uint8_t {
    None,             // no bearing on Z: dwell, exact stop, path and feed modes, cancels, spindle, coolant, stops
    Straight,         // G0, G1: to the target
    Arc,              // G2, G3: in the XZ and YZ planes up to the top of the circle
    Probe,            // G38.2 to G38.5: like G1 to the target, stopping anywhere on the way
    Cycle,            // a drilling cycle: its R is a height
    CycleCancel,      // G80
    PlaneXY,          // G17
    PlaneXZ,          // G18
    PlaneYZ,          // G19
    ToolLength,       // G43, G49: the work Z changes under the standing tool
    MachineZ,         // G53: this line's Z is a machine Z
    WorkOffset,       // G54 to G59: only one, selected before the first work height
    Absolute,         // G90
    Relative,         // G91: only on the returns, with zero axis words
    RetractToStart,   // G98: a cycle goes back to the Z it started from
    RetractToR,       // G99: a cycle goes back to its R
    Return,           // G28, G30: by the intermediate point to the reference point, which the file does not give
    ToolChange,       // M6: the Z is unknown after it
};

// Codes of one group exclude each other on a line.
enum class CodeGroup : uint8_t { None, Motion, Plane, Distance, Retract, WorkOffset, Return, Count };

struct KnownCode {
    char letter;      // 'G' or 'M'
    uint8_t number;   // written as a whole number, leading zeros allowed
    int8_t tenth;     // the figure after the point for a code written with one; -1 for none
    CodeEffect effect;
};

// clang-format off
inline constexpr KnownCode kKnownCodes[] = {
    // Motion
    {'G', 0, -1, CodeEffect::Straight},      {'G', 1, -1, CodeEffect::Straight},
    {'G', 2, -1, CodeEffect::Arc},           {'G', 3, -1, CodeEffect::Arc},
    {'G', 38, 2, CodeEffect::Probe},         {'G', 38, 3, CodeEffect::Probe},
    {'G', 38, 4, CodeEffect::Probe},         {'G', 38, 5, CodeEffect::Probe},
    // Dwell and plane
    {'G', 4, -1, CodeEffect::None},          {'G', 9, -1, CodeEffect::None},
    {'G', 17, -1, CodeEffect::PlaneXY},      {'G', 18, -1, CodeEffect::PlaneXZ},
    {'G', 19, -1, CodeEffect::PlaneYZ},
    // Units, compensation and offsets
    {'G', 21, -1, CodeEffect::None},         {'G', 40, -1, CodeEffect::None},
    {'G', 41, -1, CodeEffect::None},         {'G', 42, -1, CodeEffect::None},
    {'G', 43, -1, CodeEffect::ToolLength},   {'G', 49, -1, CodeEffect::ToolLength},
    {'G', 53, -1, CodeEffect::MachineZ},
    {'G', 54, -1, CodeEffect::WorkOffset},   {'G', 55, -1, CodeEffect::WorkOffset},
    {'G', 56, -1, CodeEffect::WorkOffset},   {'G', 57, -1, CodeEffect::WorkOffset},
    {'G', 58, -1, CodeEffect::WorkOffset},   {'G', 59, -1, CodeEffect::WorkOffset},
    // Modes and cancels
    {'G', 15, -1, CodeEffect::None},         {'G', 50, -1, CodeEffect::None},
    {'G', 50, 1, CodeEffect::None},          {'G', 61, -1, CodeEffect::None},
    {'G', 61, 1, CodeEffect::None},          {'G', 64, -1, CodeEffect::None},
    {'G', 67, -1, CodeEffect::None},         {'G', 69, -1, CodeEffect::None},
    {'G', 90, -1, CodeEffect::Absolute},     {'G', 91, -1, CodeEffect::Relative},
    {'G', 91, 1, CodeEffect::None},          {'G', 93, -1, CodeEffect::None},
    {'G', 94, -1, CodeEffect::None},         {'G', 97, -1, CodeEffect::None},
    // Canned cycles
    {'G', 73, -1, CodeEffect::Cycle},        {'G', 74, -1, CodeEffect::Cycle},
    {'G', 76, -1, CodeEffect::Cycle},        {'G', 80, -1, CodeEffect::CycleCancel},
    {'G', 81, -1, CodeEffect::Cycle},        {'G', 82, -1, CodeEffect::Cycle},
    {'G', 83, -1, CodeEffect::Cycle},        {'G', 84, -1, CodeEffect::Cycle},
    {'G', 85, -1, CodeEffect::Cycle},        {'G', 86, -1, CodeEffect::Cycle},
    {'G', 87, -1, CodeEffect::Cycle},        {'G', 88, -1, CodeEffect::Cycle},
    {'G', 89, -1, CodeEffect::Cycle},
    {'G', 98, -1, CodeEffect::RetractToStart}, {'G', 99, -1, CodeEffect::RetractToR},
    // Returns
    {'G', 28, -1, CodeEffect::Return},       {'G', 30, -1, CodeEffect::Return},
    // Stops, spindle, tool change, coolant, end
    {'M', 0, -1, CodeEffect::None},          {'M', 1, -1, CodeEffect::None},
    {'M', 2, -1, CodeEffect::None},          {'M', 3, -1, CodeEffect::None},
    {'M', 4, -1, CodeEffect::None},          {'M', 5, -1, CodeEffect::None},
    {'M', 6, -1, CodeEffect::ToolChange},    {'M', 7, -1, CodeEffect::None},
    {'M', 8, -1, CodeEffect::None},          {'M', 9, -1, CodeEffect::None},
    {'M', 30, -1, CodeEffect::None},
};
// clang-format on

constexpr CodeGroup GroupOf(CodeEffect effect)
{
    switch (effect) {
    case CodeEffect::Straight:
    case CodeEffect::Arc:
    case CodeEffect::Probe:
    case CodeEffect::Cycle:
    case CodeEffect::CycleCancel:
        return CodeGroup::Motion;
    case CodeEffect::PlaneXY:
    case CodeEffect::PlaneXZ:
    case CodeEffect::PlaneYZ:
        return CodeGroup::Plane;
    case CodeEffect::Absolute:
    case CodeEffect::Relative:
        return CodeGroup::Distance;
    case CodeEffect::RetractToStart:
    case CodeEffect::RetractToR:
        return CodeGroup::Retract;
    case CodeEffect::WorkOffset:
        return CodeGroup::WorkOffset;
    case CodeEffect::Return:
        return CodeGroup::Return;
    default:
        return CodeGroup::None;
    }
}

// The table as a lookup by letter, number and tenth: a code's key, and the
// entry at it, 0 for a code not in the table, else its effect plus 1.
constexpr unsigned kCodeNumbers = 100;
constexpr size_t CodeKey(char letter, unsigned number, int tenth)
{
    return ((letter == 'M' ? kCodeNumbers : 0) + number) * 11 + static_cast<unsigned>(tenth + 1);
}
inline constexpr std::array<uint8_t, 2 * kCodeNumbers * 11> kCodeLookup = [] {
    std::array<uint8_t, 2 * kCodeNumbers * 11> lookup{};
    for (const KnownCode& code : kKnownCodes)
        lookup[CodeKey(code.letter, code.number, code.tenth)] =
            static_cast<uint8_t>(static_cast<uint8_t>(code.effect) + 1);
    return lookup;
}();
