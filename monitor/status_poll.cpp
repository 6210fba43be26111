#include "monitor/status_poll.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <wx/translation.h>

#include "commands/safety_move.h"
#include "commands/stop_count.h"
#include "common/lowest_set_bit.h"
#include "common/poll_budget.h"
#include "common/ui_seam.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "host/host_panel.h"
#include "monitor/state_monitor.h"
#include "tools/tool_sync.h"

namespace {
// The marker follows X, Y and Z only.
constexpr int kMarkerAxes = 3;

// The clock is read after the state read, after the work position's read
// when it comes first, and then after every read of a controller that took
// kPromptAnswerMs or more for its state, after every third of one that did
// not. So no poll passes its budget by more than four calls (three reads and
// the link question), however and whenever the calls turn slow, and the idle
// poll of a prompt controller reads the clock some 25 times.
constexpr uint64_t kPromptAnswerMs = 1;
constexpr int32_t kPromptReadsPerClockRead = 3;

// The readouts lag: the status says so once the oldest value shown is older
// than this, or the work position older than that, and takes it back once
// the oldest is younger than the third and the position no older than its own.
constexpr uint64_t kLagSaidAfterMs = 10000;
constexpr uint64_t kWorkLagSaidAfterMs = 2000;
constexpr uint64_t kLagClearedBelowMs = 5000;

// The first code that the control-code table feeds from `feed`.
template <PollFeed feed>
constexpr int32_t kCodeOf = RowFedBy(feed).first;
static_assert(RowFedBy(PollFeed::IoPoint).Count() == kCncIoPointCount, "one code per I/O point");
static_assert(RowFedBy(PollFeed::MachinePosition).Count() == kCncAxisCount &&
                  RowFedBy(PollFeed::WorkPosition).Count() == kCncAxisCount &&
                  RowFedBy(PollFeed::JointHomed).Count() == kCncAxisCount,
              "one code per axis");

// The values read and shown one by one after the positions, in this order.
struct ValueRead {
    int32_t code;
    double (*read)(const CncApi& cnc);
};
const ValueRead kValueReads[] = {
    {kCodeOf<PollFeed::ActualFeed>, [](const CncApi& cnc) { return cnc.CncGetActualFeed(); }},
    {kCodeOf<PollFeed::SpindleSpeed>, [](const CncApi& cnc) { return cnc.CncGetSpindleStatus()->speed; }},
    {kCodeOf<PollFeed::FeedOverride>, [](const CncApi& cnc) { return cnc.CncGetActualFeedOverride() * 100.0; }},
    {kCodeOf<PollFeed::BlockDelete>, [](const CncApi& cnc) { return double(cnc.CncGetBlocDelete()); }},
    {kCodeOf<PollFeed::SingleStep>, [](const CncApi& cnc) { return double(cnc.CncGetSingleStepMode()); }},
    {kCodeOf<PollFeed::AllAxesHomed>, [](const CncApi& cnc) { return double(cnc.CncGetAllAxesHomed()); }},
    {kCodeOf<PollFeed::SimulationMode>, [](const CncApi& cnc) { return double(cnc.CncGetSimulationMode()); }},
};
static_assert(sizeof kValueReads / sizeof kValueReads[0] == CycleAt::kValueCount, "one position per value");

// Program lines count from 1 at the controller and from 0 at the host.
int32_t CountedFromZero(int32_t line)
{
    return line == INT32_MIN ? line : line - 1;
}

// The poll's time, counted in calls between two reads of the clock.
class Budget {
public:
    explicit Budget(uint64_t startMs) : start(startMs), productClock(Ui().IsProduct()) {}

    // After the state read: a controller that took its time is timed after
    // every read.
    void StateRead()
    {
        pace = Now() - start < kPromptAnswerMs ? kPromptReadsPerClockRead : 1;
    }
    // Whether the budget is spent, by the clock.
    bool Spent()
    {
        overran = overran ||
                  (productClock ? SystemClockReached(start + kPollBudgetMs) : Ui().NowMs() - start >= kPollBudgetMs);
        return overran;
    }
    // The cycle's reads begin: with the budget spent before any of them or
    // another read, the poll still makes one.
    void CycleBegins() { callsToClock = overran ? 1 : pace; }
    // After a call of the cycle: true when the clock is due and says the
    // budget is spent.
    bool CallMade()
    {
        if (--callsToClock != 0)
            return false;
        callsToClock = pace;
        return Spent();
    }
    bool Overran() const { return overran; }
    uint64_t Start() const { return start; }

private:
    // The one clock, the product's read inline: asked once per poll which it is.
    uint64_t Now() const { return productClock ? SystemClockMs() : Ui().NowMs(); }

    uint64_t start;
    bool productClock;
    int32_t pace = 1;
    int32_t callsToClock = 1;
    bool overran = false;
};

// Reads the positions from `at` up to `end` of the group that begins at
// `first`, with `read` given the index in the group, the clock taken where it
// is due; false once the budget is spent.
template <typename Read>
inline bool ReadGroup(int32_t& at, int32_t first, int32_t end, Budget& budget, Read read)
{
    int32_t position = at;
    while (position < end) {
        read(position - first);
        ++position;
        if (budget.CallMade()) {
            at = position;
            return false;
        }
    }
    at = position;
    return true;
}

// Reads one of the two positions into `reads`, compared with what its controls show.
inline void ReadAxes(const CncApi& cnc, bool machine, CycleReads& reads, const HostPanel& panel)
{
    CncAxisValues& axes = machine ? reads.machine : reads.work;
    axes = machine ? cnc.CncGetMachinePosition() : cnc.CncGetWorkPosition();
    const int32_t code = machine ? kCodeOf<PollFeed::MachinePosition> : kCodeOf<PollFeed::WorkPosition>;
    for (int axis = 0; axis < kCncAxisCount; ++axis) {
        if (!panel.Shows(code + axis, axes.*kCncAxisMembers[axis])) {
            reads.Changed(machine ? CycleAt::MachinePosition : CycleAt::WorkPosition);
            return;
        }
    }
}

// Reads the cycle from `at` on until the budget is spent or the cycle ends;
// returns the position after the last read. A position that needs no read
// right after it is passed too: it belongs to the reads before it. Each
// value is compared with what the host's controls show as it is read. With
// `workRead`, this poll has read the work position already.
int32_t ReadCycle(const CncApi& cnc, int32_t at, Budget& budget, CycleReads& reads, const HostPanel& panel,
                  ToolSync& tools, bool autoMonitor, bool workRead)
{
    // Passes the positions after the line's first read that need no read.
    const auto settled = [&] {
        if (at == CycleAt::InterpreterLine && reads.line >= 0)
            ++at;
        if (at == CycleAt::ToolData) {
            if (!tools.LookAtNextTool(autoMonitor))
                ++at;
        }
        return at;
    };

    const auto io = [&](int32_t point) {
        const CncIoStatus* status = cnc.CncGetIOStatus(point);
        if (!status)
            return;
        const double value = status->value;
        if (!panel.Shows(kCodeOf<PollFeed::IoPoint> + point, value) ||
            (point == CncIo::Spindle && !panel.Shows(kCodeOf<PollFeed::SpindleOutput>, value))) {
            reads.io[point] = value;
            reads.Changed(CycleAt::FirstIo + point);
        }
    };
    const auto value = [&](int32_t index) {
        const ValueRead& feed = kValueReads[index];
        const double read = feed.read(cnc);
        if (!panel.Shows(feed.code, read)) {
            reads.values[index] = read;
            reads.Changed(CycleAt::FirstValue + index);
        }
    };
    const auto joint = [&](int32_t number) {
        const int32_t homed = cnc.CncGetJointStatus(number)->homed;
        if (!panel.Shows(kCodeOf<PollFeed::JointHomed> + number, homed)) {
            reads.homed[number] = homed;
            reads.Changed(CycleAt::FirstJoint + number);
        }
    };

    if (!ReadGroup(at, CycleAt::GCodes, CycleAt::MCodes, budget,
                  [&](int32_t) {
                      reads.gcodes[0] = '\0';
                      cnc.CncGetCurrentGcodesText(reads.gcodes);
                  }) ||
        !ReadGroup(at, CycleAt::MCodes, CycleAt::FirstIo, budget,
                  [&](int32_t) {
                      // Both texts go through one buffer, cleared once: a
                      // controller that writes no M codes leaves the G codes in it.
                      std::memcpy(reads.mcodes, reads.gcodes, sizeof reads.mcodes);
                      cnc.CncGetCurrentMcodesText(reads.mcodes);
                  }) ||
        !ReadGroup(at, CycleAt::FirstIo, CycleAt::MachinePosition, budget, io) ||
        !ReadGroup(at, CycleAt::MachinePosition, CycleAt::FirstValue, budget,
                  [&](int32_t index) {
                      if (index == 0 || !workRead)
                          ReadAxes(cnc, index == 0, reads, panel);
                  }) ||
        !ReadGroup(at, CycleAt::FirstValue, CycleAt::FirstJoint, budget, value) ||
        !ReadGroup(at, CycleAt::FirstJoint, CycleAt::ExecLine, budget, joint) ||
        !ReadGroup(at, CycleAt::ExecLine, CycleAt::InterpreterLine, budget,
                  [&](int32_t) { reads.line = CountedFromZero(cnc.CncGetCurExecLine()); }))
        return settled();
    settled();
    if (at == CycleAt::InterpreterLine) {
        if (!ReadGroup(at, CycleAt::InterpreterLine, CycleAt::ToolData, budget,
                      [&](int32_t) { reads.line = CountedFromZero(cnc.CncGetCurInterpreterLine()); }))
            return settled();
        settled();
    }
    if (at == CycleAt::ToolData)
        ReadGroup(at, CycleAt::ToolData, CycleAt::End, budget, [&](int32_t) { tools.ReadMonitoredTool(cnc); });
    return at;
}

// Marks a poll under way, begun inside the safety move's hand-back `in`, for
// as long as it is in scope; a poll further out, which the safety move's box
// or wait let this one run inside, is under way again afterwards.
class UnderWay {
public:
    UnderWay(bool& marked, uint32_t& markedIn, uint32_t in)
        : underWay(marked), underWayIn(markedIn), outer(marked), outerIn(markedIn)
    {
        underWay = true;
        underWayIn = in;
    }
    ~UnderWay()
    {
        underWay = outer;
        underWayIn = outerIn;
    }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;

private:
    bool& underWay;
    uint32_t& underWayIn;
    bool outer;
    uint32_t outerIn;
};
}  // namespace

bool StatusPoll::Nested() const
{
    const ResumeSafetyMove::HandBack& handBack = safetyMove.InnermostHandBack();
    const bool inOpening = link.Opening() && (handBack.id == 0 || link.OpeningUnderWay() != handBack.opening);
    return inOpening || (underWay && (handBack.id == 0 || underWayIn == handBack.id));
}

void StatusPoll::Poll()
{
    // A poll that the host runs inside the notification of a new link leaves
    // the link to the opening still under way; one that it runs
    // inside another poll's request leaves the controller to that poll.
    if (Nested())
        return;
    const UnderWay marked(underWay, underWayIn, safetyMove.InnermostHandBack().id);
    const uint32_t stopsAtStart = stops.Count();
    const uint32_t sessionBefore = link.Session();
    link.CheckConnection();
    const CncApi* cnc = link.Cnc();
    if (!link.Connected() || !cnc)
        return;
    // A new link starts the cycle afresh: nothing read over the one before
    // is shown, and the poll that opened it is followed by no rest. Its
    // controller counts as slow until a whole cycle has fitted one poll.
    const bool newLink = session != link.Session();
    // An opening in this poll counts in its budget; one that spent it leaves
    // the reads to the next poll.
    const bool openedHere = link.Session() != sessionBefore;
    const uint64_t start = openedHere ? link.OpenStartedMs() : ClockMs();
    if (newLink) {
        session = link.Session();
        next = CycleAt::GCodes;
        restUntilMs = 0;
        slow = true;
        monitor.ForgetReads();
        // The new link's readouts are timed from its first poll.
        roundBeganMs = oldestShownMs = workShownMs = start;
    }
    if (start < restUntilMs) {
        if (slow || lagShownS != 0)
            SayLag(start);
        return;
    }
    Budget budget(start);
    if (openedHere && budget.Spent()) {
        // The opening's tool reads may have outlasted the library's wait for
        // an answer, and the library then closes its link: the poll leaves
        // the reads to the next one, but not a link that no longer stands.
        if (cnc->CncIsServerConnected() == 0)
            link.DropLink();
        return;
    }
    ++fullPolls;

    // No request to the host comes between the reads and the link question,
    // so the table stays bound throughout.
    const int32_t from = next;
    reads.changed[0] = reads.changed[1] = 0;
    const int32_t state = monitor.ReadState(*cnc);
    budget.StateRead();
    // A slow controller's cycle spreads over many polls: the work position
    // comes right after the state in each, so that the readout keeps up with
    // the machine.
    const bool workRead = slow;
    if (workRead) {
        ReadAxes(*cnc, false, reads, panel);
        budget.Spent();
    }
    // A new state's reads, which its text and the enabling wait for, then
    // the tool table's reads still due, are the first of the poll's other
    // reads, each timed; it makes at least one other read.
    bool readOther = false;
    const auto more = [&] { return !readOther || !budget.Overran(); };
    while (more() && monitor.Reading() && monitor.ReadStateDetail(*cnc)) {
        readOther = true;
        budget.Spent();
    }
    while (more() && !toolSync.TableWhole()) {
        toolSync.ReadNextTool(*cnc);
        readOther = true;
        budget.Spent();
    }
    int32_t to = from;
    if (more()) {
        budget.CycleBegins();
        to = ReadCycle(*cnc, from, budget, reads, panel, toolSync, settings.autoMonitor, workRead);
    }

    // The controller's library closes a link whose call went unanswered, and
    // answers every later call with zeros: nothing read over a link that did
    // not stand to the end is shown, and the panel keeps what it showed.
    if (cnc->CncIsServerConnected() == 0) {
        link.DropLink();
        return;
    }
    if (budget.Overran()) {
        slow = true;
        if (!newLink) {
            const uint64_t end = ClockMs();
            restUntilMs = end + (end - budget.Start());
        }
    } else if (from == CycleAt::GCodes && to == CycleAt::End) {
        slow = false;
    }
    next = to == CycleAt::End ? CycleAt::GCodes : to;
    // Each value shown was read no earlier than the start of the last whole
    // round; the work position at the start of the last poll that read it.
    if (from == CycleAt::GCodes)
        roundBeganMs = start;
    if (to == CycleAt::End)
        oldestShownMs = roundBeganMs;
    if (workRead || (from <= CycleAt::WorkPosition && CycleAt::WorkPosition < to))
        workShownMs = start;
    const uint32_t shownIn = link.Session();
    const uint32_t pollsAtShow = fullPolls;
    ShowCycle(from, to, workRead, shownIn, stopsAtStart);
    // Only a poll that showed its cycle to the end says how far it lags.
    if ((slow || lagShownS != 0) && link.Connected() && link.Session() == shownIn && fullPolls == pollsAtShow &&
        stops.Count() == stopsAtStart)
        SayLag(start);
    // The state read before a stop that came in the pushes tells nothing of
    // what the machine did after it.
    if (stateRead && link.Connected() && link.Session() == shownIn && stops.Count() == stopsAtStart)
        stateRead(state);
}

void StatusPoll::SayLag(uint64_t nowMs)
{
    const uint64_t oldestAge = nowMs - oldestShownMs;
    const uint64_t workAge = nowMs - workShownMs;
    if (oldestAge > kLagSaidAfterMs || workAge > kWorkLagSaidAfterMs) {
        const int32_t figure = static_cast<int32_t>((std::max(oldestAge, workAge) + 999) / 1000);
        if (figure == lagShownS)
            return;
        const wxString text =
            wxString::Format(wxGetTranslation("The controller answers slowly: some readouts lag by up to %d s."), figure);
        if (panel.ShowUnasked(StatusRank::Lag, text)) {
            lagShownS = figure;
            lagText = text;
        }
    } else if (lagShownS != 0 && oldestAge < kLagClearedBelowMs) {
        lagShownS = 0;
        panel.ClearOwn(lagText);
    }
}

void StatusPoll::ShowCycle(int32_t from, int32_t to, bool workRead, uint32_t linkSession, uint32_t stopsAtStart)
{
    const auto covers = [from, to](int32_t at) { return from <= at && at < to; };
    // Every push is a call into the host, which may run a command in it that
    // drops or opens the link, or a safety move whose box lets a poll of its
    // own run: what was read before is then no longer shown, and the cycle
    // goes on where that poll left it.
    const uint32_t thisPoll = fullPolls;
    // A stop, the host's quit among them, ends what the poll still had to
    // show: the next poll reads the machine as the stop left it.
    const auto linkStands = [this, linkSession, thisPoll, stopsAtStart] {
        return link.Connected() && link.Session() == linkSession && fullPolls == thisPoll &&
               stops.Count() == stopsAtStart;
    };

#define KORVEX_PUSH_SETTING(name, field, type, byDefault, code, scale, kept, shown) \
    if constexpr (SettingShown::shown == SettingShown::PushedBack)                   \
        panel.SetValue(code, double(settings.field) * scale);
    KORVEX_SETTINGS(KORVEX_PUSH_SETTING)
#undef KORVEX_PUSH_SETTING
    if (monitor.ToApply())
        monitor.ApplyState();
    if (!linkStands())
        return;

    if (covers(CycleAt::MCodes)) {
        bool codesChanged = rawCodes.Take(RawCodesText::G, reads.gcodes);
        codesChanged = rawCodes.Take(RawCodesText::M, reads.mcodes) || codesChanged;
        if (codesChanged) {
            const wxString text = rawCodes.Text();
            if (text != codesText) {
                codesText = text;
                panel.SetText(kCodeOf<PollFeed::CodesText>, codesText);
                if (!linkStands())
                    return;
            }
        }
    }

    if (covers(CycleAt::MachinePosition))
        safetyMove.SeeZ(reads.machine.z);
    // The values that differ from what the controls show, in the cycle's order.
    for (int word = 0; word < 2; ++word) {
        for (uint64_t bits = reads.changed[word]; bits != 0; bits &= bits - 1) {
            PushRead(word * 64 + LowestSetBit(bits));
            if (!linkStands())
                return;
        }
    }

    if (workRead || covers(CycleAt::WorkPosition)) {
        bool markerMoved = false;
        for (int axis = 0; axis < kMarkerAxes; ++axis) {
            const double value = reads.work.*kCncAxisMembers[axis];
            if (value != workPos[axis]) {
                workPos[axis] = value;
                markerMoved = true;
            }
        }
        if (markerMoved) {
            panel.Redraw();
            if (!linkStands())
                return;
        }
    }

    // The line is whole once the position of its second read is passed.
    if (covers(CycleAt::InterpreterLine) && reads.line != lastLine) {
        lastLine = reads.line;
        panel.ShowLine(reads.line);
        if (!linkStands())
            return;
    }
    if (covers(CycleAt::ToolData) && linkStands())
        toolSync.ApplyMonitoredTool();
}

void StatusPoll::PushRead(int32_t at)
{
    if (at < CycleAt::MachinePosition) {
        const int32_t point = at - CycleAt::FirstIo;
        panel.SetValue(kCodeOf<PollFeed::IoPoint> + point, reads.io[point]);
        if (point == CncIo::Spindle)
            panel.SetValue(kCodeOf<PollFeed::SpindleOutput>, reads.io[point]);
    } else if (at == CycleAt::MachinePosition || at == CycleAt::WorkPosition) {
        const bool machine = at == CycleAt::MachinePosition;
        const int32_t code = machine ? kCodeOf<PollFeed::MachinePosition> : kCodeOf<PollFeed::WorkPosition>;
        for (int axis = 0; axis < kCncAxisCount; ++axis)
            panel.SetValue(code + axis, (machine ? reads.machine : reads.work).*kCncAxisMembers[axis]);
    } else if (at < CycleAt::FirstJoint) {
        panel.SetValue(kValueReads[at - CycleAt::FirstValue].code, reads.values[at - CycleAt::FirstValue]);
    } else {
        panel.SetValue(kCodeOf<PollFeed::JointHomed> + (at - CycleAt::FirstJoint), reads.homed[at - CycleAt::FirstJoint]);
    }
}
