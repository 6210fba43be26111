// The controller's API library as it crosses the process boundary: the
// records it hands out or takes, and the signature of each of its 48 entry
// points. The plug-in binds this library at run time; the stand-in controller
// implements it from this same header so both sides agree to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define CNC_CALL __cdecl
#else
#define CNC_CALL
#endif

#pragma pack(push, 1)

// Six values in axis order X, Y, Z, A, B, C.
struct CncAxisValues {
    double x, y, z, a, b, c;
};

// Six participation flags in axis order; nonzero takes part.
struct CncAxisFlags {
    int32_t flag[6];
};

// One entry of the controller's tool table.
struct CncToolRecord {
    int32_t number;
    char description[80];
    double diameter;
    double length;
    double reserved;
    int32_t extra;
};

// The controller's record of the last pause. The controller's own record goes
// on past these 72 bytes; nothing behind them is read.
struct CncPauseStatus {
    int32_t toolChange;
    CncAxisValues pausePosition;
    int32_t resumeAllowed;
    uint8_t unused56[4];
    int32_t output3;
    int32_t output4;
    int32_t output5;
};

struct CncIoStatus {
    uint8_t unused0[8];
    int32_t value;
};

struct CncSpindleStatus {
    uint8_t unused0[4];
    double speed;
};

struct CncJointStatus {
    uint8_t unused0[33];
    int32_t homed;
};

struct CncJointConfig {
    uint8_t unused0[33];
    double maxVelocity;
};

#pragma pack(pop)

static_assert(sizeof(CncAxisValues) == 48, "CncAxisValues is 48 bytes");
static_assert(sizeof(CncAxisFlags) == 24, "CncAxisFlags is 24 bytes");
static_assert(sizeof(CncToolRecord) == 112, "CncToolRecord is 112 bytes");
static_assert(offsetof(CncToolRecord, description) == 4, "description at 4");
static_assert(offsetof(CncToolRecord, diameter) == 84, "diameter at 84");
static_assert(offsetof(CncToolRecord, length) == 92, "length at 92");
static_assert(offsetof(CncToolRecord, reserved) == 100, "reserved at 100");
static_assert(offsetof(CncToolRecord, extra) == 108, "extra at 108");
static_assert(offsetof(CncPauseStatus, pausePosition) == 4, "pausePosition at 4");
static_assert(offsetof(CncPauseStatus, resumeAllowed) == 52, "resumeAllowed at 52");
static_assert(offsetof(CncPauseStatus, output3) == 60, "output3 at 60");
static_assert(offsetof(CncPauseStatus, output4) == 64, "output4 at 64");
static_assert(offsetof(CncPauseStatus, output5) == 68, "output5 at 68");
static_assert(sizeof(CncPauseStatus) == 72, "CncPauseStatus prefix is 72 bytes");
static_assert(offsetof(CncIoStatus, value) == 8, "io value at 8");
static_assert(offsetof(CncSpindleStatus, speed) == 4, "spindle speed at 4");
static_assert(offsetof(CncJointStatus, homed) == 33, "homed at 33");
static_assert(offsetof(CncJointConfig, maxVelocity) == 33, "maxVelocity at 33");

// Entry point signatures, one per name.
extern "C" {
typedef CncPauseStatus*(CNC_CALL* CncGetPauseStatusFn)();
typedef CncSpindleStatus*(CNC_CALL* CncGetSpindleStatusFn)();
typedef CncToolRecord(CNC_CALL* CncGetToolDataFn)(int32_t number);
typedef int32_t(CNC_CALL* CncIsServerConnectedFn)();
typedef int32_t(CNC_CALL* CncConnectServerFn)(const char* name);
typedef int32_t(CNC_CALL* CncDisConnectServerFn)();
typedef int32_t(CNC_CALL* CncLoadJobFn)(const char* path, int32_t* out1, int32_t* out2, int32_t* out3,
                                         int32_t* out4, uint64_t* out5);
typedef int32_t(CNC_CALL* CncLoadToolTableFn)();
typedef int32_t(CNC_CALL* CncUpdateToolDataFn)(CncToolRecord* record, int32_t number);
typedef int32_t(CNC_CALL* CncGetStateFn)();
typedef int32_t(CNC_CALL* CncGetCurrentToolNumberFn)();
typedef const char*(CNC_CALL* CncGetStateTextFn)(int32_t state);
typedef int32_t(CNC_CALL* CncGetCurInterpreterLineFn)();
typedef int32_t(CNC_CALL* CncGetCurExecLineFn)();
typedef CncJointStatus*(CNC_CALL* CncGetJointStatusFn)(int32_t joint);
typedef int32_t(CNC_CALL* CncGetSimulationModeFn)();
typedef int32_t(CNC_CALL* CncGetAllAxesHomedFn)();
typedef int32_t(CNC_CALL* CncGetSingleStepModeFn)();
typedef int32_t(CNC_CALL* CncGetBlocDeleteFn)();
typedef double(CNC_CALL* CncGetActualFeedOverrideFn)();
typedef double(CNC_CALL* CncGetActualFeedFn)();
typedef CncAxisValues(CNC_CALL* CncGetWorkPositionFn)();
typedef CncAxisValues(CNC_CALL* CncGetMachinePositionFn)();
typedef CncIoStatus*(CNC_CALL* CncGetIOStatusFn)(int32_t point);
typedef void(CNC_CALL* CncGetCurrentMcodesTextFn)(char* buffer80);
typedef void(CNC_CALL* CncGetCurrentGcodesTextFn)(char* buffer80);
typedef int32_t(CNC_CALL* CncRunSingleLineFn)(const char* line);
typedef int32_t(CNC_CALL* CncStartJogFn)(double* amounts, double speedFactor, int32_t continuous);
typedef int32_t(CNC_CALL* CncSetOutputFn)(int32_t output, int32_t state);
typedef int32_t(CNC_CALL* CncSetFeedOverrideFn)(double factor);
typedef int32_t(CNC_CALL* CncRewindJobFn)();
typedef int32_t(CNC_CALL* CncResetFn)();
typedef int32_t(CNC_CALL* CncPauseJobFn)();
typedef int32_t(CNC_CALL* CncRunOrResumeJobFn)();
typedef int32_t(CNC_CALL* CncSetSimulationModeFn)(int32_t on);
typedef int32_t(CNC_CALL* CncSingleStepModeFn)(int32_t on);
typedef int32_t(CNC_CALL* CncEnableBlockDeleteFn)(int32_t on);
typedef int32_t(CNC_CALL* CncStopJogFn)(int32_t axis);
typedef int32_t(CNC_CALL* CncGetInputFn)(int32_t input);
typedef int32_t(CNC_CALL* CncAbortJobFn)();
typedef int32_t(CNC_CALL* CncGetEMStopActiveFn)();
typedef int32_t(CNC_CALL* CncMoveToFn)(CncAxisValues target, CncAxisFlags* flags, double speedFactor);
typedef double(CNC_CALL* CncGetActualToolZOffsetFn)();
typedef CncAxisValues(CNC_CALL* CncGetActualOriginOffsetFn)();
typedef int32_t(CNC_CALL* CncSetTrackingVelocityFn)(CncAxisValues velocities, CncAxisFlags flags);
typedef int32_t(CNC_CALL* CncStartVelocityTrackingFn)();
typedef int32_t(CNC_CALL* CncStopTrackingFn)();
typedef CncJointConfig*(CNC_CALL* CncGetJointConfigFn)(int32_t joint);
}

// The 48 names in the order the binding looks them up. X(name) is expanded
// once per entry point wherever the whole set is needed.
#define CNC_API_ENTRY_POINTS(X)                                                                    \
    X(CncGetCurrentToolNumber)                                                                     \
    X(CncGetBlocDelete)                                                                            \
    X(CncGetWorkPosition)                                                                          \
    X(CncGetMachinePosition)                                                                       \
    X(CncGetPauseStatus)                                                                           \
    X(CncGetSpindleStatus)                                                                         \
    X(CncSetTrackingVelocity)                                                                      \
    X(CncStartVelocityTracking)                                                                    \
    X(CncStopTracking)                                                                             \
    X(CncGetJointConfig)                                                                           \
    X(CncGetToolData)                                                                              \
    X(CncIsServerConnected)                                                                        \
    X(CncConnectServer)                                                                            \
    X(CncDisConnectServer)                                                                         \
    X(CncLoadJob)                                                                                  \
    X(CncLoadToolTable)                                                                            \
    X(CncUpdateToolData)                                                                           \
    X(CncGetState)                                                                                 \
    X(CncGetStateText)                                                                             \
    X(CncGetCurInterpreterLine)                                                                    \
    X(CncGetCurExecLine)                                                                           \
    X(CncGetJointStatus)                                                                           \
    X(CncGetSimulationMode)                                                                        \
    X(CncGetAllAxesHomed)                                                                          \
    X(CncGetSingleStepMode)                                                                        \
    X(CncGetActualFeedOverride)                                                                    \
    X(CncGetActualFeed)                                                                            \
    X(CncGetIOStatus)                                                                              \
    X(CncGetCurrentMcodesText)                                                                     \
    X(CncGetCurrentGcodesText)                                                                     \
    X(CncRunSingleLine)                                                                            \
    X(CncStartJog)                                                                                 \
    X(CncSetOutput)                                                                                \
    X(CncSetFeedOverride)                                                                          \
    X(CncRewindJob)                                                                                \
    X(CncReset)                                                                                    \
    X(CncPauseJob)                                                                                 \
    X(CncRunOrResumeJob)                                                                           \
    X(CncSetSimulationMode)                                                                        \
    X(CncSingleStepMode)                                                                           \
    X(CncEnableBlockDelete)                                                                        \
    X(CncStopJog)                                                                                  \
    X(CncGetInput)                                                                                 \
    X(CncAbortJob)                                                                                 \
    X(CncGetEMStopActive)                                                                          \
    X(CncMoveTo)                                                                                   \
    X(CncGetActualToolZOffset)                                                                     \
    X(CncGetActualOriginOffset)

constexpr int kCncEntryPointCount = 48;
constexpr int kCncIoPointCount = 52;
constexpr int kCncToolCount = 99;
