// Every act at every hand-back. Each command set-up runs alone first, in each
// of four link states, and its hand-backs to the host are recorded: every
// request the recording host answers and every box, sleep and yield of the UI
// seam. Then, at each of those hand-backs in turn, the host runs one act
// nested inside it (a stop, a quit, a jog press or release, a poll, the
// switch, a controller restart), and the rules that a stop wins by are
// checked. A hand-back that later work adds joins the sweep by itself.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/defs.h>

#include <hostcore/parts.h>

#include "host/host_tools.h"
#include "plugin/plugin_lifetime.h"
#include "tests/support/interrupted_job.h"
#include "tests/support/korvex_fixture.h"

namespace {
constexpr int kPressY = 1011;  // Y+
constexpr int kPressX = 1009;  // X+
constexpr int kToolNumber = 4;

// Answers every box with OK and hands every box, sleep and yield to the sweep.
struct SweepUi : UiSeam {
    std::function<void(const std::string&)> handBack;
    uint64_t nowMs = 1000;
    int boxes = 0;
    int MessageBox(const wxString& text, const wxString& caption, long) override
    {
        ++boxes;
        handBack("box \"" + caption.ToStdString() + "\": " + text.ToStdString().substr(0, 24));
        return wxOK;
    }
    void Sleep(unsigned long) override { handBack("sleep"); }
    void Yield() override { handBack("yield"); }
    uint64_t NowMs() override { return nowMs; }
};

enum class LinkState { Up, Closed, Dead, DyingAtFirstCall };
const char* Name(LinkState state)
{
    switch (state) {
    case LinkState::Up: return "link up";
    case LinkState::Closed: return "link closed";
    case LinkState::Dead: return "link dead";
    case LinkState::DyingAtFirstCall: return "link dying at the first call";
    }
    return "?";
}
constexpr LinkState kLinkStates[] = {LinkState::Up, LinkState::Closed, LinkState::Dead, LinkState::DyingAtFirstCall};

enum class Act { Stop, Pause, DriveReset, Rewind, Quit, ReleaseY, PressY, PressX, Poll, SwitchOff, Restart };
struct ActRow {
    Act act;
    const char* name;
    bool stops;  // a stop, or the host quitting
};
constexpr ActRow kActs[] = {
    {Act::Stop, "Stop", true},           {Act::Pause, "Pause", true},      {Act::DriveReset, "drive reset", true},
    {Act::Rewind, "Rewind", true},       {Act::Quit, "ktQuit", true},      {Act::ReleaseY, "release of Y", false},
    {Act::PressY, "press of Y", false},  {Act::PressX, "press of X", false}, {Act::Poll, "poll", false},
    {Act::SwitchOff, "switch-off", false}, {Act::Restart, "controller restart", false},
};

// What a set-up is, for the rules.
enum class Kind { Command, SafetyMove, PostHook, PressY, ReleaseY, Stop, Poll };

class HandBackSweep;

struct CommandSetUp {
    const char* name;
    Kind kind;
    // What the controller and the panel hold before the link state is made.
    std::function<void(HandBackSweep&)> prepare;
    std::function<void(HandBackSweep&)> run;
    // The calls of a command that is itself a stop: they may go out after a
    // nested stop, and nothing else of it.
    std::vector<std::string> ownStops;
};

// The calls that only read or keep the link; every other call acts on the machine.
bool Acts(const std::string& call)
{
    for (const char* quiet : {"CncGet", "CncIsServerConnected", "CncConnectServer", "CncDisConnectServer"}) {
        if (call.rfind(quiet, 0) == 0)
            return false;
    }
    return true;
}
bool StartsWithAny(const std::string& call, const std::vector<std::string>& prefixes)
{
    for (const std::string& prefix : prefixes) {
        if (call.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}
std::string CallName(const std::string& call)
{
    return call.substr(0, call.find('('));
}

// A host request as a failure names it.
std::string RequestName(const RecordedRequest& request)
{
    std::ostringstream what;
    switch (request.op) {
    case GetBoolOp: what << "GetBool"; break;
    case GetStringOp: what << "GetString"; break;
    case GetDoubleOp: what << "GetDouble"; break;
    case NotifyOp:
        if (request.intValue == NotifyConnection)
            what << (request.value == 2.0 ? "link opened notice" : "link dropped notice");
        else
            what << "Notify " << request.intValue << (request.hasDouble ? " " + std::to_string(request.value) : "");
        return what.str();
    case RedrawOp: return "Redraw";
    case SetStringOp: what << "SetString"; break;
    case SetDoubleOp: what << "SetDouble"; break;
    default: what << "request op " << request.op; break;
    }
    return what.str() + " " + Narrow(request.name);
}

// One run of a set-up: what it sent, showed and handed back, and where the act went.
struct OrderRun {
    std::vector<std::string> handBacks;
    Calls calls;
    std::vector<size_t> callsAtHandBack;  // fake.calls' size as each hand-back began
    // The act's own calls, [actBegin, actEnd) of `calls`, and the requests and
    // boxes after it.
    size_t actBegin = 0, actEnd = 0;
    size_t requestsAfterAct = 0, textsAfterAct = 0, boxesAfterAct = 0;
    bool acted = false;
    bool libraryAtAct = false, linkCouldOpenAtAct = false;
    bool newSessionOrLinkLost = false;
    double toolDiameterAtActEnd = 0;
    size_t dirtyMarksAtActEnd = 0;
};

class HandBackSweep : public KorvexFixture {
public:
    void Press(int code, double value = 1.0) { KorvexFixture::Press(code, value); }
    FakeController& Fake() { return fake; }
    Korvex& Plugin() { return *korvex; }
    KorvexInside PluginParts() const { return Inner(); }
    void Connected() { Connect(); }
    void SetSafeZAt(double z) { SetSafeZ(z); }
    void PostEnd() { korvex->OnPostEnd(u"/jobs/a.nc", false); }
    RoundTool* HostTool() const
    {
        const GrowArrayNoNew<ToolBase>& list = Parts::Get().GetTools().List();
        return list.Count() > 0 ? AsRoundTool(list[0]) : nullptr;
    }
    void AddHostTool()
    {
        RoundTool* tool = new RoundTool(kToolNumber, wxS("End mill"), 6);
        tool->dirtyFlags = 1;
        Parts::Get().GetTools().List().Add(tool);
    }

protected:
    void SetUp() override
    {
        KorvexFixture::SetUp();
        SetUi(&sweepUi);
    }

    // A fresh plug-in for each run, with the set-up's controller and panel
    // made and the link in `state`.
    void Fresh(const CommandSetUp& setUp, LinkState state)
    {
        TearDown();
        KorvexFixture::SetUp();
        sweepUi = SweepUi();
        SetUi(&sweepUi);
        ReadyForCommands();
        fake.logQueries = true;
        Register({CodeWorkPosFirst});  // a readout the polls push
        Bind();
        processes.running = true;
        dyingArmed = false;
        fake.onCall = [this](const std::string& call) {
            if (call == "CncConnectServer()" && fake.connectResult == kServerLinked)
                fake.serverConnected = 1;
            if (dyingArmed) {
                dyingArmed = false;
                fake.serverConnected = 0;
                fake.connectResult = 0;
            }
        };
        const bool linked = state != LinkState::Closed || setUp.kind == Kind::ReleaseY || setUp.kind == Kind::Poll;
        if (linked)
            Connect();
        setUp.prepare(*this);
        // A readout that differs from what the panel shows, so that a poll pushes.
        fake.work.x += 1;
        switch (state) {
        case LinkState::Up: break;
        case LinkState::Closed:
            if (Inner().link.Connected())
                Inner().link.DropLink();
            fake.serverConnected = 0;
            break;
        case LinkState::Dead: fake.serverConnected = 0; break;
        case LinkState::DyingAtFirstCall: break;
        }
        host.onRequest = nullptr;
        ClearLogs();
    }

    // Runs the set-up, nesting `act` at hand-back `at` (none when `at` is past the end).
    OrderRun RunOnce(const CommandSetUp& setUp, LinkState state, const ActRow* act, size_t at)
    {
        Fresh(setUp, state);
        OrderRun run;
        const auto handBack = [&, this](const std::string& what) {
            if (run.acted && act)
                return;  // the act's own hand-backs, and those after it, are not the sweep's
            run.handBacks.push_back(what);
            run.callsAtHandBack.push_back(fake.calls.size());
            if (!act || run.handBacks.size() - 1 != at)
                return;
            run.acted = true;
            run.libraryAtAct = Inner().link.Cnc() != nullptr;
            run.linkCouldOpenAtAct = run.libraryAtAct && fake.connectResult == kServerLinked;
            const uint32_t session = Inner().link.Session();
            const bool connected = Inner().link.Connected();
            const bool safetyMoveRuns = Inner().safetyMove.Running();
            // The link dies at the command's first call, not at the act's.
            const bool dying = dyingArmed;
            dyingArmed = false;
            run.actBegin = fake.calls.size();
            RunAct(act->act);
            run.actEnd = fake.calls.size();
            dyingArmed = dying;
            run.newSessionOrLinkLost = safetyMoveRuns && (Inner().link.Session() != session ||
                                                          (connected && !Inner().link.Connected()));
            afterAct = host.requests.size();
            textsAtAct = host.WithOp(SetStringOp).size();
            boxesAtAct = sweepUi.boxes;
            if (RoundTool* tool = HostTool())
                run.toolDiameterAtActEnd = tool->diameter.GetFloat(true);
            run.dirtyMarksAtActEnd = Parts::Get().dirtyCalls.size();
        };
        host.onRequest = [handBack](const RecordedRequest& request) { handBack(RequestName(request)); };
        sweepUi.handBack = handBack;
        if (state == LinkState::DyingAtFirstCall)
            dyingArmed = true;
        setUp.run(*this);
        dyingArmed = false;
        host.onRequest = nullptr;
        sweepUi.handBack = [](const std::string&) {};
        run.calls = fake.calls;
        if (run.acted) {
            run.requestsAfterAct = host.requests.size() - afterAct;
            // A text after the act, but for the command clearing the line it
            // showed before the act, which nothing has replaced since.
            const std::vector<RecordedRequest> texts = host.WithOp(SetStringOp);
            for (size_t i = textsAtAct; i < texts.size(); ++i) {
                const bool clearsItsOwnLine = i == textsAtAct && i > 0 && texts[i].text.empty();
                run.textsAfterAct += clearsItsOwnLine ? 0 : 1;
            }
            run.boxesAfterAct = sweepUi.boxes - boxesAtAct;
        }
        return run;
    }

    void RunAct(Act act)
    {
        switch (act) {
        case Act::Stop: Press(CodeStop); break;
        case Act::Pause: Press(CodePause); break;
        case Act::DriveReset: Press(CodeResetDrives); break;
        case Act::Rewind: Press(CodeRewind); break;
        case Act::Quit:
            base.release();
            QuitPlugin(*korvex);
            break;
        case Act::ReleaseY: Press(kPressY, 0.0); break;
        case Act::PressY: Press(kPressY); break;
        case Act::PressX: Press(kPressX); break;
        case Act::Poll: Inner().poll.Poll(); break;
        case Act::SwitchOff: korvex->OnNotify(EventEnable, 0.0); break;
        case Act::Restart: {
            // The processes go, and come back as a controller starts: every
            // answer as it was made, the server answering. The polls see them
            // gone, then open a new link after their delay.
            processes.running = false;
            Inner().poll.Poll();
            Calls calls = std::move(fake.calls);
            const std::function<void(const std::string&)> hook = fake.onCall;
            fake.Reset();
            fake.calls = std::move(calls);
            fake.onCall = hook;
            processes.running = true;
            sweepUi.nowMs += 10000;  // long after any back-off
            for (int poll = 0; poll < 6; ++poll)
                Inner().poll.Poll();
            break;
        }
        }
    }

    // The rules a nested act must keep; empty when it kept them.
    std::vector<std::string> Broken(const CommandSetUp& setUp, const ActRow& act, const OrderRun& alone, size_t at,
                                    const OrderRun& nested)
    {
        std::vector<std::string> broken;
        const Calls inside(nested.calls.begin() + nested.actBegin, nested.calls.begin() + nested.actEnd);
        const Calls after(nested.calls.begin() + nested.actEnd, nested.calls.end());
        const auto any = [](const Calls& calls, const std::vector<std::string>& prefixes) {
            return std::any_of(calls.begin(), calls.end(),
                               [&](const std::string& call) { return StartsWithAny(call, prefixes); });
        };
        const auto list = [](const Calls& calls) {
            std::string text;
            for (const std::string& call : calls)
                text += (text.empty() ? "" : ", ") + call;
            return text.empty() ? std::string("nothing") : text;
        };
        const bool isStop = setUp.kind == Kind::Stop || setUp.kind == Kind::ReleaseY;

        if (act.stops) {
            Calls sent;
            for (const std::string& call : after) {
                const bool own = StartsWithAny(call, setUp.ownStops) ||
                                 StartsWithAny(call, {"CncStopJog", "CncStopTracking"});
                if ((Acts(call) && !own) || (isStop && call.rfind("CncGetInput", 0) == 0))
                    sent.push_back(call);
            }
            if (!sent.empty())
                broken.push_back("the command went on after the stop: " + list(sent));
            if (nested.textsAfterAct != 0)
                broken.push_back("a text after the stop");
            if (nested.boxesAfterAct != 0)
                broken.push_back("a box after the stop");
            // A Stop goes out over whatever library is held; the other stops
            // pass the gate, and go out wherever it can have a link.
            if (act.act == Act::Stop && nested.libraryAtAct &&
                !(any(inside, {"CncPauseJob"}) && any(inside, {"CncReset"})))
                broken.push_back("the Stop's own calls did not go out inside it");
            const char* ownCall = act.act == Act::Pause    ? "CncPauseJob"
                                  : act.act == Act::Rewind ? "CncRewindJob"
                                  : act.act == Act::DriveReset ? "CncGetEMStopActive"
                                                               : nullptr;
            if (ownCall && nested.linkCouldOpenAtAct && !any(inside, {ownCall}))
                broken.push_back(std::string("the stop's own call ") + ownCall + " did not go out inside it");
        }
        if (act.act == Act::Quit) {
            if (nested.requestsAfterAct != 0)
                broken.push_back("a request to the host after ktQuit");
            if (RoundTool* tool = HostTool()) {
                if (tool->diameter.GetFloat(true) != nested.toolDiameterAtActEnd ||
                    Parts::Get().dirtyCalls.size() != nested.dirtyMarksAtActEnd)
                    broken.push_back("the host's tool model written after ktQuit");
            }
        }
        const bool releaseOfThePress = act.act == Act::ReleaseY && setUp.kind == Kind::PressY;
        const bool pressInTheRelease = act.act == Act::PressY && setUp.kind == Kind::ReleaseY;
        const std::vector<std::string> jogStarts = {"CncStartJog", "CncStartVelocityTracking", "CncSetTrackingVelocity"};
        if (releaseOfThePress && any(after, jogStarts))
            broken.push_back("a press of Y after its release: " + list(after));
        if (releaseOfThePress && nested.libraryAtAct && !any(inside, {"CncStopJog(1)", "CncStopTracking", "CncSetTrackingVelocity"}))
            broken.push_back("the release's stop did not go out");
        if (pressInTheRelease && any(inside, jogStarts))
            broken.push_back("the press inside its axis's release sent " + list(inside));
        if ((releaseOfThePress || pressInTheRelease) && Inner().jog.JogVelocity()[1] != 0.0)
            broken.push_back("Y held after its release");
        if (act.act == Act::SwitchOff && setUp.kind == Kind::PostHook) {
            if (any(after, {"CncLoadJob", "CncUpdateToolData", "CncLoadToolTable"}) || nested.textsAfterAct != 0 ||
                nested.boxesAfterAct != 0)
                broken.push_back("the post went on after switch-off: " + list(after));
        }
        if (setUp.kind == Kind::SafetyMove && nested.newSessionOrLinkLost &&
            any(after, {"CncMoveTo", "CncSetOutput", "CncRunOrResumeJob"}))
            broken.push_back("the safety move went on in another session or over a lost link: " + list(after));

        // Every other act: the command sends what it sends alone.
        const bool ruled = act.stops || releaseOfThePress || pressInTheRelease ||
                           (act.act == Act::SwitchOff && setUp.kind == Kind::PostHook) ||
                           (setUp.kind == Kind::SafetyMove && nested.newSessionOrLinkLost) ||
                           // A controller that came back afresh answers otherwise than the one the
                           // command began with: what it then sends rests on those answers.
                           act.act == Act::Restart;
        if (!ruled) {
            const auto acting = [](Calls::const_iterator from, Calls::const_iterator to, bool trackingStarted) {
                std::vector<std::string> names;
                for (auto call = from; call != to; ++call) {
                    if (!Acts(*call))
                        continue;
                    std::string name = CallName(*call);
                    // The jog that the act left held decides how tracking goes on.
                    if (name == "CncStartVelocityTracking" && trackingStarted)
                        continue;
                    if (name == "CncStopTracking")
                        name = "CncSetTrackingVelocity";
                    names.push_back(name);
                }
                return names;
            };
            const bool trackingStarted = any(inside, {"CncStartVelocityTracking"});
            const std::vector<std::string> expected =
                acting(alone.calls.begin() + alone.callsAtHandBack[at], alone.calls.end(), trackingStarted);
            const std::vector<std::string> got = acting(after.begin(), after.end(), trackingStarted);
            if (expected != got)
                broken.push_back("sent " + list(got) + " where alone it sent " + list(expected));
        }
        return broken;
    }

    // Sweeps the set-ups; with `sampleEvery` above 1, only every n-th order.
    void Sweep(const std::vector<CommandSetUp>& setUps, size_t sampleEvery)
    {
        size_t orders = 0, checked = 0;
        for (const CommandSetUp& setUp : setUps) {
            for (LinkState state : kLinkStates) {
                const OrderRun alone = RunOnce(setUp, state, nullptr, 0);
                for (size_t at = 0; at < alone.handBacks.size(); ++at) {
                    for (const ActRow& act : kActs) {
                        if (orders++ % sampleEvery != 0)
                            continue;
                        ++checked;
                        const OrderRun nested = RunOnce(setUp, state, &act, at);
                        const std::string where = std::string(setUp.name) + ", " + Name(state) + ", hand-back " +
                                                  std::to_string(at + 1) + " of " +
                                                  std::to_string(alone.handBacks.size()) + " (" +
                                                  alone.handBacks[at] + "), act " + act.name;
                        if (!nested.acted) {
                            ADD_FAILURE() << where << ": the hand-back did not come again";
                            continue;
                        }
                        std::vector<std::string> broken = Broken(setUp, act, alone, at, nested);
                        if (act.act == Act::PressY && setUp.kind == Kind::ReleaseY && broken.empty() &&
                            Fake().connectResult == kServerLinked) {
                            // Released, the axis takes its next press.
                            ClearLogs();
                            Press(kPressY);
                            if (fake.CallsStartingWith("CncStartJog").empty() &&
                                fake.CallsStartingWith("CncStartVelocityTracking").empty())
                                broken.push_back("the next press of Y started no jog");
                        }
                        for (const std::string& rule : broken)
                            ADD_FAILURE() << where << ": " << rule;
                    }
                }
            }
        }
        EXPECT_LT(0u, checked);
        std::printf("hand-back sweep: %zu orders checked\n", checked);
    }

    SweepUi sweepUi;
    bool dyingArmed = false;
    size_t afterAct = 0, textsAtAct = 0;
    int boxesAtAct = 0;
};

void Nothing(HandBackSweep&) {}
void HoldY(HandBackSweep& t)
{
    t.Press(kPressY);
}
void Interrupted(HandBackSweep& t)
{
    InterruptAwayFromTheStop(t.Fake());
    t.SetSafeZAt(50);
}

std::vector<CommandSetUp> SetUps()
{
    const auto press = [](int code) { return [code](HandBackSweep& t) { t.Press(code); }; };
    return {
        {"Start from ready", Kind::Command, Nothing, press(CodeStart), {}},
        {"Start through the box and its three legs", Kind::SafetyMove, Interrupted, press(CodeStart), {}},
        {"Start through the box, Z alone to go", Kind::SafetyMove,
         [](HandBackSweep& t) {
             Interrupted(t);
             t.Fake().machine.x = t.Fake().pause.pausePosition.x;
             t.Fake().machine.y = t.Fake().pause.pausePosition.y;
         },
         press(CodeStart), {}},
        {"Home all", Kind::Command, Nothing, press(CodeHomeAll), {}},
        {"MDI line", Kind::Command, Nothing, [](HandBackSweep& t) { t.Plugin().OnNotify(EventMdi, 0.0); }, {}},
        {"post begin", Kind::PostHook, Nothing, [](HandBackSweep& t) { t.Plugin().OnPostBegin(0, false); }, {}},
        {"post end, idle", Kind::PostHook, Nothing, [](HandBackSweep& t) { t.PostEnd(); }, {}},
        {"post end, busy", Kind::PostHook, [](HandBackSweep& t) { t.Fake().state = CncState::JobRunning; },
         [](HandBackSweep& t) { t.PostEnd(); }, {}},
        {"tracking press of Y", Kind::PressY, Nothing, press(kPressY), {}},
        {"step press of Y", Kind::PressY, [](HandBackSweep& t) { t.Press(CodeStepJog); }, press(kPressY), {}},
        {"tracking release of Y", Kind::ReleaseY, HoldY, [](HandBackSweep& t) { t.Press(kPressY, 0.0); },
         {"CncStopTracking", "CncSetTrackingVelocity"}},
        {"step release of Y", Kind::ReleaseY,
         [](HandBackSweep& t) {
             t.Press(CodeStepJog);
             HoldY(t);
         },
         [](HandBackSweep& t) { t.Press(kPressY, 0.0); }, {"CncStopJog"}},
        {"drive reset, ready", Kind::Stop, Nothing, press(CodeResetDrives), {"CncReset", "CncSetOutput(2,0)"}},
        {"drive reset, paused", Kind::Stop, [](HandBackSweep& t) { t.Fake().state = CncState::Paused; },
         press(CodeResetDrives), {"CncReset", "CncSetOutput(2,0)"}},
        {"Pause", Kind::Stop, Nothing, press(CodePause), {"CncPauseJob"}},
        {"Rewind", Kind::Stop, Nothing, press(CodeRewind), {"CncRewindJob"}},
        {"Stop", Kind::Stop, Nothing, press(CodeStop), {"CncPauseJob", "CncReset"}},
        {"Push tools", Kind::Command, [](HandBackSweep& t) { t.AddHostTool(); }, press(CodePushTools), {}},
        {"tool edit from the controller", Kind::Poll,
         [](HandBackSweep& t) {
             t.PluginParts().settings.autoMonitor = true;
             t.AddHostTool();
             t.Fake().tools[kToolNumber].number = kToolNumber;
             t.Fake().tools[kToolNumber].diameter = 8;
         },
         [](HandBackSweep& t) { t.PluginParts().poll.Poll(); }, {}},
    };
}
}  // namespace

TEST_F(HandBackSweep, EveryActAtEveryHandBack)
{
    Sweep(SetUps(), 1);
}

// The same sweep, every 11th order of it: under memcheck and Wine.
TEST_F(HandBackSweep, AFixedSampleOfIt)
{
    Sweep(SetUps(), 11);
}
