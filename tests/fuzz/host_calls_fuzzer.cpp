// Turns its input into a session of host calls against a controller and a
// host that both answer from the same input. The host calls the plug-in again
// from inside its own requests and the plug-in's dialogs and waits, at points
// and with calls the input picks: polls, commands, registrations, draws,
// posts, the controller going or coming, a ktQuit followed by a new ktInit,
// a DllInit. Whatever they say, the plug-in keeps its promises: no controller
// call while the library is not bound, no plug-in base used once it is gone,
// `connected` only while the library is bound, never more than 100 control
// slots, no value pushed twice unchanged, once the host stops nesting one
// poll brings every enabled flag and pushed value in line with the
// controller, no poll leaves a closed link counted open, nothing but the
// safety move itself moves the machine while it runs, and at unload exactly the settings the session knows are written,
// with the last values set.
#include <fuzzer/FuzzedDataProvider.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <hostcore/parts.h>

#include "plugin/korvex.h"
#include "tests/support/korvex_inside.h"
#include "plugin/plugin_lifetime.h"
#include "common/ui_seam.h"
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

// How deep the host has called in again, and whether it still does.
constexpr int kMaxDepth = 3;
int depth = 0;
bool nesting = true;
// Each ktInit hands the plug-in a context of its own, so a request that comes
// with an older one came through a base the host has quit.
int32_t nextContext = 1;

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

bool SameValue(double a, double b)
{
    return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// The controller's state categories, as the state monitor applies them.
int32_t CategoryOfState(int32_t state)
{
    if (state < 6)
        return 1;
    if (state <= 10)
        return 5;
    if (state <= 15)
        return 4;
    return 3;
}

void CheckLink()
{
    if (current && KorvexInside(*current).link.Connected() && !KorvexInside(*current).link.Cnc())
        Violation("connected while the library is not bound");
}

// The registrations made before the state monitor last applied a category
// are the ones it must have set; later ones stay enabled until the next.
int32_t observedCategory = 0;
int32_t registeredBeforeChange = 0;
void ObserveCategory()
{
    if (current && KorvexInside(*current).monitor.Category() != observedCategory) {
        observedCategory = KorvexInside(*current).monitor.Category();
        registeredBeforeChange = KorvexInside(*current).panel.ControlCount();
    }
}

void HostCall();
void CheckSettled(Korvex& k);

// The host calls in again, a few times, if the input wants it and depth
// allows.
void MaybeNest()
{
    if (!nesting || depth >= kMaxDepth)
        return;
    ++depth;
    for (int call = 0; call < 3 && input->ConsumeBool(); ++call)
        HostCall();
    --depth;
}

// A host whose answers come from the input.
struct FuzzingHost {
    std::map<int32_t, double> lastPushed;  // slot -> value last notified
    std::vector<bool> enabled;             // slot -> as last told
    std::map<std::u16string, double> written;
    int valuePushes = 0;                   // non-NaN value notifications

    static int32_t Callback(int32_t context, HostRequest* request) { return host.Answer(context, request); }

    bool Enabled(int32_t slot)
    {
        if (enabled.size() <= static_cast<size_t>(slot))
            enabled.resize(slot + 1, true);  // a registered control starts enabled
        return enabled[slot];
    }

    void Record(const HostRequest* request)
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
            if (!std::isnan(value))
                ++valuePushes;
        }
        if (request->op == NotifyOp && (request->intValue == NotifyEnable || request->intValue == NotifyDisable)) {
            const int32_t slot = static_cast<int32_t>(*request->doubleValue);
            Enabled(slot);
            enabled[slot] = request->intValue == NotifyEnable;
        }
        if (request->op == SetDoubleOp && request->name)
            written[std::u16string(request->name)] = *request->doubleValue;
    }

    int32_t Answer(int32_t context, HostRequest* request)
    {
        if (!pluginBase || context != pluginBase->hostContext)
            Violation("request through a plug-in base the host has quit");
        CheckLink();
        Record(request);
        // The host may run anything before it answers.
        MaybeNest();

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

// The process list answers from the input, unless the host has made the
// controller go or come.
struct FuzzingProcesses : ProcessWatch {
    int forced = -1;
    bool IsControllerRunning() override
    {
        if (forced >= 0)
            return forced != 0;
        return input->ConsumeIntegralInRange(0, 7) != 0;
    }
};
FuzzingProcesses* processes = nullptr;

// Dialog answers and yields come from the input too; a yield may run a
// nested poll or command, as the host's event loop would.
struct FuzzingUi : UiSeam {
    int MessageBox(const wxString&, const wxString&, long) override
    {
        CheckLink();
        MaybeNest();
        return input->ConsumeBool() ? wxOK : wxCANCEL;
    }
    void Sleep(unsigned long) override {}
    void Yield() override
    {
        CheckLink();
        MaybeNest();
        // The wait has no time limit, so the controller ends its move in the
        // end: when the input says so, and always once it has run out.
        if (controller->state == kMoving && (!input->remaining_bytes() || input->ConsumeBool()))
            controller->state = input->ConsumeBool() ? 12 : input->ConsumeIntegralInRange(-2, 26);
    }
    // Time runs on as the input says, so that slow link attempts and the
    // pauses after them come and go; a host that settles waits out any pause
    // while unlinked, and has a prompt controller once linked, whose whole
    // cycle fits in one poll.
    uint64_t NowMs() override
    {
        if (settling) {
            if (!current || !KorvexInside(*current).link.Connected())
                nowMs += 10000;
        } else if (input->remaining_bytes())
            nowMs += input->ConsumeIntegralInRange<uint64_t>(0, 1000);
        return nowMs;
    }
    static constexpr int32_t kMoving = 19;
    uint64_t nowMs = 0;
    bool settling = false;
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

// Every control code the plug-in knows, in ascending order: the outputs first.
const std::vector<int32_t>& KnownCodes()
{
    static const std::vector<int32_t> codes = [] {
        std::vector<int32_t> known;
        for (const ControlCodeRow& row : kControlCodes)
            for (int32_t code = row.first; code <= row.last; ++code)
                known.push_back(code);
        return known;
    }();
    return codes;
}

int32_t AnyKnownCode()
{
    return KnownCodes()[input->ConsumeIntegralInRange(0, static_cast<int32_t>(KnownCodes().size()) - 1)];
}

// Mostly a known code, sometimes any number at all.
double AnyRegisteredCode()
{
    return input->ConsumeBool() ? AnyDouble() : AnyKnownCode();
}

int32_t AnyCommandCode()
{
    return input->ConsumeBool() ? input->ConsumeIntegralInRange(0, 3100) : AnyKnownCode();
}

// Polls with the controller present or absent, whatever the process list
// would have said.
void PollsWithController(bool running, int polls)
{
    const int before = processes->forced;
    processes->forced = running ? 1 : 0;
    for (int poll = 0; poll < polls; ++poll)
        KorvexInside(*current).poll.Poll();
    processes->forced = before;
}

// A command as the host sends it. A control whose command the poll echoes
// shows the machine's value again at the next push, unchanged or not: the
// host's record of it is forgotten as the plug-in forgets its own.
void Command(Korvex& k, int32_t type, double value)
{
    if (type >= EventCommandBase && EchoesThePoll(RowOfCode((type - EventCommandBase) % kControlCodeSpan))) {
        for (int32_t slot = 0; slot < KorvexInside(k).panel.ControlCount(); ++slot) {
            if (KorvexInside(k).panel.Slot(slot).code == type - EventCommandBase)
                FuzzingHost::host.lastPushed.erase(slot);
        }
    }
    k.OnNotify(type, value);
}

void HostCall()
{
    ObserveCategory();
    Korvex& k = *current;
    switch (input->ConsumeIntegralInRange(0, 16)) {
    case 0: k.OnNotify(EventRegister, AnyRegisteredCode()); break;
    case 1: k.OnNotify(EventEnable, AnyDouble()); break;
    case 2: k.OnNotify(EventPoll, AnyDouble()); break;
    case 3: k.OnNotify(EventMdi, AnyDouble()); break;
    case 4: Command(k, input->ConsumeIntegral<int32_t>(), AnyDouble()); break;
    case 5: Command(k, EventCommandBase + AnyCommandCode(), AnyDouble()); break;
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
        // Inside a request the controller only moves on to another state;
        // between calls it may change in every way.
        if (depth == 0)
            ScriptController();
        else
            controller->state = input->ConsumeIntegralInRange(-2, 26);
        break;
    case 11:
        // ktQuit, then a new ktInit.
        DeletePluginBase();
        ReplacePluginBase(nextContext++, &FuzzingHost::Callback, wxAppConsole::GetInstance());
        break;
    case 12:
        // DllInit.
        ReplacePluginBase(nextContext++, &FuzzingHost::Callback, wxAppConsole::GetInstance());
        k.Initialise(FAKE_CONTROLLER_DIR);
        break;
    case 13: PollsWithController(false, 1); break;
    case 15: {
        // The job stands interrupted away from where it stopped, so that a
        // start runs the safety move.
        FakeController& c = *controller;
        c.state = input->ConsumeIntegralInRange(11, 15);
        c.pause.toolChange = 0;
        c.pause.resumeAllowed = 1;
        c.pause.pausePosition.x = c.machine.x + 1.0;
        Command(k, EventCommandBase + CodeStart, 1.0);
        break;
    }
    case 14: PollsWithController(true, input->ConsumeIntegralInRange(1, 6)); break;
    default:
        // A spell in which the host stops nesting, checked as at the end.
        if (depth == 0)
            CheckSettled(k);
        break;
    }
    if (KorvexInside(k).panel.ControlCount() > kControlSlotCount)
        Violation("more than 100 control slots");
    CheckLink();
    ObserveCategory();
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// What may not reach the controller while the safety move brings the tool
// back: anything else that moves the machine, changes its coordinates or
// replaces its job or tools. Outputs, spindle, feed and stops pass.
bool MovesDuringSafetyMove(const std::string& call)
{
    static const char* const held[] = {"CncLoadJob(", "CncUpdateToolData(", "CncLoadToolTable(", "CncStartJog(",
                                       "CncStartVelocityTracking(", "CncRunOrResumeJob("};
    for (const char* prefix : held)
        if (StartsWith(call, prefix))
            return true;
    if (!StartsWith(call, "CncRunSingleLine("))
        return false;
    return !(call == "CncRunSingleLine(M3)" || call == "CncRunSingleLine(M5)" ||
             StartsWith(call, "CncRunSingleLine(F ") || StartsWith(call, "CncRunSingleLine(S "));
}

void GuardControllerCalls(const std::string& call)
{
    if (current && !KorvexInside(*current).link.Cnc())
        Violation("controller called while the library is not bound");
    if (current && KorvexInside(*current).safetyMove.Running() && MovesDuringSafetyMove(call))
        Violation("a nested command moved the machine during the safety move");
}

// Once the host stops nesting and the controller stands still, one poll
// (after those that reopen the link) shows the host what a host that never
// nested would see: every control enabled by the state's category, unless
// registered after its last change, and every value as the controller has it.
void CheckSettled(Korvex& k)
{
    nesting = false;
    ui.settling = true;
    // A rest after a poll that overran its budget is waited out.
    ui.nowMs = std::max(ui.nowMs, KorvexInside(k).poll.RestUntilMs());
    ObserveCategory();
    processes->forced = 1;
    controller->connectResult = 6;
    controller->serverConnected = 1;
    controller->stateScript.clear();
    for (int poll = 0; poll < 6; ++poll) {
        KorvexInside(k).poll.Poll();
        if (KorvexInside(k).link.Connected())
            break;
    }
    if (!KorvexInside(k).link.Connected())
        Violation("the link did not reopen with the controller back");
    // A cycle that slow polls left part-way ends in the poll that linked or
    // found the link; the next one reads a whole cycle.
    KorvexInside(k).poll.Poll();
    ObserveCategory();

    FuzzingHost& host = FuzzingHost::host;
    if (KorvexInside(k).monitor.LastState() != controller->state)
        Violation("the state monitor missed the controller's state");
    const bool applied = KorvexInside(k).monitor.Category() != 0;
    if (applied && KorvexInside(k).monitor.Category() != CategoryOfState(KorvexInside(k).monitor.LastState()))
        Violation("the category applied is not that of the last state");
    for (int32_t slot = 0; slot < KorvexInside(k).panel.ControlCount(); ++slot) {
        const ControlSlot& control = KorvexInside(k).panel.Slot(slot);
        if (host.Enabled(slot) != control.enabled)
            Violation("the host was last told another enabled flag than the plug-in keeps");
        const bool wanted = int32_t{KorvexInside(k).monitor.Category()} <= int32_t{control.kind};
        if (applied && control.enabled != wanted && (slot < registeredBeforeChange || !control.enabled)) {
            std::fprintf(stderr, "slot %d code %d kind %d enabled %d, state %d category %d, %d registered before\n",
                         slot, control.code, control.kind, control.enabled, KorvexInside(k).monitor.LastState(), KorvexInside(k).monitor.Category(),
                         registeredBeforeChange);
            Violation("a control is enabled against the state's category");
        }
        auto pushed = host.lastPushed.find(slot);
        const double shown = pushed == host.lastPushed.end() ? kUnknownValue : pushed->second;
        if (!SameValue(shown, control.lastValue))
            Violation("the host shows another value than the plug-in last pushed");
    }
    host.valuePushes = 0;
    KorvexInside(k).poll.Poll();
    if (host.valuePushes != 0)
        Violation("a poll with nothing changed pushed a value");

    // The controller's library closes the link: the next poll drops it.
    controller->serverConnected = 0;
    KorvexInside(k).poll.Poll();
    if (KorvexInside(k).link.Connected())
        Violation("a poll returned with the link closed while the plug-in counts it open");
    controller->serverConnected = 1;
    processes->forced = -1;
    ui.settling = false;
    nesting = true;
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
    depth = 0;
    nesting = true;
    observedCategory = 0;
    registeredBeforeChange = 0;
    controller->Reset();
    controller->logQueries = false;
    controller->onCall = GuardControllerCalls;
    FuzzingHost::host.lastPushed.clear();
    FuzzingHost::host.enabled.clear();
    FuzzingHost::host.written.clear();
    Parts::Get().Reset();
    for (int n = 0; n < 3; ++n)
        Parts::Get().GetTools().List().Add(new RoundTool(n * 7, wxS("T"), 1.0 + n));

    ReplacePluginBase(nextContext++, &FuzzingHost::Callback, wxAppConsole::GetInstance());
    FuzzingProcesses watch;
    processes = &watch;
    {
        auto korvex = std::make_unique<Korvex>();
        KorvexInside(*korvex).link.WatchProcesses(watch);
        KorvexInside(*korvex).link.Initialise(FAKE_CONTROLLER_DIR);
        current = korvex.get();
        if (provider.ConsumeBool() && KorvexInside(*korvex).link.LoadApi())
            korvex->LoadSettings();
        // Most hosts register their whole panel first: every code but the
        // outputs, then outputs while slots remain.
        ObserveCategory();
        if (provider.ConsumeBool()) {
            for (int32_t code : KnownCodes())
                if (code > CodeOutputLast)
                    korvex->OnNotify(EventRegister, code);
            for (int32_t code = 0; KorvexInside(*korvex).panel.ControlCount() < kControlSlotCount; ++code)
                korvex->OnNotify(EventRegister, code);
        }
        while (provider.remaining_bytes())
            HostCall();
        CheckSettled(*korvex);
        nesting = false;

        // Each setting the session knows is written with its last value;
        // the others are not written at all.
        const struct {
            const char16_t* key;
            uint8_t bit;
            double value;
        } expected[] = {
            {u"jogVel", SettingJogVel, KorvexInside(*korvex).settings.jogVel},
            {u"stepSize", SettingStepSize, KorvexInside(*korvex).settings.stepSize},
            {u"autoSync", SettingAutoSync, KorvexInside(*korvex).settings.autoSync ? 1.0 : 0.0},
            {u"autoMonitor", SettingAutoMonitor, KorvexInside(*korvex).settings.autoMonitor ? 1.0 : 0.0},
        };
        const uint8_t known = KorvexInside(*korvex).settings.known;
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
    DeletePluginBase();
    processes = nullptr;
    input = nullptr;
    return 0;
}
