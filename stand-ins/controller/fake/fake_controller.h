// A scriptable in-process controller behind the real cncapi.dll interface.
// Tests load the same library file the plug-in binds, reach this object
// through FakeControllerInstance() and set its answers or read its call log.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "controller/cnc_abi.h"
#include "controller/cnc_vocabulary.h"
#include "plugin/library_export.h"

struct FakeController {
    // Answers.
    int32_t connectResult = kServerLinked;
    int32_t serverConnected = 1;
    // What the job, line, mode, reset and jog calls answer: 0 accepted; a
    // library with no link answers -1.
    int32_t commandResult = 0;
    int32_t state = CncState::Ready;
    // States that CncGetState hands out first, one per call, before `state`.
    std::deque<int32_t> stateScript;
    std::string stateText[32];
    const char* stateTextOverride = nullptr;  // when set, returned for every state
    int32_t emStop = 0;
    int32_t allHomed = 1;
    int32_t simulation = 0;
    int32_t singleStep = 0;
    int32_t blockDelete = 0;
    int32_t execLine = 0;
    int32_t interpreterLine = 0;
    char gcodes[80] = "";
    char mcodes[80] = "";
    // When set, the codes texts are copied as these 80 raw bytes (no NUL needed).
    bool rawCodes = false;
    CncAxisValues machine = {};
    CncAxisValues work = {};
    CncAxisValues originOffset = {};
    double toolZOffset = 0.0;
    double feed = 0.0;
    double feedOverride = 1.0;
    CncSpindleStatus spindle = {};
    CncPauseStatus pause = {};
    CncJointStatus joints[kCncAxisCount] = {};
    CncJointConfig jointConfig[kCncAxisCount] = {};
    int32_t currentTool = 0;
    CncIoStatus io[kCncIoPointCount] = {};
    bool ioMissing[kCncIoPointCount] = {};
    std::function<int32_t(int32_t)> input = [](int32_t) { return 0; };
    CncToolRecord tools[kCncToolCount] = {};

    // Every entry point call in order, e.g. "CncSetOutput(7,1)".
    std::vector<std::string> calls;
    bool logQueries = true;  // also log the calls that only read
    // Runs after each call is logged, with the call's log text.
    std::function<void(const std::string&)> onCall;

    // Header-only, so that a test that reached this object through the
    // library's export can call them without linking the library.
    void Reset()
    {
        *this = FakeController();
        for (CncJointConfig& joint : jointConfig)
            joint.maxVelocity = 100.0;
    }

    // The calls whose text starts with `prefix`.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }

    void Record(const std::string& text, bool query)
    {
        if (!query || logQueries)
            calls.push_back(text);
        if (onCall)
            onCall(text);
    }
};

extern "C" LIBRARY_EXPORT FakeController* FakeControllerInstance();
typedef FakeController* (*FakeControllerInstanceFn)();
