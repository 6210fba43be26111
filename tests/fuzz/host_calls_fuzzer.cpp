// Turns its input into a session of host calls against a controller and a
// host that both answer from the same input, and checks that the plug-in
// keeps its promises whatever they say: no controller call while the
// library is not bound, never more than 100 control slots, no value pushed
// twice unchanged, and at unload exactly the settings the session knows
// written with the last values set.
#include <fuzzer/FuzzedDataProvider.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include <hostcore/parts.h>

#include "plugin/korvex.h"
#include "plugin/ui_seam.h"
#include "stand-ins/controller/fake/fake_controller.h"

namespace {

[[noreturn]] void Violation(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

FakeController* controller = nullptr;
FuzzedDataProvider* input = nullptr;
Korvex* current = nullptr;

double AnyDouble()
{
    static const double special[] = {0.0,
                                     -0.0,
                                     1.0,
                                     -1.0,
                                     1e17,
                                     -1e17,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     1e300,
                                     -1e300,
                                     2147483648.0,
                                     -2147483649.0,
                                     std::numeric_limits<double>::denorm_min()};
    if (input->ConsumeBool())
        return special[input->ConsumeIntegralInRange<size_t>(0, std::size(special) - 1)];
    return input->ConsumeFloatingPoint<double>();
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A host whose answers come from the input.
struct FuzzingHost {
    std::map<int32_t, double> lastPushed;  // slot -> value last notified
    std::map<std::u16string, double> written;

    static int32_t Callback(int32_t, HostRequest* request) { return host.Answer(request); }

    int32_t Answer(HostRequest* request)
    {
        if (request->op == NotifyOp && request->intValue >= NotifyValueBase) {
            const int32_t slot = request->intValue - NotifyValueBase;
            if (slot >= kControlSlotCount)
                Violation("value notification for a slot beyond the registry");
            const double value = *request->doubleValue;
            auto it = lastPushed.find(slot);
            const double before = it == lastPushed.end() ? kUnknownValue : it->second;
            if (value == before)
                Violation("unchanged value pushed again");
            lastPushed[slot] = value;
        }
        if (request->op == SetDoubleOp && request->name)
            written[std::u16string(request->name)] = *request->doubleValue;

        const int mode = input->ConsumeIntegralInRange(0, 3);
        if (mode == 0)
            return 0;            // the request fails
        if (mode == 1)
            return 1;            // success, outputs untouched
        switch (request->op) {   // success with whatever the input says
        case GetBoolOp:
            request->intValue = input->ConsumeIntegral<int32_t>();
            break;
        case GetDoubleOp:
            *request->doubleValue = AnyDouble();
            break;
        case GetStringOp: {
            const int32_t capacity = request->intValue;
            const std::u16string text = [] {
                std::u16string units;
                const size_t length = input->ConsumeIntegralInRange<size_t>(0, 1100);
                for (size_t i = 0; i < length && input->remaining_bytes(); ++i)
                    units.push_back(input->ConsumeIntegral<char16_t>());
                return units;
            }();
            // A careless host may fill the whole buffer and leave no NUL.
            for (int32_t i = 0; i < capacity && static_cast<size_t>(i) < text.size(); ++i)
                request->text[i] = text[i];
            break;
        }
        default:
            break;
        }
        return input->ConsumeIntegral<int32_t>();
    }

    static FuzzingHost host;
};
FuzzingHost FuzzingHost::host;

struct FuzzingProcesses : ProcessWatch {
    bool IsControllerRunning() override { return input->ConsumeIntegralInRange(0, 7) != 0; }
};

void HostCall(int depth);

// Dialog answers and yields come from the input too; a yield may run a
// nested poll or command, as the host's event loop would.
struct FuzzingUi : UiSeam {
    int depth = 0;
    int MessageBox(const wxString&, const wxString&, long) override
    {
        Nested();
        return input->ConsumeBool() ? wxOK : wxCANCEL;
    }
    void Sleep(unsigned long) override {}
    void Yield() override { Nested(); }
    void Nested()
    {
        if (depth >= 2 || !input->ConsumeBool())
            return;
        ++depth;
        HostCall(depth);
        --depth;
    }
};
FuzzingUi ui;

// The controller's answers for the next calls, from the input.
void ScriptController()
{
    FakeController& c = *controller;
    c.state = input->ConsumeIntegralInRange(-2, 26);
    c.connectResult = input->ConsumeBool() ? 6 : input->ConsumeIntegral<int32_t>();
    c.serverConnected = input->ConsumeIntegralInRange(0, 2);
    c.emStop = input->ConsumeBool();
    c.execLine = input->ConsumeIntegral<int32_t>();
    c.interpreterLine = input->ConsumeIntegral<int32_t>();
    c.currentTool = input->ConsumeIntegralInRange(-5, 120);
    c.rawCodes = input->ConsumeBool();
    for (char* text : {c.gcodes, c.mcodes})
        for (int i = 0; i < 80; ++i)
            text[i] = static_cast<char>(input->ConsumeIntegralInRange(c.rawCodes ? 1 : 0, 127));
    c.gcodes[79] = c.rawCodes ? 'G' : 0;
    c.mcodes[79] = c.rawCodes ? 'M' : 0;
    // The records are packed: their fields are assigned one by one, never
    // through a pointer.
    c.machine.x = AnyDouble();
    c.machine.y = AnyDouble();
    c.machine.z = AnyDouble();
    c.machine.a = AnyDouble();
    c.work.x = AnyDouble();
    c.work.y = AnyDouble();
    c.work.z = AnyDouble();
    c.pause.pausePosition.x = AnyDouble();
    c.pause.pausePosition.z = AnyDouble();
    c.feed = AnyDouble();
    c.feedOverride = AnyDouble();
    c.spindle.speed = AnyDouble();
    c.toolZOffset = AnyDouble();
    c.originOffset.z = AnyDouble();
    c.pause.toolChange = input->ConsumeBool();
    c.pause.resumeAllowed = input->ConsumeBool();
    const int point = input->ConsumeIntegralInRange(0, kCncIoPointCount - 1);
    c.ioMissing[point] = input->ConsumeBool();
    c.io[point].value = input->ConsumeIntegral<int32_t>();
    const int tool = input->ConsumeIntegralInRange(0, kCncToolCount - 1);
    std::memset(c.tools[tool].description, input->ConsumeIntegralInRange(1, 255), 80);
    c.tools[tool].diameter = AnyDouble();
    c.tools[tool].length = AnyDouble();
    for (int i = 0; i < 3 && input->remaining_bytes(); ++i)
        c.stateScript.push_back(input->ConsumeIntegralInRange(10, 21));
}

std::u16string AnyHostText(size_t maxLength)
{
    std::u16string units;
    const size_t length = input->ConsumeIntegralInRange<size_t>(0, maxLength);
    for (size_t i = 0; i < length && input->remaining_bytes(); ++i)
        units.push_back(input->ConsumeIntegral<char16_t>());
    return units;
}

void HostCall(int depth)
{
    Korvex& k = *current;
    switch (input->ConsumeIntegralInRange(0, 11)) {
    case 0: k.OnNotify(EventRegister, AnyDouble()); break;
    case 1: k.OnNotify(EventEnable, AnyDouble()); break;
    case 2: k.OnNotify(EventPoll, AnyDouble()); break;
    case 3: k.OnNotify(EventMdi, AnyDouble()); break;
    case 4: k.OnNotify(input->ConsumeIntegral<int32_t>(), AnyDouble()); break;
    case 5: k.OnNotify(EventCommandBase + input->ConsumeIntegralInRange(0, 3100), AnyDouble()); break;
    case 6: k.DrawDisplay(); break;
    case 7: k.OnPostBegin(input->ConsumeIntegral<intptr_t>(), input->ConsumeBool()); break;
    case 8: {
        if (input->ConsumeBool()) {
            k.OnPostEnd(nullptr, input->ConsumeBool());
        } else {
            const std::u16string name = AnyHostText(300);
            k.OnPostEnd(name.c_str(), input->ConsumeBool());
        }
        break;
    }
    case 9: {
        double number = AnyDouble();
        uint8_t sixteen[16] = {};
        PluginCommand command = {};
        command.type = input->ConsumeIntegralInRange(-2, 22);
        command.intValue = input->ConsumeIntegral<int32_t>();
        command.intValue2 = input->ConsumeIntegral<int32_t>();
        const int payload = input->ConsumeIntegralInRange(0, 2);
        command.payload = payload == 0 ? nullptr : payload == 1 ? static_cast<void*>(&number) : sixteen;
        if (pluginBase)
            pluginBase->Dispatch(command);
        break;
    }
    case 10:
        if (depth == 0)
            ScriptController();
        break;
    default:
        if (depth == 0 && input->ConsumeBool())
            k.binding.Unload();
        else
            k.LoadApi();
        break;
    }
    if (k.controlCount > kControlSlotCount)
        Violation("more than 100 control slots");
}

void GuardControllerCalls(const std::string&)
{
    if (current && !current->Cnc())
        Violation("controller called while the library is not bound");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    const std::string path = std::string(FAKE_CONTROLLER_DIR) + "/cncapi.dll";
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (!handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::abort();
    }
    controller = reinterpret_cast<FakeControllerInstanceFn>(dlsym(handle, "FakeControllerInstance"))();
    SetUi(&ui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    input = &provider;
    controller->Reset();
    controller->logQueries = false;
    controller->onCall = GuardControllerCalls;
    FuzzingHost::host.lastPushed.clear();
    FuzzingHost::host.written.clear();
    Parts::Get().Reset();
    for (int n = 0; n < 3; ++n)
        Parts::Get().GetTools().List().Add(new RoundTool(n * 7, wxS("T"), 1.0 + n));

    KTPluginBase base(1, &FuzzingHost::Callback);
    pluginBase = &base;
    apiDirectory = FAKE_CONTROLLER_DIR;
    FuzzingProcesses processes;
    {
        auto korvex = std::make_unique<Korvex>();
        korvex->processes = &processes;
        current = korvex.get();
        if (provider.ConsumeBool() && korvex->LoadApi())
            korvex->LoadSettings();
        while (provider.remaining_bytes())
            HostCall(0);

        // Each setting the session knows is written with its last value;
        // the others are not written at all.
        const struct {
            const char16_t* key;
            uint8_t bit;
            double value;
        } expected[] = {
            {u"jogVel", SettingJogVel, korvex->jogVel},
            {u"stepSize", SettingStepSize, korvex->stepSize},
            {u"autoSync", SettingAutoSync, korvex->autoSync ? 1.0 : 0.0},
            {u"autoMonitor", SettingAutoMonitor, korvex->autoMonitor ? 1.0 : 0.0},
        };
        const uint8_t known = korvex->settingsKnown;
        current = nullptr;
        controller->onCall = nullptr;
        FuzzingHost::host.written.clear();
        korvex.reset();
        const auto& written = FuzzingHost::host.written;
        for (const auto& setting : expected) {
            const auto it = written.find(setting.key);
            const bool wanted = (known & setting.bit) != 0;
            if (wanted != (it != written.end()) || (wanted && !SameBits(it->second, setting.value)))
                Violation("settings written at unload differ from the last values set");
        }
    }
    pluginBase = nullptr;
    input = nullptr;
    return 0;
}
