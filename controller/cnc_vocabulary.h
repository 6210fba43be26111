// The controller's numbers that both sides of cncapi.dll agree on: the
// states the plug-in tells apart, the I/O points with a fixed role, the
// connect answer of a link that is up, and the axes. The plug-in reads the
// controller through these names and the stand-in controller reports
// through them.
#pragma once

#include <cstdint>

#include "controller/cnc_abi.h"

// Controller states, as CncGetState reports them. The numbers between the
// named ones mean something to the controller alone; the plug-in takes them
// through the ranges.
namespace CncState {
// Standing with nothing to do: the one state in which a job may be loaded.
constexpr int32_t Ready = 2;
// 3 to 5: stopped on a fault that a reset clears.
constexpr int32_t FirstFault = 3;
constexpr int32_t LastFault = 5;
// 6 to 10: a job, a single line or homing runs; 6 is a job running.
constexpr int32_t JobRunning = 6;
constexpr int32_t LastRunning = 10;
// 11 to 15: the job stands interrupted and resumes by way of the safety move.
constexpr int32_t FirstInterrupted = 11;
// Interrupted and at rest: each move of the safety move has to end here.
constexpr int32_t Paused = 12;
constexpr int32_t LastInterrupted = 15;
// From 16: manual motion outside a job.
constexpr int32_t Tracking = 16;
constexpr int32_t Jogging = 17;
// A move the plug-in ordered with CncMoveTo is under way.
constexpr int32_t Moving = 19;
// The state the state monitor takes as last seen before its first run: a
// controller that reports it first leaves the controls as they registered.
constexpr int32_t AssumedAtStart = 24;

constexpr bool IsFault(int32_t state)
{
    return state >= FirstFault && state <= LastFault;
}

constexpr bool IsRunning(int32_t state)
{
    return state >= JobRunning && state <= LastRunning;
}

constexpr bool IsInterrupted(int32_t state)
{
    return state >= FirstInterrupted && state <= LastInterrupted;
}

// The machine moves: a job, a line or homing runs, a jog or tracking goes on
// (the plug-in's or the pendant's), or a move ordered with CncMoveTo.
constexpr bool IsInMotion(int32_t state)
{
    return IsRunning(state) || state == Tracking || state == Jogging || state == Moving;
}
}  // namespace CncState

// I/O points with a role of their own, numbered as CncGetIOStatus,
// CncSetOutput and CncGetInput number them.
namespace CncIo {
// Input 2 reads exactly 1 while the drives are enabled; the drive reset
// writes 0 to output 2.
constexpr int32_t Drives = 2;
// Output 3 runs the spindle.
constexpr int32_t Spindle = 3;
// Outputs 4 and 5, each toggled by a panel control of its own.
constexpr int32_t Output4 = 4;
constexpr int32_t Output5 = 5;
}  // namespace CncIo

// CncConnectServer's answer for a link that is up.
constexpr int32_t kServerLinked = 6;

// X, Y, Z, A, B, C: the axes of every six-element record, and the joints.
constexpr int kCncAxisCount = 6;
// The participation flags of a motion that takes in every axis.
constexpr CncAxisFlags kCncAllAxes = {{1, 1, 1, 1, 1, 1}};
// The members of a six-element record in axis order.
constexpr double CncAxisValues::*kCncAxisMembers[kCncAxisCount] = {
    &CncAxisValues::x, &CncAxisValues::y, &CncAxisValues::z, &CncAxisValues::a, &CncAxisValues::b, &CncAxisValues::c};
