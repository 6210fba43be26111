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

// The 48 entry points in the order the binding looks them up, each as
// X(result, name, (parameters)): the parameters stand in one parenthesised
// group that an expansion uses as it is. Everything that names the whole set
// (the signatures below, the binding's table, the stand-in controllers'
// exports and requests) is expanded from this one list.
#define CNC_API_ENTRY_POINTS(X)                                                                         \
    X(int32_t, CncGetCurrentToolNumber, ())                                                             \
    X(int32_t, CncGetBlocDelete, ())                                                                    \
    X(CncAxisValues, CncGetWorkPosition, ())                                                            \
    X(CncAxisValues, CncGetMachinePosition, ())                                                         \
    X(CncPauseStatus*, CncGetPauseStatus, ())                                                           \
    X(CncSpindleStatus*, CncGetSpindleStatus, ())                                                       \
    X(int32_t, CncSetTrackingVelocity, (CncAxisValues velocities, CncAxisFlags flags))                  \
    X(int32_t, CncStartVelocityTracking, ())                                                            \
    X(int32_t, CncStopTracking, ())                                                                     \
    X(CncJointConfig*, CncGetJointConfig, (int32_t joint))                                              \
    X(CncToolRecord, CncGetToolData, (int32_t number))                                                  \
    X(int32_t, CncIsServerConnected, ())                                                                \
    X(int32_t, CncConnectServer, (const char* name))                                                    \
    X(int32_t, CncDisConnectServer, ())                                                                 \
    X(int32_t, CncLoadJob,                                                                              \
      (const char* path, int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4, uint64_t* out5))   \
    X(int32_t, CncLoadToolTable, ())                                                                    \
    X(int32_t, CncUpdateToolData, (CncToolRecord* record, int32_t number))                              \
    X(int32_t, CncGetState, ())                                                                         \
    X(const char*, CncGetStateText, (int32_t state))                                                    \
    X(int32_t, CncGetCurInterpreterLine, ())                                                            \
    X(int32_t, CncGetCurExecLine, ())                                                                   \
    X(CncJointStatus*, CncGetJointStatus, (int32_t joint))                                              \
    X(int32_t, CncGetSimulationMode, ())                                                                \
    X(int32_t, CncGetAllAxesHomed, ())                                                                  \
    X(int32_t, CncGetSingleStepMode, ())                                                                \
    X(double, CncGetActualFeedOverride, ())                                                             \
    X(double, CncGetActualFeed, ())                                                                     \
    X(CncIoStatus*, CncGetIOStatus, (int32_t point))                                                    \
    X(void, CncGetCurrentMcodesText, (char* buffer80))                                                  \
    X(void, CncGetCurrentGcodesText, (char* buffer80))                                                  \
    X(int32_t, CncRunSingleLine, (const char* line))                                                    \
    X(int32_t, CncStartJog, (double* amounts, double speedFactor, int32_t continuous))                  \
    X(int32_t, CncSetOutput, (int32_t output, int32_t state))                                           \
    X(int32_t, CncSetFeedOverride, (double factor))                                                     \
    X(int32_t, CncRewindJob, ())                                                                        \
    X(int32_t, CncReset, ())                                                                            \
    X(int32_t, CncPauseJob, ())                                                                         \
    X(int32_t, CncRunOrResumeJob, ())                                                                   \
    X(int32_t, CncSetSimulationMode, (int32_t on))                                                      \
    X(int32_t, CncSingleStepMode, (int32_t on))                                                         \
    X(int32_t, CncEnableBlockDelete, (int32_t on))                                                      \
    X(int32_t, CncStopJog, (int32_t axis))                                                              \
    X(int32_t, CncGetInput, (int32_t input))                                                            \
    X(int32_t, CncAbortJob, ())                                                                         \
    X(int32_t, CncGetEMStopActive, ())                                                                  \
    X(int32_t, CncMoveTo, (CncAxisValues target, CncAxisFlags* flags, double speedFactor))              \
    X(double, CncGetActualToolZOffset, ())                                                              \
    X(CncAxisValues, CncGetActualOriginOffset, ())

// Entry point signatures, one per name: CncGetStateFn and so on.
#define CNC_API_SIGNATURE(result, name, parameters) typedef result(CNC_CALL* name##Fn) parameters;
extern "C" {
CNC_API_ENTRY_POINTS(CNC_API_SIGNATURE)
}
#undef CNC_API_SIGNATURE

#define CNC_API_COUNT_ONE(result, name, parameters) +1
constexpr int kCncEntryPointCount = 0 CNC_API_ENTRY_POINTS(CNC_API_COUNT_ONE);
#undef CNC_API_COUNT_ONE
static_assert(kCncEntryPointCount == 48, "the controller's library has 48 entry points");
constexpr int kCncIoPointCount = 52;
constexpr int kCncToolCount = 99;
