// fault_session: one user's session with the machine, played through the
// built plug-in (loaded by path, driven through its eight entry points, as
// the CAM host drives it) against the simulated controller's processes,
// optionally with one fault: an order of the controller's fault plan given
// at the start, by the option its row there names, or one the session
// strikes at a moment of its own:
//   fault_session --simctl PATH --work DIR [--die-at K | --stall-at K MS |
//     --slow-calls MS | --restart-after-poll N | --hang-before-link MS |
//     --hang-while-linked MS | --held-jog-slow MS]
// The session links, resets and enables, homes, posts a job (which loads it
// and pushes the tools), starts, pauses, jogs away by tracking and by a step,
// starts again through the confirmed safety move, has a tool edited in the
// controller for the monitor to see, runs an MDI line and stops, polling on
// past the time a late command takes; no axis may move a second after the
// last stop or the plug-in's stop again. When the
// controller dies it waits for the plug-in to see it go, restarts it and
// carries on, as the user would: the poll has to relink by itself. A restart
// kills both processes between two polls and starts them again; slow calls
// answer every call late; a hang holds every call for a while, before the
// first link or once linked, and the session polls meanwhile as the host's
// timer does. A held jog turning slow is a short session of its own: link,
// home, hold a jog, have every call turn slow while the host's timer polls,
// let go, and poll on.
//
// Besides the sweep's older checks, it keeps for every host call: a command
// that calls the controller either reaches it (a command request arrives at
// the server) or shows its word to the machinist, the link's, the stop's or
// the safety move's text; no poll returns
// with the plug-in counting the link open while the server holds no link of
// the library's; once a link has been opened again, no axis jogs unless the
// session holds its button. It measures the share of wall time spent in host
// calls over the worst 10 s, over a hang's own span and over the worst 10 s
// in which no command runs and no link opens; the time from a jog's release
// to the axis standing; the longest poll and the time a link took to open.
//
// It prints one line of figures and verdicts for the sweep to read, and for
// a run without a fault where the tool push and the safety move lie among
// the calls. Its exit status is 0 when the run held every invariant, 1 when
// one failed, 2 for a run that could not be set up.
#include <algorithm>
#include <cmath>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <hostcore/parts.h>

#include "host/control_registry.h"
#include "stand-ins/controller/sim/fault_orders.h"
#include "stand-ins/controller/sim/machine.h"
#include "stand-ins/host/bench/dialog_answerer.h"
#include "tests/faults/sim_controller.h"
#include "tests/support/plugin_library.h"
#include "tests/support/recording_host.h"

namespace {

using Clock = std::chrono::steady_clock;

// The library gives up on a call after this long.
constexpr double kCallLimitMs = 500.0;
constexpr double kHostCallSlackMs = 1000.0;
// Polls with the controller running before the plug-in attempts the link,
// and the attempt itself.
constexpr int kRelinkPolls = 5;
// A link closed sooner than this after it opened lengthens the plug-in's
// back-off, whose first pause is this long (and a little).
constexpr auto kShortestLink = std::chrono::milliseconds(1000);
constexpr auto kFirstPause = std::chrono::milliseconds(2100);
// The host's poll timer: it starts again this long after each poll returns.
constexpr auto kHostPollGap = std::chrono::milliseconds(50);
// How long after a hang's end the plug-in may take to link again: its
// longest pause between attempts, one attempt, and slack.
constexpr double kAfterHangSeconds = 12.0;
// A call answered late is carried out within this after it was sent: the
// fault plan's stall and a margin.
constexpr double kLateCommandSeconds = 2.5;
// The span over which the host's UI thread is judged.
constexpr double kBlockedWindowSeconds = 10.0;

// The texts by which the command under way tells the machinist that it did
// not reach the controller, or not whole: the link's, the stop's and the
// safety move's. A poll's texts and the state monitor's are no such word.
const char16_t* const kCommandWords[] = {
    u"No link to the controller: command not sent.",
    u"The controller did not answer in time and the link was closed: the command may still be carried out.",
    u"The link to the controller closed as the command was sent: the command may still be carried out.",
    u"Stop sent, but the link to the controller is down: check that the machine has stopped.",
    u"Stop not sent: no link to the controller. Check that the machine has stopped.",
    u"The safety move was not made: the controller's state changed while it waited for confirmation.",
    u"The machine moved while the safety move was waiting for confirmation. Press Start again.",
    u"The safety move stopped: the controller's state changed during the move.",
    u"The safety move stopped: the machine did not arrive where the box said. Nothing more was sent.",
    u"The safety move stopped: the link to the controller was lost. Nothing more was sent.",
};

// The plug-in's word when it stopped the machine again after a late command.
const char16_t kStoppedAgainText[] = u"A late command moved the machine after a Stop: stopped again.";

bool IsCommandWord(const std::u16string& text)
{
    return std::find(std::begin(kCommandWords), std::end(kCommandWords), text) != std::end(kCommandWords);
}
// The value of a connection notice for a link that opened.
constexpr double kLinkOpened = 2.0;
// The title of the safety move's question.
const char kSafetyMoveTitle[] = "Safety move";

// The jog buttons the session holds: plus on Y, then a step plus on Z.
constexpr int32_t kJogYPlus = CodeJogFirst + 2;
constexpr int32_t kJogZPlus = CodeJogFirst + 4;
// The work Y readout, which the held jog's position is seen on.
constexpr int32_t kWorkY = CodeWorkPosFirst + 1;

constexpr int kEditedTool = 2;
constexpr double kEditedDiameter = 3.2;
constexpr double kEditedLength = 26.0;

const char kJob[] =
    "G90 G21\n"
    "G1 X10 F1500\n"
    "G1 Y5\n"
    "G1 X0\n"
    "G1 Y0\n";

// The plan's orders that the session acts on beyond giving them.
constexpr size_t kDieAtCall = FaultOrderIndex("die-at-call");
constexpr size_t kStallAtCall = FaultOrderIndex("stall-at-call");
constexpr size_t kSlowCalls = FaultOrderIndex("slow-calls");
constexpr size_t kHang = FaultOrderIndex("hang");
static_assert(kDieAtCall < kFaultOrderCount && kStallAtCall < kFaultOrderCount && kSlowCalls < kFaultOrderCount &&
                  kHang < kFaultOrderCount,
              "orders of the controller's fault plan");

// The text that gives `order` with its arguments.
std::string OrderText(const FaultOrder& order, int64_t count, int ms)
{
    std::string text = order.name;
    if (order.count)
        text += " " + std::to_string(count);
    if (order.delay)
        text += " " + std::to_string(ms);
    return text;
}

// One of the plan's orders as the command line gives it, for the session's
// start; an argument the order does not read, or an order not given, is 0.
struct GivenOrder {
    int64_t count = 0;
    int ms = 0;
    // An order is given when its first argument is.
    bool Given(const FaultOrder& order) const { return (order.count ? count : ms) > 0; }
};

struct Options {
    std::string simctl;
    std::string work;
    // By the plan's rows.
    std::array<GivenOrder, kFaultOrderCount> orders = {};
    int restartAfterPoll = 0;
    int hangBeforeLinkMs = 0;
    int hangWhileLinkedMs = 0;
    int heldJogSlowMs = 0;

    int64_t DieAt() const { return orders[kDieAtCall].count; }
    int64_t StallAt() const { return orders[kStallAtCall].count; }
    int SlowMs() const { return orders[kSlowCalls].ms; }
};

// The session's own faults, each struck at a moment of the session's: a
// restart after a poll, a hang before the first link or once linked, and
// calls that turn slow while a jog is held.
struct SessionFault {
    const char* option;  // without its dashes
    const char* argument;
    int Options::*value;
};

const SessionFault kSessionFaults[] = {
    {"restart-after-poll", "N", &Options::restartAfterPoll},
    {"hang-before-link", "MS", &Options::hangBeforeLinkMs},
    {"hang-while-linked", "MS", &Options::hangWhileLinkedMs},
    {"held-jog-slow", "MS", &Options::heldJogSlowMs},
};

// Takes the fault option `word` at argv[i] with its arguments, moving `i`
// past them; false for a word that is none, or lacks its arguments.
bool ParseFault(const std::string& word, int argc, char** argv, int& i, Options& options)
{
    for (size_t row = 0; row < kFaultOrderCount; ++row) {
        const FaultOrder& order = kFaultOrders[row];
        const int arguments = (order.count ? 1 : 0) + (order.delay ? 1 : 0);
        if (order.option == nullptr || word != std::string("--") + order.option || i + arguments >= argc)
            continue;
        if (order.count)
            options.orders[row].count = std::atoll(argv[++i]);
        if (order.delay)
            options.orders[row].ms = std::atoi(argv[++i]);
        return true;
    }
    for (const SessionFault& fault : kSessionFaults) {
        if (word == std::string("--") + fault.option && i + 1 < argc) {
            options.*fault.value = std::atoi(argv[++i]);
            return true;
        }
    }
    return false;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool more = i + 1 < argc;
        if (word == "--simctl" && more)
            options.simctl = argv[++i];
        else if (word == "--work" && more)
            options.work = argv[++i];
        else if (!ParseFault(word, argc, argv, i, options))
            return false;
    }
    return !options.simctl.empty() && !options.work.empty();
}

// The faults one run may take: the plan's orders that have an option, then
// the session's own.
std::string FaultUsage()
{
    std::string usage;
    const auto add = [&usage](const char* option, const char* arguments) {
        usage += std::string(usage.empty() ? "" : " | ") + "--" + option + arguments;
    };
    for (const FaultOrder& order : kFaultOrders) {
        if (order.option != nullptr)
            add(order.option, order.count && order.delay ? " K MS" : order.count ? " K" : " MS");
    }
    for (const SessionFault& fault : kSessionFaults)
        add(fault.option, (std::string(" ") + fault.argument).c_str());
    return usage;
}

// A jog under way, by tracking or not.
bool JogUnderWay(int state) { return state == SimState::Tracking || state == SimState::Jogging; }

// A tool record by its meaning, the bytes behind the name's terminator left
// out: what the controller holds must be one whole write, never a mix.
struct ToolFields {
    int32_t number;
    std::string description;
    double diameter, length, reserved;
    int32_t extra;
    bool operator==(const ToolFields& o) const
    {
        return number == o.number && description == o.description && diameter == o.diameter &&
               length == o.length && reserved == o.reserved && extra == o.extra;
    }
};

ToolFields FieldsOf(const CncToolRecord& record)
{
    return {record.number, std::string(record.description, strnlen(record.description, sizeof record.description)),
            record.diameter, record.length, record.reserved, record.extra};
}

struct HostTool {
    int number;
    const char* name;
    double diameter;
    double length;  // < 0: a round tool that is not rotary
};

const HostTool kHostTools[] = {
    {1, "Flat end mill 6 mm", 6.0, -1.0},
    {2, "Ball nose 3 mm", 3.0, 25.0},
    {3, "Drill 2.5 mm", 2.5, 40.0},
};

// Times the moment the simulated axes stand after a jog's release, on a
// control link of its own, while the session is inside the plug-in.
class StandWatch {
public:
    StandWatch(const std::string& simctl, const std::string& dir) : view(simctl, dir) {}
    ~StandWatch()
    {
        if (watcher.joinable())
            watcher.join();
    }
    void Start(Clock::time_point released)
    {
        watcher = std::thread([this, released] {
            if (!view.Attach())
                return;
            const auto deadline = released + std::chrono::seconds(30);
            while (Clock::now() < deadline) {
                const MachineView now = view.View();
                // A controller that went away gives no figure.
                if (!now.read)
                    return;
                if (!JogUnderWay(now.state)) {
                    stoodMs = std::chrono::duration<double, std::milli>(Clock::now() - released).count();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // The time from the release to the axes standing; -1 when the controller
    // could not be watched, or went away.
    double Wait()
    {
        if (watcher.joinable())
            watcher.join();
        return stoodMs;
    }

private:
    SimController view;
    std::thread watcher;
    double stoodMs = -1.0;
};

class SessionApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

class FaultSession {
public:
    explicit FaultSession(const Options& given)
        : options(given), controller(given.simctl, sim_control::PathIn(given.work, "controller"))
    {
    }

    int Run();

private:
    // One call into the plug-in, timed against the calls it made, guarded
    // against anything it throws, checked, and followed by the recovery when
    // the controller died during it. `command` names a command that calls
    // the controller, for the check that it is never lost without a word.
    void HostCall(const std::function<void()>& call, const std::string& command = std::string());
    void Poll();
    void Command(int32_t code, double value = 1.0);
    void Polls(int count)
    {
        for (int i = 0; i < count; ++i)
            Poll();
    }
    // Polls as the host's timer does for `seconds`, or until linked when
    // `untilLinked`; true when linked at the end.
    bool PollLikeTheHost(double seconds, bool untilLinked);
    // Polls as the host's timer does until `done` holds, for up to `seconds`
    // (1.5 s once a fault has struck); whether it held. A poll right after a
    // long one rests, so polls back to back may read nothing.
    bool PollUntil(double seconds, const std::function<bool()>& done);
    // Whether the fault answers calls late, so that a command may be carried out afterwards.
    bool LateAnswers() const
    {
        return options.StallAt() > 0 || options.SlowMs() > 0 || options.hangBeforeLinkMs > 0 ||
               options.hangWhileLinkedMs > 0;
    }
    // Whether a fault has struck, after which what the session waits for may never come.
    bool FaultStruck() const { return died || restarted || (options.StallAt() > 0 && stallCounted); }
    // What the host heard in the requests since `from`: the link's state,
    // the links opened, and whether a command's word to the machinist was shown.
    bool ReadHost(size_t from);
    void Post();
    void Mdi(const char* line);

    // Waits on the controller's own view (no API call) for up to `seconds`;
    // false when it did not come, or the controller died.
    bool WaitFor(const std::function<bool(const MachineView&)>& condition, double seconds = 5.0);
    bool WaitForState(int32_t state, double seconds = 5.0)
    {
        return WaitFor([state](const MachineView& v) { return v.state == state; }, seconds);
    }
    // As a user waits before pressing a control: polls as the host does
    // while the plug-in holds it disabled.
    void UntilEnabled(int32_t code, const char* what);
    void JobToolsAndMdi();
    void HeldJogTurningSlow();
    void AfterDeath();
    void Restart();
    void HangWhileLinked();
    void ResetAndHome();
    // After a relink: an axis that jogs while the session holds no button.
    void CheckNoGhostAfterRelink();
    // The worst share of wall time in host calls over any window of
    // `seconds`, and over the window that starts at `from`.
    double BlockedShare(double seconds) const;
    double BlockedShareFrom(Clock::time_point from, double seconds) const;
    // The same over windows in which no command runs and no link opens.
    double QuietBlockedShare(double seconds) const;
    bool Faulted() const
    {
        // A death counts once it has struck, every other order from the start.
        bool ordered = false;
        for (size_t row = 0; row < kFaultOrderCount; ++row)
            ordered = ordered || (row != kDieAtCall && options.orders[row].Given(kFaultOrders[row]));
        return died || ordered || restarted || options.hangBeforeLinkMs > 0 || options.hangWhileLinkedMs > 0 ||
               options.heldJogSlowMs > 0;
    }

    void Expect(bool held, const char* what);
    bool Ghost();
    bool ToolsWhole(std::string& mixed);
    bool SettingsKept(std::string& differs);
    void Reap();

    const Options options;
    SimController controller;
    RecordingHost host{41};
    std::unique_ptr<PluginLibrary> plugin;
    std::unique_ptr<DialogAnswerer> answerer;

    bool linked = false;
    // A link opened, as the host heard it: the first and every one opened again.
    int linksOpened = 0;
    Clock::time_point linkOpenedAt;  // when the host last heard of a new link
    bool died = false;
    bool restarted = false;
    int polls = 0;
    // The slot of the status text, where the plug-in shows its messages.
    int32_t statusSlot = -1;
    // The code registered in each slot, and the slots the plug-in last
    // disabled (a host registers its controls enabled).
    std::vector<int32_t> slotCodes;
    std::vector<bool> slotDisabled;
    // A jog button the session holds down.
    bool buttonHeld = false;
    int lostSilently = 0;
    int stoppedAgain = 0;  // the plug-in stopped the machine again after a late command
    std::string firstLost;
    int openMismatches = 0;
    bool ghostAfterRelink = false;
    // The library's links at the server after the last host call (-1: no
    // server answered), and whether one was opened again after a loss.
    int64_t serverLinks = -1;
    bool serverLinked = false;
    bool serverLinkLost = false;
    bool relinkedAtServer = false;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> calls;
    // Per host call: a poll that opened no link (no command, no link opening).
    std::vector<bool> quiet;
    // The linked polls: when each began and ended, and the calls it made.
    struct PollRecord {
        Clock::time_point start, end;
        int64_t made;
    };
    std::vector<PollRecord> linkedPolls;
    double linkOpenMs = 0.0;
    double releaseStopMs = -1.0;
    double refreshMs = 0.0;
    double turnPollMs = 0.0;  // the poll in which the calls turned slow
    // From the axes standing after the held jog's release to the panel's
    // work Y showing where the machine stands; -1 not seen.
    double positionAgeMs = -1.0;
    size_t longestFrom = 0;   // the first linked poll the longest is taken from
    bool monitorSaw = false;
    Clock::time_point hangStart;
    int hangMs = 0;
    std::vector<double> linkedPollMs;
    bool raised = false;
    bool stallCounted = false;
    int relinkPolls = -1;
    double slowestMs = 0.0;
    double slowestBoundMs = 0.0;
    bool overBound = false;
    std::string overBoundWhat;
    int64_t postFrom = 0, postTo = 0, jogFrom = 0, jogTo = 0, resumeFrom = 0, resumeTo = 0;
    // Steps that did not do what they should: any in a run without a fault,
    // and the link and restart after a death.
    std::vector<std::string> unmet;
};

void FaultSession::Reap()
{
    // In a process list of its own this program is the first process: the
    // controller's ended programs become its children. Windows keeps no
    // ended process waiting for its parent.
#if !defined(_WIN32)
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
#endif
}

void FaultSession::Expect(bool held, const char* what)
{
    if (!held && !Faulted())
        unmet.push_back(what);
}

void FaultSession::Poll()
{
    const bool wasLinked = linked;
    const int opened = linksOpened;
    const int64_t callsBefore = controller.Calls();
    const auto start = Clock::now();
    HostCall([this] { plugin->DllOnNotify(2, 0.0); });
    const auto end = Clock::now();
    const double spentMs = std::chrono::duration<double, std::milli>(end - start).count();
    quiet.back() = linksOpened == opened;
    if (linksOpened != opened)
        linkOpenMs = std::max(linkOpenMs, spentMs);
    if (wasLinked && linked) {
        linkedPollMs.push_back(spentMs);
        const int64_t callsAfter = controller.Calls();
        linkedPolls.push_back({start, end, callsBefore >= 0 && callsAfter >= callsBefore ? callsAfter - callsBefore : 0});
    }
    // The host goes on with the link as the plug-in counts it: open while
    // the server holds none of the library's is a dead link shown as live.
    if (linked && serverLinks == 0)
        ++openMismatches;
    ++polls;
    if (polls == options.restartAfterPoll && !restarted)
        Restart();
}

void FaultSession::Command(int32_t code, double value)
{
    const bool jog = code >= CodeJogFirst && code <= CodeJogLast;
    const bool setting = code == CodeJogVel || code == CodeStepSize || code == CodeAutoSync ||
                         code == CodeAutoMonitor || code == CodeStepJog;
    if (jog && value != 0.0)
        buttonHeld = true;
    HostCall([this, code, value] { plugin->DllOnNotify(100 + code, value); },
             setting ? std::string() : std::to_string(code) + (value != 0.0 ? "" : "/release"));
    if (jog && value == 0.0)
        buttonHeld = false;
}

bool FaultSession::ReadHost(size_t from)
{
    bool shown = false;
    const std::vector<RecordedRequest>& seen = host.requests;
    for (size_t i = from; i < seen.size(); ++i) {
        const RecordedRequest& r = seen[i];
        if (r.op == NotifyOp && r.intValue == NotifyConnection) {
            linked = r.value == kLinkOpened;
            linksOpened += linked ? 1 : 0;
            if (linked)
                linkOpenedAt = Clock::now();
        }
        if (r.op == NotifyOp && (r.intValue == NotifyEnable || r.intValue == NotifyDisable) && r.value >= 0.0 &&
            r.value < static_cast<double>(slotDisabled.size()))
            slotDisabled[static_cast<size_t>(r.value)] = r.intValue == NotifyDisable;
        if (r.op == SetStringOp && r.text == kStoppedAgainText)
            ++stoppedAgain;
        if (r.op == SetStringOp && IsCommandWord(r.text) && i + 1 < seen.size() &&
            seen[i + 1].op == NotifyOp && seen[i + 1].intValue == NotifyText && seen[i + 1].value == statusSlot)
            shown = true;
    }
    return shown;
}

bool FaultSession::PollLikeTheHost(double seconds, bool untilLinked)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && !(untilLinked && linked)) {
        Poll();
        std::this_thread::sleep_for(kHostPollGap);
    }
    return linked;
}

bool FaultSession::PollUntil(double seconds, const std::function<bool()>& done)
{
    const auto end = Clock::now() + std::chrono::duration<double>(FaultStruck() ? std::min(seconds, 1.5) : seconds);
    while (!done() && Clock::now() < end) {
        Poll();
        std::this_thread::sleep_for(kHostPollGap);
    }
    return done();
}

void FaultSession::HostCall(const std::function<void()>& call, const std::string& command)
{
    const int64_t before = controller.Calls();
    const int64_t commandsBefore = command.empty() ? -1 : controller.Commands();
    const size_t requestsBefore = host.requests.size();
    const size_t boxesBefore = answerer ? answerer->Seen().size() : 0;
    const auto start = Clock::now();
    try {
        call();
    } catch (...) {
        raised = true;
    }
    const auto end = Clock::now();
    calls.emplace_back(start, end);
    quiet.push_back(false);
    const double spent = std::chrono::duration<double, std::milli>(end - start).count();
    // A server that ends cuts its control link at once; its process may
    // take a moment longer to leave the process list.
    const int64_t after = controller.Calls();
    const bool diedNow = !died && after < 0 && controller.WaitServerGone(3.0);
    int64_t made = 0;
    if (diedNow) {
        // The calls it made before the fatal one, and that one.
        made = options.DieAt() - before;
    } else {
        made = before >= 0 && after >= before ? after - before : 0;
        const int64_t stallAt = options.StallAt();
        if (stallAt > 0 && !stallCounted && before >= 0 && stallAt > before && stallAt <= after + 1) {
            stallCounted = true;
            made = std::max<int64_t>(made, stallAt - before);
        }
    }
    const double bound = static_cast<double>(made) * kCallLimitMs + kHostCallSlackMs;
    if (spent > slowestMs) {
        slowestMs = spent;
        slowestBoundMs = bound;
    }
    if (spent > bound && !overBound) {
        overBound = true;
        overBoundWhat = std::to_string(static_cast<long long>(spent)) + "ms>" +
                        std::to_string(static_cast<long long>(bound)) + "ms";
    }
    const bool shown = ReadHost(requestsBefore);
    if (!command.empty()) {
        // A command reached the controller when one of its requests arrived
        // there; the request the server died at did not. One the plug-in
        // declines with a box of its own (a post while the controller is
        // busy) is not lost without a word either; the safety move's
        // question is no such word.
        const int64_t commandsAfter = diedNow ? controller.CommandsBeforeDeath() : controller.Commands();
        const bool reached = commandsBefore >= 0 && commandsAfter > commandsBefore;
        bool boxed = false;
        for (size_t i = boxesBefore; answerer && i < answerer->Seen().size(); ++i)
            boxed = boxed || answerer->Seen()[i].title != kSafetyMoveTitle;
        if (!reached && !shown && !boxed && lostSilently++ == 0)
            firstLost = command;
    }
    // A relink as the server sees it: a link of the library's again after
    // none, whether or not the plug-in told the host.
    serverLinks = controller.Links();
    if (serverLinks > 0 && serverLinkLost)
        relinkedAtServer = true;
    if (serverLinks > 0)
        serverLinked = true;
    else if (serverLinked)
        serverLinkLost = true;
    if ((linksOpened > 1 || relinkedAtServer) && !buttonHeld)
        CheckNoGhostAfterRelink();
    Reap();
    if (diedNow) {
        died = true;
        AfterDeath();
    }
}

// The user finds the controller gone, the host's poll shows the link down,
// the user starts the controller again and presses reset and home once the
// link is back.
void FaultSession::AfterDeath()
{
    if (!controller.WaitBothGone(5.0)) {
        unmet.push_back("controller-did-not-end");
        return;
    }
    Reap();
    Poll();
    if (linked)
        unmet.push_back("link-kept-after-death");
    if (!controller.Start()) {
        unmet.push_back("restart-failed");
        return;
    }
    for (int poll = 1; poll <= 4 * kRelinkPolls && relinkPolls < 0; ++poll) {
        Poll();
        if (linked)
            relinkPolls = poll;
    }
    ResetAndHome();
}

// Both processes killed and started again between two polls: the plug-in
// never sees them gone. The user presses reset and home once the panel
// shows the link back.
void FaultSession::Restart()
{
    restarted = true;
    serverLinkLost = true;
    // A link that closes less than a second after it opened looks to the
    // plug-in like a controller that flaps: the polls wait out the back-off's
    // first pause before they try again, and the relink is counted after it.
    const bool linkYoung = Clock::now() - linkOpenedAt < kShortestLink;
    controller.Stop();
    Reap();
    if (!controller.Start()) {
        unmet.push_back("restart-failed");
        return;
    }
    const int before = linksOpened;
    bool pausedOut = !linkYoung;
    for (int poll = 1; poll <= 4 * kRelinkPolls && relinkPolls < 0; ++poll) {
        Poll();
        if (linked && linksOpened > before) {
            relinkPolls = poll;
        } else if (!linked && !pausedOut) {
            pausedOut = true;
            std::this_thread::sleep_for(kFirstPause);
        }
    }
    ResetAndHome();
}

// The server stops answering for a while with the link open; the host's
// timer polls on meanwhile, and the link has to come back afterwards.
void FaultSession::HangWhileLinked()
{
    hangMs = options.hangWhileLinkedMs;
    hangStart = Clock::now();
    if (!controller.Order(OrderText(kFaultOrders[kHang], 0, hangMs))) {
        unmet.push_back("hang-not-ordered");
        return;
    }
    PollLikeTheHost(hangMs / 1000.0, false);
    if (!PollLikeTheHost(kAfterHangSeconds, true))
        unmet.push_back("no-link-after-hang");
}

void FaultSession::CheckNoGhostAfterRelink()
{
    const auto jogging = [](const MachineView& v) { return v.read && JogUnderWay(v.state); };
    const MachineView first = controller.View();
    if (!jogging(first))
        return;
    // A step runs to its end on its own within a few ticks; a jog nobody
    // holds goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const MachineView second = controller.View();
    if (jogging(second) && second.machine != first.machine)
        ghostAfterRelink = true;
}

double FaultSession::BlockedShareFrom(Clock::time_point from, double seconds) const
{
    const auto to = from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    double inside = 0.0;
    for (const auto& call : calls) {
        const auto start = std::max(call.first, from);
        const auto end = std::min(call.second, to);
        if (end > start)
            inside += std::chrono::duration<double>(end - start).count();
    }
    return inside / seconds;
}

double FaultSession::QuietBlockedShare(double seconds) const
{
    const auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // A window that a command or a link's opening overlaps does not count.
    const auto isQuiet = [&](Clock::time_point from) {
        for (size_t i = 0; i < calls.size(); ++i) {
            if (!quiet[i] && calls[i].second > from && calls[i].first < from + span)
                return false;
        }
        return true;
    };
    double worst = 0.0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (!quiet[i])
            continue;
        for (const Clock::time_point from : {calls[i].first, calls[i].second - span}) {
            if (from >= calls.front().first && from + span <= calls.back().second && isQuiet(from))
                worst = std::max(worst, BlockedShareFrom(from, seconds));
        }
    }
    return worst;
}

double FaultSession::BlockedShare(double seconds) const
{
    // The worst window starts where a call starts or ends where one ends.
    const auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    double worst = 0.0;
    for (const auto& call : calls) {
        worst = std::max(worst, BlockedShareFrom(call.first, seconds));
        worst = std::max(worst, BlockedShareFrom(call.second - span, seconds));
    }
    return worst;
}

void FaultSession::ResetAndHome()
{
    Command(CodeResetDrives);
    Poll();
    Command(CodeHomeAll);
    Expect(WaitFor([](const MachineView& v) { return v.homed && v.state == SimState::Ready; }), "homed");
    Poll();
}

void FaultSession::UntilEnabled(int32_t code, const char* what)
{
    const size_t slot = static_cast<size_t>(std::find(slotCodes.begin(), slotCodes.end(), code) - slotCodes.begin());
    Expect(PollUntil(5.0, [&] { return slot < slotDisabled.size() && !slotDisabled[slot]; }), what);
}

bool FaultSession::WaitFor(const std::function<bool(const MachineView&)>& condition, double seconds)
{
    // Once a fault has struck, what the session waits for may never come
    // (a restarted controller has no job): the user moves on as soon as the
    // machine stands, and sooner in any case.
    const bool faulted = FaultStruck();
    if (faulted)
        seconds = std::min(seconds, 1.5);
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const MachineView view = controller.View();
        if (!view.read)
            return false;
        if (condition(view))
            return true;
        if (faulted && SimState::AtRest(view.state))
            return false;
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FaultSession::Post()
{
    const std::string path = sim_control::PathIn(options.work, "job.nc");
    HostCall([this] { plugin->DllOnPostBegin(0, false); });
    std::ofstream(path) << kJob;
    const std::u16string name(path.begin(), path.end());
    HostCall([this, &name] { plugin->DllOnPostEnd(name.c_str(), false); }, "post");
}

void FaultSession::Mdi(const char* line)
{
    const std::string text = line;
    host.strings[u"MDIText"] = std::u16string(text.begin(), text.end());
    HostCall([this] { plugin->DllOnNotify(4, 0.0); }, "mdi");
}

bool FaultSession::Ghost()
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const MachineView first = controller.View();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const MachineView second = controller.View();
    if (!first.read || !second.read)
        return false;
    return first.machine != second.machine;
}

bool FaultSession::ToolsWhole(std::string& mixed)
{
    for (int32_t number = 1; number <= 98; ++number) {
        CncToolRecord record;
        if (!controller.Tool(number, record)) {
            mixed = "unreadable";
            return false;
        }
        std::vector<ToolFields> whole = {{number, "", 0.0, 0.0, 0.0, 0}, {number, "Unused", 0.0, 0.0, 0.0, 0}};
        for (const HostTool& tool : kHostTools) {
            if (tool.number != number)
                continue;
            const double length = tool.length < 0 ? 0.0 : tool.length;
            whole.push_back({number, tool.name, tool.diameter, length, 0.0, 9});
        }
        if (number == kEditedTool) {
            // The controller's editor writes diameter and length into
            // whatever record it finds.
            const size_t written = whole.size();
            for (size_t i = 0; i < written; ++i) {
                ToolFields edited = whole[i];
                edited.diameter = kEditedDiameter;
                edited.length = kEditedLength;
                whole.push_back(edited);
            }
        }
        const ToolFields held = FieldsOf(record);
        bool found = false;
        for (const ToolFields& candidate : whole)
            found = found || candidate == held;
        if (!found) {
            mixed = "tool" + std::to_string(number) + ":" + held.description;
            return false;
        }
    }
    return true;
}

bool FaultSession::SettingsKept(std::string& differs)
{
    const std::map<std::u16string, double> expected = {
        {u"jogVel", 0.4}, {u"stepSize", 0.5}, {u"autoSync", 1.0}, {u"autoMonitor", 1.0}};
    std::map<std::u16string, double> written;
    for (const RecordedRequest& r : host.WithOp(SetDoubleOp))
        written[r.name] = r.value;
    for (const auto& setting : expected) {
        auto it = written.find(setting.first);
        if (it == written.end() || it->second != setting.second) {
            differs = Narrow(setting.first);
            return false;
        }
    }
    return true;
}

// A jog held while every call turns slow: the host's timer polls on, the
// machinist lets go at a moment of their own and the host takes the release
// as soon as the poll under way returns; then the timer polls on with the
// calls still slow.
void FaultSession::HeldJogTurningSlow()
{
    constexpr auto kHeldAfterTurn = std::chrono::seconds(3);
    constexpr double kPolledAfterRelease = 12.0;
    // The reads of a whole cycle: an idle linked poll's calls but the state
    // read and the link question.
    const int64_t before = controller.Calls();
    Poll();
    const int64_t cycleReads = controller.Calls() - before - 2;
    Command(kJogYPlus, 1.0);
    PollLikeTheHost(0.5, false);
    // The calls turn slow in the middle of a poll, after its state read: the
    // order goes out on a control link of its own as soon as the poll's
    // first call has reached the server.
    bool ordered = false;
    std::thread turn([&] {
        SimController side(options.simctl, controller.Dir());
        if (!side.Attach())
            return;
        const int64_t from = side.Calls();
        while (side.Calls() == from) {
        }
        ordered = side.Order(OrderText(kFaultOrders[kSlowCalls], 0, options.heldJogSlowMs));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Poll();
    turn.join();
    if (!ordered) {
        unmet.push_back("slow-not-ordered");
        return;
    }
    turnPollMs = linkedPollMs.empty() ? 0.0 : linkedPollMs.back();
    longestFrom = linkedPollMs.size();
    const auto releaseAt = Clock::now() + kHeldAfterTurn;
    while (Clock::now() < releaseAt) {
        Poll();
        std::this_thread::sleep_until(std::min(Clock::now() + kHostPollGap, releaseAt));
    }
    StandWatch watch(options.simctl, controller.Dir());
    watch.Start(releaseAt);
    Command(kJogYPlus, 0.0);
    releaseStopMs = watch.Wait();

    // Every value refreshed once: a whole cycle's reads at the rate the
    // polls read them, from the first poll after the release on.
    const size_t firstAfter = linkedPolls.size();
    // The position's age: the session sets no work offset, so the work Y
    // the panel shows is the machine's Y once it has caught up.
    const MachineView stood = controller.View();
    const size_t workY = static_cast<size_t>(std::find(slotCodes.begin(), slotCodes.end(), kWorkY) - slotCodes.begin());
    const auto showsStoodY = [&] {
        for (auto r = host.requests.rbegin(); r != host.requests.rend(); ++r) {
            if (r->op == NotifyOp && r->intValue == NotifyValueBase + static_cast<int32_t>(workY))
                return std::abs(r->value - stood.machine[1]) < 1e-6;
        }
        return false;
    };
    const auto pollingEnds = Clock::now() + std::chrono::duration<double>(kPolledAfterRelease);
    if (releaseStopMs >= 0 && stood.read) {
        const auto stoodAt = releaseAt + std::chrono::duration<double, std::milli>(releaseStopMs);
        while (Clock::now() < pollingEnds) {
            Poll();
            if (showsStoodY()) {
                positionAgeMs = std::chrono::duration<double, std::milli>(Clock::now() - stoodAt).count();
                break;
            }
            std::this_thread::sleep_for(kHostPollGap);
        }
    }
    PollLikeTheHost(std::chrono::duration<double>(pollingEnds - Clock::now()).count(), false);
    int64_t reads = 0;
    for (size_t i = firstAfter; i < linkedPolls.size(); ++i)
        reads += std::max<int64_t>(linkedPolls[i].made - 2, 0);
    if (reads > 0 && linkedPolls.size() > firstAfter) {
        const double spanMs =
            std::chrono::duration<double, std::milli>(linkedPolls.back().end - linkedPolls[firstAfter].start).count();
        refreshMs = static_cast<double>(cycleReads) * spanMs / static_cast<double>(reads);
    }
    controller.Order(OrderText(kFaultOrders[kSlowCalls], 0, 0));
    Polls(2);
}

// The job: posted (which loads it and pushes the tools), started, paused,
// jogged away from, started again through the safety move; a tool edited in
// the controller for the monitor; an MDI line; stop.
void FaultSession::JobToolsAndMdi()
{
    // The job: posted, loaded, tools pushed, started and paused on its way.
    UntilEnabled(CodeEnabledWhenIdleFirst, "post-enabled");
    postFrom = controller.Calls();
    Post();
    postTo = controller.Calls();
    Poll();
    Command(CodeStart);
    Expect(WaitFor([](const MachineView& v) { return v.state == SimState::JobRunning && v.machine[0] >= 3.0; }),
           "job-running");
    Poll();
    Command(CodePause);
    Expect(WaitForState(SimState::Paused), "paused");
    Poll();

    // Away from the interruption: a held tracking jog, then one step.
    UntilEnabled(kJogYPlus, "jog-enabled");
    jogFrom = controller.Calls();
    Command(kJogYPlus, 1.0);
    Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    StandWatch watch(options.simctl, controller.Dir());
    watch.Start(Clock::now());
    Command(kJogYPlus, 0.0);
    Expect(WaitForState(SimState::Paused), "tracking-jog-ended");
    releaseStopMs = watch.Wait();
    Poll();
    UntilEnabled(kJogZPlus, "step-enabled");
    Command(CodeStepJog, 1.0);
    Command(kJogZPlus, 1.0);
    Command(kJogZPlus, 0.0);
    Expect(WaitForState(SimState::Paused), "step-ended");
    Command(CodeStepJog, 0.0);
    jogTo = controller.Calls();
    Poll();

    // Start again: back to the interruption through the safety move.
    UntilEnabled(CodeStart, "resume-enabled");
    answerer->Arm(kSafetyMoveTitle, DialogAnswerer::Answer::Ok);
    resumeFrom = controller.Calls();
    Command(CodeStart);
    resumeTo = controller.Calls();
    Expect(answerer->Seen().size() == 1, "safety-move-confirmed");
    const auto resumed = [](const MachineView& v) {
        return v.state == SimState::JobRunning || v.state == SimState::Ready;
    };
    Expect(WaitFor(resumed, 2.0), "resumed");
    Poll();

    // The controller's tool editor changes a tool; the monitor brings it home.
    controller.Order("tool " + std::to_string(kEditedTool) + " " + std::to_string(kEditedDiameter) + " " +
                     std::to_string(kEditedLength));
    // The monitor looks at one host tool a cycle, and a slow cycle spans polls.
    monitorSaw = PollUntil(5.0, [] {
        const RoundTool* edited = static_cast<const RoundTool*>(Parts::Get().GetTools().GetTool(kEditedTool));
        return edited && edited->diameter.GetFloat(true) == kEditedDiameter;
    });
    Expect(monitorSaw, "monitor-saw-edit");

    Expect(WaitForState(SimState::Ready, 8.0), "job-ended");
    Poll();
    UntilEnabled(CodeEnabledUnlessRunning, "mdi-enabled");
    Mdi("G0 X2 Y2");
    Expect(WaitForState(SimState::Ready), "mdi-ended");
    Expect(controller.View().machine[0] == 2.0, "mdi-moved");
    Poll();
    Command(CodeStop);
    // Where calls are answered late, the host's timer polls on past the time
    // a late command takes, so that the plug-in sees a machine that moves
    // after the Stop.
    if (LateAnswers())
        PollLikeTheHost(kLateCommandSeconds, false);
    else
        Poll();
}

int FaultSession::Run()
{
    if (!controller.Start())
        return 2;
    for (size_t row = 0; row < kFaultOrderCount; ++row) {
        const GivenOrder& given = options.orders[row];
        if (given.Given(kFaultOrders[row]) && !controller.Order(OrderText(kFaultOrders[row], given.count, given.ms)))
            return 2;
    }

    GrowArrayNoNew<ToolBase>& tools = Parts::Get().GetTools().List();
    for (const HostTool& tool : kHostTools) {
        RoundTool* added = tool.length < 0 ? new RoundTool(tool.number, tool.name, tool.diameter)
                                           : new RotaryTool(tool.number, tool.name, tool.diameter, tool.length);
        added->dirtyFlags = 0x1;
        tools.Add(added);
    }
    host.doubles[u"jogVel"] = 0.25;
    host.doubles[u"stepSize"] = 2.0;
    host.doubles[u"autoSync"] = 0.0;
    host.doubles[u"autoMonitor"] = 0.0;

    answerer = std::make_unique<DialogAnswerer>();
    // The busy box of a post to a controller that has just come back.
    answerer->SetUnexpectedTimeout(200);
    plugin = std::make_unique<PluginLibrary>();
    bool init = false;
    HostCall([&] {
        bool quit = false;
        init = plugin->ktInit(host.context, &RecordingHost::Callback, &quit, wxTheApp) &&
               plugin->DllInit(wxString::FromUTF8(controller.Dir()), host.context, &RecordingHost::Callback, wxTheApp);
    });
    if (!init)
        return 2;
    // Every code the plug-in knows, with the outputs that fill the 100 slots.
    constexpr int32_t kPanelOutputs = 36;
    for (const ControlCodeRow& row : kControlCodes)
        for (int32_t code = row.first; code <= row.last; ++code)
            if (code > CodeOutputLast || code < kPanelOutputs)
                slotCodes.push_back(code);
    slotDisabled.assign(slotCodes.size(), false);
    for (size_t slot = 0; slot < slotCodes.size(); ++slot) {
        if (slotCodes[slot] == CodeStatusText)
            statusSlot = static_cast<int32_t>(slot);
        HostCall([&] { plugin->DllOnNotify(1, slotCodes[slot]); });
    }
    HostCall([&] { plugin->DllOnNotify(0, 1.0); });

    // Link, then bring the machine up.
    if (options.hangBeforeLinkMs > 0) {
        hangMs = options.hangBeforeLinkMs;
        hangStart = Clock::now();
        if (!controller.Order(OrderText(kFaultOrders[kHang], 0, hangMs)))
            return 2;
        PollLikeTheHost(hangMs / 1000.0, true);
        if (!PollLikeTheHost(kAfterHangSeconds, true))
            unmet.push_back("no-link-after-hang");
    } else {
        Polls(kRelinkPolls);
    }
    Expect(linked, "linked");
    ResetAndHome();
    Command(CodeJogVel, 40.0);
    Command(CodeStepSize, 0.5);
    Command(CodeAutoSync, 1.0);
    Command(CodeAutoMonitor, 1.0);
    if (options.hangWhileLinkedMs > 0)
        HangWhileLinked();

    if (options.heldJogSlowMs > 0)
        HeldJogTurningSlow();
    else
        JobToolsAndMdi();

    const bool ghost = Ghost();
    const int64_t callCount = controller.Calls();

    host.Clear();
    const bool unloaded = plugin->Unload();
    std::string settingsDiffer;
    const bool settingsKept = SettingsKept(settingsDiffer);
    // Every order taken back, so that the tools are read without a fault.
    for (const FaultOrder& order : kFaultOrders)
        controller.Order(OrderText(order, 0, 0));
    std::string mixed;
    const bool toolsWhole = ToolsWhole(mixed);
    controller.Stop();
    answerer.reset();

    const bool relinked = !(died || restarted) || (relinkPolls > 0 && relinkPolls <= kRelinkPolls);
    const bool held = !raised && !overBound && !ghost && relinked && settingsKept && toolsWhole && unmet.empty() &&
                      lostSilently == 0 && openMismatches == 0 && !ghostAfterRelink;
    const double longestPollMs =
        longestFrom < linkedPollMs.size() ? *std::max_element(linkedPollMs.begin() + longestFrom, linkedPollMs.end()) : 0.0;
    std::vector<double> pollMs = linkedPollMs;
    std::sort(pollMs.begin(), pollMs.end());
    const double pollMedianMs = pollMs.empty() ? 0.0 : pollMs[pollMs.size() / 2];
    const double hangBlocked = hangMs > 0 ? BlockedShareFrom(hangStart, hangMs / 1000.0) : 0.0;
    std::printf("run die %lld stall %lld held %d calls %lld died %d raised %d slowest_ms %.0f bound_ms %.0f over %s "
                "ghost %d relink_polls %d settings %s tools %s unloaded %d monitor %d unmet %s post %lld %lld "
                "jog %lld %lld resume %lld %lld restart_after %d restarted %d slow_ms %d hang_ms %d polls %d "
                "lost %d first_lost %s open_mismatch %d ghost_relink %d links_opened %d blocked_pct %.0f "
                "hang_blocked_pct %.0f poll_ms %.0f held_slow_ms %d longest_poll_ms %.0f release_stop_ms %.0f "
                "quiet_blocked_pct %.0f refresh_ms %.0f link_open_ms %.0f turn_poll_ms %.0f position_age_ms %.0f "
                "stopped_again %d\n",
                static_cast<long long>(options.DieAt()), static_cast<long long>(options.StallAt()), held ? 1 : 0,
                static_cast<long long>(callCount), died ? 1 : 0, raised ? 1 : 0, slowestMs, slowestBoundMs,
                overBound ? overBoundWhat.c_str() : "-", ghost ? 1 : 0, relinkPolls,
                settingsKept ? "kept" : settingsDiffer.c_str(), toolsWhole ? "whole" : mixed.c_str(),
                unloaded ? 1 : 0, monitorSaw ? 1 : 0, unmet.empty() ? "-" : unmet.front().c_str(),
                static_cast<long long>(postFrom), static_cast<long long>(postTo),
                static_cast<long long>(jogFrom), static_cast<long long>(jogTo),
                static_cast<long long>(resumeFrom), static_cast<long long>(resumeTo), options.restartAfterPoll,
                restarted ? 1 : 0, options.SlowMs(), hangMs, polls, lostSilently,
                firstLost.empty() ? "-" : firstLost.c_str(), openMismatches, ghostAfterRelink ? 1 : 0, linksOpened,
                100.0 * BlockedShare(kBlockedWindowSeconds), 100.0 * hangBlocked, pollMedianMs, options.heldJogSlowMs,
                longestPollMs, releaseStopMs, 100.0 * QuietBlockedShare(kBlockedWindowSeconds),
                refreshMs, linkOpenMs, turnPollMs, positionAgeMs, stoppedAgain);
    std::fflush(stdout);
    return held ? 0 : 1;
}

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(SessionApp);

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: fault_session --simctl PATH --work DIR [%s]\n", FaultUsage().c_str());
        return 2;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "fault_session: no display for the toolkit\n");
        return 2;
    }
    // The plug-in's toolkit log (the jog record) stays out of the output.
    wxLog::EnableLogging(false);
    int status = 2;
    {
        // The host calls the plug-in from its event loop; a yield inside
        // the plug-in then handles pending events, the answerer's too.
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        FaultSession session(options);
        status = session.Run();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
