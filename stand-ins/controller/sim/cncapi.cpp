// cncapi.dll of the simulated controller: the 48 entry points, each one
// request to the server of the instance whose folder holds this file. The
// link has short time limits; while there is no server every query answers
// zero (records: zeroed, pointers still valid) and every command -1, so a
// server that dies mid-call costs the caller at most one time limit. A
// request carries the name of the entry point that sends it (`__func__`),
// the name the server's request table knows it by.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>

#include "controller/cnc_vocabulary.h"
#include "stand-ins/controller/cnc_exports.h"
#include "library_folder.h"
#include "sim_client.h"
#include "wire_format.h"

namespace {

constexpr int kCallTimeoutMs = 500;
constexpr int32_t kNoServer = -1;

struct Link {
    std::mutex gate;
    SimClient server{kCallTimeoutMs};
};

Link& TheLink()
{
    static Link link;
    return link;
}

bool Ask(const WireWriter& request, std::string& reply)
{
    Link& link = TheLink();
    std::lock_guard<std::mutex> lock(link.gate);
    return link.server.IsOpen() && link.server.Call(request.Line(), reply);
}

// The server's answer, or `otherwise` while there is no server or when the
// answer is malformed.
template <typename Value>
Value Answer(const WireWriter& request, Value otherwise = Value())
{
    std::string reply;
    if (!Ask(request, reply))
        return otherwise;
    WireReader in(reply);
    Value value = Read<Value>(in);
    return in.Ok() ? value : otherwise;
}

int32_t AskInt(const WireWriter& request) { return Answer<int32_t>(request); }
int32_t Command(const WireWriter& request) { return Answer<int32_t>(request, kNoServer); }
double AskReal(const WireWriter& request) { return Answer<double>(request); }

CncAxisValues AskAxes(const WireWriter& request)
{
    CncAxisValues values;
    Axes axes = Answer<Axes>(request, Axes{});
    std::memcpy(&values, axes.data(), sizeof values);
    return values;
}

// Copies a text of the server into `buffer`, cut to fit with its terminator;
// asks nothing for a null buffer.
void AskText(const WireWriter& request, char* buffer, size_t capacity)
{
    if (!buffer)
        return;
    std::string text = Answer<std::string>(request);
    size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

template <typename Record>
void AskRecord(const WireWriter& request, Record& record)
{
    std::string reply;
    if (Ask(request, reply)) {
        WireReader in(reply);
        in.Bytes(&record, sizeof record);
    } else {
        std::memset(&record, 0, sizeof record);
    }
}

WireWriter& Flags(WireWriter& request, const CncAxisFlags& flags)
{
    for (int32_t flag : flags.flag)
        request.Int(flag);
    return request;
}

Axes AxesOf(const CncAxisValues& values)
{
    Axes axes;
    std::memcpy(axes.data(), &values, sizeof values);
    return axes;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The record of `joint`, zeroed: joints 0 to 5 have one of each kind, any
// other number gets the spare.
template <typename Record>
Record& ZeroedJointRecord(int32_t joint)
{
    static Record records[kCncAxisCount + 1];
    Record& record = records[InRange(joint, 0, kCncAxisCount - 1) ? joint : kCncAxisCount];
    record = Record();
    return record;
}
}  // namespace

// ---- connection ---------------------------------------------------------------

CNC_EXPORT int32_t CncConnectServer(const char*)
{
    Link& link = TheLink();
    std::lock_guard<std::mutex> lock(link.gate);
    std::string reply;
    if (link.server.IsOpen() && link.server.Call(__func__, reply))
        return kServerLinked;
    return link.server.Open(LibraryFolder()) && link.server.Call(__func__, reply) ? kServerLinked : 0;
}

CNC_EXPORT int32_t CncIsServerConnected()
{
    std::string reply;
    return Ask(WireWriter(__func__), reply) ? 1 : 0;
}

CNC_EXPORT int32_t CncDisConnectServer()
{
    Link& link = TheLink();
    std::lock_guard<std::mutex> lock(link.gate);
    link.server.Close();
    return 0;
}

// ---- state and texts -------------------------------------------------------------

CNC_EXPORT int32_t CncGetState() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetEMStopActive() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetAllAxesHomed() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetSimulationMode() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetSingleStepMode() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetBlocDelete() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetCurExecLine() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetCurInterpreterLine() { return AskInt(WireWriter(__func__)); }
CNC_EXPORT int32_t CncGetCurrentToolNumber() { return AskInt(WireWriter(__func__)); }

CNC_EXPORT const char* CncGetStateText(int32_t state)
{
    static char text[256];
    AskText(WireWriter(__func__).Int(state), text, sizeof text);
    return text;
}

CNC_EXPORT void CncGetCurrentGcodesText(char* buffer80) { AskText(WireWriter(__func__), buffer80, 80); }
CNC_EXPORT void CncGetCurrentMcodesText(char* buffer80) { AskText(WireWriter(__func__), buffer80, 80); }

// ---- positions, feed, spindle, joints ----------------------------------------------

CNC_EXPORT CncAxisValues CncGetMachinePosition() { return AskAxes(WireWriter(__func__)); }
CNC_EXPORT CncAxisValues CncGetWorkPosition() { return AskAxes(WireWriter(__func__)); }
CNC_EXPORT CncAxisValues CncGetActualOriginOffset() { return AskAxes(WireWriter(__func__)); }
CNC_EXPORT double CncGetActualToolZOffset() { return AskReal(WireWriter(__func__)); }
CNC_EXPORT double CncGetActualFeed() { return AskReal(WireWriter(__func__)); }
CNC_EXPORT double CncGetActualFeedOverride() { return AskReal(WireWriter(__func__)); }

CNC_EXPORT CncSpindleStatus* CncGetSpindleStatus()
{
    static CncSpindleStatus status;
    status = CncSpindleStatus();
    status.speed = AskReal(WireWriter(__func__));
    return &status;
}

CNC_EXPORT CncPauseStatus* CncGetPauseStatus()
{
    static CncPauseStatus status;
    AskRecord(WireWriter(__func__), status);
    return &status;
}

CNC_EXPORT CncJointStatus* CncGetJointStatus(int32_t joint)
{
    CncJointStatus& record = ZeroedJointRecord<CncJointStatus>(joint);
    record.homed = AskInt(WireWriter(__func__).Int(joint));
    return &record;
}

CNC_EXPORT CncJointConfig* CncGetJointConfig(int32_t joint)
{
    CncJointConfig& record = ZeroedJointRecord<CncJointConfig>(joint);
    record.maxVelocity = AskReal(WireWriter(__func__).Int(joint));
    return &record;
}

// ---- inputs and outputs ----------------------------------------------------------------

CNC_EXPORT CncIoStatus* CncGetIOStatus(int32_t point)
{
    static CncIoStatus status[kCncIoPointCount];
    if (!InRange(point, 0, kCncIoPointCount - 1))
        return nullptr;
    status[point] = CncIoStatus();
    status[point].value = AskInt(WireWriter(__func__).Int(point));
    return &status[point];
}

CNC_EXPORT int32_t CncSetOutput(int32_t output, int32_t state)
{
    return Command(WireWriter(__func__).Int(output).Int(state));
}

CNC_EXPORT int32_t CncGetInput(int32_t input) { return AskInt(WireWriter(__func__).Int(input)); }

// ---- job control --------------------------------------------------------------------------

CNC_EXPORT int32_t CncLoadJob(const char* path, int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4,
                              uint64_t* out5)
{
    for (int32_t* out : {out1, out2, out3, out4})
        if (out)
            *out = 0;
    if (out5)
        *out5 = 0;
    if (!path)
        return 2;
    std::string reply;
    if (!Ask(WireWriter(__func__).Text(path), reply))
        return kNoServer;
    WireReader in(reply);
    int32_t result = static_cast<int32_t>(in.Int());
    int32_t lines = static_cast<int32_t>(in.Int());
    if (out1 && in.Ok())
        *out1 = lines;
    return in.Ok() ? result : kNoServer;
}

CNC_EXPORT int32_t CncRunOrResumeJob() { return Command(WireWriter(__func__)); }
CNC_EXPORT int32_t CncPauseJob() { return Command(WireWriter(__func__)); }
CNC_EXPORT int32_t CncAbortJob() { return Command(WireWriter(__func__)); }
CNC_EXPORT int32_t CncRewindJob() { return Command(WireWriter(__func__)); }
CNC_EXPORT int32_t CncReset() { return Command(WireWriter(__func__)); }

CNC_EXPORT int32_t CncRunSingleLine(const char* line)
{
    return line ? Command(WireWriter(__func__).Text(line)) : 2;
}

CNC_EXPORT int32_t CncSetFeedOverride(double factor) { return Command(WireWriter(__func__).Real(factor)); }
CNC_EXPORT int32_t CncSetSimulationMode(int32_t on) { return Command(WireWriter(__func__).Int(on)); }
CNC_EXPORT int32_t CncSingleStepMode(int32_t on) { return Command(WireWriter(__func__).Int(on)); }
CNC_EXPORT int32_t CncEnableBlockDelete(int32_t on) { return Command(WireWriter(__func__).Int(on)); }

// ---- motion --------------------------------------------------------------------------------

CNC_EXPORT int32_t CncStartJog(double* amounts, double speedFactor, int32_t continuous)
{
    if (!amounts)
        return 2;
    WireWriter request(__func__);
    for (int axis = 0; axis < kCncAxisCount; ++axis)
        request.Real(amounts[axis]);
    return Command(request.Real(speedFactor).Int(continuous));
}

CNC_EXPORT int32_t CncStopJog(int32_t axis) { return Command(WireWriter(__func__).Int(axis)); }
CNC_EXPORT int32_t CncStartVelocityTracking() { return Command(WireWriter(__func__)); }
CNC_EXPORT int32_t CncStopTracking() { return Command(WireWriter(__func__)); }

CNC_EXPORT int32_t CncSetTrackingVelocity(CncAxisValues velocities, CncAxisFlags flags)
{
    WireWriter request(__func__);
    request.Reals(AxesOf(velocities));
    return Command(Flags(request, flags));
}

CNC_EXPORT int32_t CncMoveTo(CncAxisValues target, CncAxisFlags* flags, double speedFactor)
{
    if (!flags)
        return 2;
    WireWriter request(__func__);
    request.Reals(AxesOf(target));
    return Command(Flags(request, *flags).Real(speedFactor));
}

// ---- tool table -------------------------------------------------------------------------------

CNC_EXPORT CncToolRecord CncGetToolData(int32_t number)
{
    CncToolRecord record;
    AskRecord(WireWriter(__func__).Int(number), record);
    return record;
}

CNC_EXPORT int32_t CncUpdateToolData(CncToolRecord* record, int32_t number)
{
    if (!record)
        return 2;
    return Command(WireWriter(__func__).Int(number).Bytes(record, sizeof *record));
}

CNC_EXPORT int32_t CncLoadToolTable() { return Command(WireWriter(__func__)); }
