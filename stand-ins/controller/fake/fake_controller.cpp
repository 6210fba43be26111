#include "stand-ins/controller/fake/fake_controller.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "stand-ins/controller/cnc_exports.h"

namespace {
FakeController fake = [] {
    FakeController initial;
    initial.Reset();
    return initial;
}();

std::string Format(const char* format, ...)
{
    // Sized to the text, so that long lines (a full MDI buffer) are logged whole.
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string Axes(const CncAxisValues& v)
{
    return Format("%g,%g,%g,%g,%g,%g", v.x, v.y, v.z, v.a, v.b, v.c);
}

// Reads are logged only when someone looks, so that a benchmark polling
// the fake measures the plug-in rather than the log.
bool Watched() { return fake.logQueries || fake.onCall; }
void Query(const char* text)
{
    if (Watched())
        fake.Record(text, true);
}
template <typename... Args>
void QueryF(const char* format, Args... args)
{
    if (Watched())
        fake.Record(Format(format, args...), true);
}
int32_t Command(const std::string& text)
{
    fake.Record(text, false);
    return fake.commandResult;
}

// A joint out of range reads joint 0's record.
template <typename Record>
Record* JointRecord(Record (&records)[kCncAxisCount], int32_t joint)
{
    return &records[joint >= 0 && joint < kCncAxisCount ? joint : 0];
}
}  // namespace

FakeController* FakeControllerInstance()
{
    return &fake;
}

// The codes as the controller writes them: a NUL-terminated text, or with
// rawCodes all 80 bytes as they stand.
void CopyCodes(char* buffer, const char* codes)
{
    const size_t length = fake.rawCodes ? 80 : strnlen(codes, 79);
    std::memcpy(buffer, codes, length);
    if (length < 80)
        buffer[length] = '\0';
}

// Connection.
CNC_EXPORT int32_t CncConnectServer(const char* name) { Command(Format("CncConnectServer(%s)", name ? name : "null")); return fake.connectResult; }
CNC_EXPORT int32_t CncIsServerConnected() { Query("CncIsServerConnected()"); return fake.serverConnected; }
CNC_EXPORT int32_t CncDisConnectServer() { Command("CncDisConnectServer()"); return 0; }

// State and texts.
CNC_EXPORT int32_t CncGetState()
{
    Query("CncGetState()");
    if (!fake.stateScript.empty()) {
        const int32_t next = fake.stateScript.front();
        fake.stateScript.pop_front();
        return next;
    }
    return fake.state;
}
CNC_EXPORT const char* CncGetStateText(int32_t state)
{
    QueryF("CncGetStateText(%d)", state);
    if (fake.stateTextOverride)
        return fake.stateTextOverride;
    if (state < 0 || state >= 32)
        return "";
    return fake.stateText[state].c_str();
}
CNC_EXPORT int32_t CncGetEMStopActive() { Query("CncGetEMStopActive()"); return fake.emStop; }
CNC_EXPORT int32_t CncGetAllAxesHomed() { Query("CncGetAllAxesHomed()"); return fake.allHomed; }
CNC_EXPORT int32_t CncGetSimulationMode() { Query("CncGetSimulationMode()"); return fake.simulation; }
CNC_EXPORT int32_t CncGetSingleStepMode() { Query("CncGetSingleStepMode()"); return fake.singleStep; }
CNC_EXPORT int32_t CncGetBlocDelete() { Query("CncGetBlocDelete()"); return fake.blockDelete; }
CNC_EXPORT int32_t CncGetCurExecLine() { Query("CncGetCurExecLine()"); return fake.execLine; }
CNC_EXPORT int32_t CncGetCurInterpreterLine() { Query("CncGetCurInterpreterLine()"); return fake.interpreterLine; }
CNC_EXPORT void CncGetCurrentGcodesText(char* buffer)
{
    Query("CncGetCurrentGcodesText()");
    CopyCodes(buffer, fake.gcodes);
}
CNC_EXPORT void CncGetCurrentMcodesText(char* buffer)
{
    Query("CncGetCurrentMcodesText()");
    CopyCodes(buffer, fake.mcodes);
}

// Positions, feed, spindle, joints and tools in use.
CNC_EXPORT CncAxisValues CncGetMachinePosition() { Query("CncGetMachinePosition()"); return fake.machine; }
CNC_EXPORT CncAxisValues CncGetWorkPosition() { Query("CncGetWorkPosition()"); return fake.work; }
CNC_EXPORT CncAxisValues CncGetActualOriginOffset() { Query("CncGetActualOriginOffset()"); return fake.originOffset; }
CNC_EXPORT double CncGetActualToolZOffset() { Query("CncGetActualToolZOffset()"); return fake.toolZOffset; }
CNC_EXPORT double CncGetActualFeed() { Query("CncGetActualFeed()"); return fake.feed; }
CNC_EXPORT double CncGetActualFeedOverride() { Query("CncGetActualFeedOverride()"); return fake.feedOverride; }
CNC_EXPORT CncSpindleStatus* CncGetSpindleStatus() { Query("CncGetSpindleStatus()"); return &fake.spindle; }
CNC_EXPORT CncPauseStatus* CncGetPauseStatus() { Query("CncGetPauseStatus()"); return &fake.pause; }
CNC_EXPORT CncJointStatus* CncGetJointStatus(int32_t joint)
{
    QueryF("CncGetJointStatus(%d)", joint);
    return JointRecord(fake.joints, joint);
}
CNC_EXPORT CncJointConfig* CncGetJointConfig(int32_t joint)
{
    QueryF("CncGetJointConfig(%d)", joint);
    return JointRecord(fake.jointConfig, joint);
}
CNC_EXPORT int32_t CncGetCurrentToolNumber() { Query("CncGetCurrentToolNumber()"); return fake.currentTool; }

// Inputs and outputs.
CNC_EXPORT CncIoStatus* CncGetIOStatus(int32_t point)
{
    QueryF("CncGetIOStatus(%d)", point);
    if (point < 0 || point >= kCncIoPointCount || fake.ioMissing[point])
        return nullptr;
    return &fake.io[point];
}
CNC_EXPORT int32_t CncSetOutput(int32_t output, int32_t state)
{
    Command(Format("CncSetOutput(%d,%d)", output, state));
    if (output >= 0 && output < kCncIoPointCount)
        fake.io[output].value = state;
    return 0;
}
CNC_EXPORT int32_t CncGetInput(int32_t input) { QueryF("CncGetInput(%d)", input); return fake.input(input); }

// Job control.
CNC_EXPORT int32_t CncLoadJob(const char* path, int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4, uint64_t* out5)
{
    Command(Format("CncLoadJob(%s)", path ? path : "null"));
    if (out1) *out1 = 1;
    if (out2) *out2 = 2;
    if (out3) *out3 = 3;
    if (out4) *out4 = 4;
    if (out5) *out5 = 5;
    return 0;
}
CNC_EXPORT int32_t CncRunOrResumeJob() { return Command("CncRunOrResumeJob()"); }
CNC_EXPORT int32_t CncPauseJob() { return Command("CncPauseJob()"); }
CNC_EXPORT int32_t CncAbortJob() { return Command("CncAbortJob()"); }
CNC_EXPORT int32_t CncRewindJob() { return Command("CncRewindJob()"); }
CNC_EXPORT int32_t CncReset() { return Command("CncReset()"); }
CNC_EXPORT int32_t CncRunSingleLine(const char* line) { return Command(Format("CncRunSingleLine(%s)", line ? line : "null")); }
CNC_EXPORT int32_t CncSetFeedOverride(double factor) { return Command(Format("CncSetFeedOverride(%g)", factor)); }
CNC_EXPORT int32_t CncSetSimulationMode(int32_t on) { return Command(Format("CncSetSimulationMode(%d)", on)); }
CNC_EXPORT int32_t CncSingleStepMode(int32_t on) { return Command(Format("CncSingleStepMode(%d)", on)); }
CNC_EXPORT int32_t CncEnableBlockDelete(int32_t on) { return Command(Format("CncEnableBlockDelete(%d)", on)); }

// Motion.
CNC_EXPORT int32_t CncStartJog(double* amounts, double speedFactor, int32_t continuous)
{
    const CncAxisValues v = {amounts[0], amounts[1], amounts[2], amounts[3], amounts[4], amounts[5]};
    Command(Format("CncStartJog(%s;%g;%d)", Axes(v).c_str(), speedFactor, continuous));
    return 0;
}
CNC_EXPORT int32_t CncStopJog(int32_t axis) { return Command(Format("CncStopJog(%d)", axis)); }
CNC_EXPORT int32_t CncStartVelocityTracking() { return Command("CncStartVelocityTracking()"); }
CNC_EXPORT int32_t CncSetTrackingVelocity(CncAxisValues velocities, CncAxisFlags flags)
{
    Command(Format("CncSetTrackingVelocity(%s;%d%d%d%d%d%d)", Axes(velocities).c_str(), flags.flag[0], flags.flag[1],
                   flags.flag[2], flags.flag[3], flags.flag[4], flags.flag[5]));
    return fake.commandResult;
}
CNC_EXPORT int32_t CncStopTracking() { return Command("CncStopTracking()"); }
#ifndef FAKE_WITHOUT_MOVE_TO
CNC_EXPORT int32_t CncMoveTo(CncAxisValues target, CncAxisFlags* flags, double speedFactor)
{
    // The machine arrives at once where it was sent; a test's hook on the
    // call may then put it elsewhere.
    // The records are byte-packed: the axes are copied as bytes.
    double to[kCncAxisCount], at[kCncAxisCount];
    std::memcpy(to, &target, sizeof to);
    std::memcpy(at, &fake.machine, sizeof at);
    for (int axis = 0; axis < kCncAxisCount; ++axis) {
        if (flags->flag[axis])
            at[axis] = to[axis];
    }
    std::memcpy(&fake.machine, at, sizeof at);
    Command(Format("CncMoveTo(%s;%d%d%d%d%d%d;%g)", Axes(target).c_str(), flags->flag[0], flags->flag[1], flags->flag[2],
                   flags->flag[3], flags->flag[4], flags->flag[5], speedFactor));
    return 0;
}
#endif

// Tool table.
CNC_EXPORT CncToolRecord CncGetToolData(int32_t number)
{
    QueryF("CncGetToolData(%d)", number);
    if (number < 0 || number >= kCncToolCount)
        return CncToolRecord{};
    return fake.tools[number];
}
CNC_EXPORT int32_t CncUpdateToolData(CncToolRecord* record, int32_t number)
{
    Command(Format("CncUpdateToolData(%d,%.79s,%g,%g)", number, record->description, record->diameter, record->length));
    if (number >= 0 && number < kCncToolCount)
        fake.tools[number] = *record;
    return 0;
}
CNC_EXPORT int32_t CncLoadToolTable() { return Command("CncLoadToolTable()"); }
