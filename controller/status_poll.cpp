#include "controller/status_poll.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "commands/safety_move.h"
#include "controller/cnc_vocabulary.h"
#include "controller/controller_link.h"
#include "controller/state_monitor.h"
#include "plugin/host_panel.h"
#include "plugin/ui_seam.h"
#include "tools/tool_sync.h"

namespace {
// The marker follows X, Y and Z only.
constexpr int kMarkerAxes = 3;

// What one poll may take of the controller's time, by the UI seam's clock:
// the host's thread is the machinist's, and a jog release waits for the poll
// under way.
constexpr uint64_t kPollBudgetMs = 100;
// A controller that answers the state read within this answers at once:
// reading the clock after each of its reads would cost as much as the poll's
// own work, so it is read after every few. One that turns slow after such a
// state read makes up to that many slow reads before the clock is read.
constexpr uint64_t kPromptAnswerMs = 1;
constexpr int32_t kPromptReadsPerClockRead = 12;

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

// The poll's time, from its state read on. The clock is due at a read
// position, so that the reads between two clock reads cost nothing extra.
class Budget {
public:
    explicit Budget(uint64_t startMs) : start(startMs) {}

    // After the state read: a controller that took its time is timed after
    // every read, so that a slow one gets one read of the cycle.
    void StateRead(int32_t at)
    {
        pace = Ui().NowMs() - start < kPromptAnswerMs ? kPromptReadsPerClockRead : 1;
        due = at + pace;
    }
    // Whether the budget is spent, by the clock.
    bool Spent()
    {
        overran = overran || Ui().NowMs() - start >= kPollBudgetMs;
        return overran;
    }
    // At a read position: true when the clock is due there and says the
    // budget is spent; else the clock is due again a pace further on.
    bool SpentAt(int32_t at)
    {
        if (at != due)
            return false;
        due = at + pace;
        return Spent();
    }
    int32_t Due() const { return due; }
    bool Overran() const { return overran; }
    uint64_t Start() const { return start; }

private:
    uint64_t start;
    int32_t pace = 1;
    int32_t due = 0;
    bool overran = false;
};

// Reads the positions from `at` up to `end` of the group that begins at
// `first`, with `read` given the index in the group, the clock taken where it
// is due; false once the budget is spent.
template <typename Read>
bool ReadGroup(int32_t& at, int32_t first, int32_t end, Budget& budget, Read read)
{
    // A local position: the reads call into the controller's library, which
    // the compiler cannot see leaves the caller's alone.
    int32_t position = at;
    while (position < end) {
        const int32_t stop = std::min(end, budget.Due());
        for (int32_t index = position - first, last = stop - first; index < last; ++index)
            read(index);
        position = stop;
        if (budget.SpentAt(position)) {
            at = position;
            return false;
        }
    }
    at = position;
    return true;
}

// Reads the cycle from `at` on until the budget is spent or the cycle ends;
// returns the position after the last read. A position that needs no read
// right after it is passed too: it belongs to the reads before it. Each
// value is compared with what the host's controls show as it is read.
int32_t ReadCycle(const CncApi& cnc, int32_t at, Budget& budget, CycleReads& reads, const HostPanel& panel,
                  ToolSync& tools, bool autoMonitor)
{
    const auto axesShown = [&panel](int32_t code, const CncAxisValues& axes) {
        for (int axis = 0; axis < kCncAxisCount; ++axis) {
            if (!panel.Shows(code + axis, axes.*kCncAxisMembers[axis]))
                return false;
        }
        return true;
    };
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
                      const bool machine = index == 0;
                      CncAxisValues& axes = machine ? reads.machine : reads.work;
                      axes = machine ? cnc.CncGetMachinePosition() : cnc.CncGetWorkPosition();
                      if (!axesShown(machine ? kCodeOf<PollFeed::MachinePosition> : kCodeOf<PollFeed::WorkPosition>,
                                     axes))
                          reads.Changed(CycleAt::MachinePosition + index);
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

// Marks a poll under way for as long as it is in scope.
class UnderWay {
public:
    explicit UnderWay(bool& marked) : underWay(marked) { underWay = true; }
    ~UnderWay() { underWay = false; }
    UnderWay(const UnderWay&) = delete;
    UnderWay& operator=(const UnderWay&) = delete;

private:
    bool& underWay;
};
}  // namespace

void StatusPoll::Poll()
{
    // A poll that the host runs inside the notification of a new link leaves
    // the link to the supervisor that is still opening it; one that it runs
    // inside another poll's request leaves the controller to that poll.
    if (link.Opening() || underWay)
        return;
    const UnderWay marked(underWay);
    link.CheckConnection();
    const CncApi* cnc = link.Cnc();
    if (!link.Connected() || !cnc)
        return;
    // A new link starts the cycle afresh: nothing read over the one before
    // is shown, and the poll that opened it is followed by no rest.
    const bool newLink = session != link.Session();
    if (newLink) {
        session = link.Session();
        next = CycleAt::GCodes;
        restUntilMs = 0;
        monitor.ForgetReads();
    }
    const uint64_t start = Ui().NowMs();
    if (start < restUntilMs)
        return;

    // No request to the host comes between the reads and the link question,
    // so the table stays bound throughout.
    Budget budget(start);
    const int32_t from = next;
    reads.changed[0] = reads.changed[1] = 0;
    const int32_t state = monitor.ReadState(*cnc);
    budget.StateRead(from);
    // A new state's reads are reads of the cycle, each timed.
    bool spent = false;
    while (!spent && monitor.ReadStateDetail(*cnc))
        spent = budget.Spent();
    const int32_t to =
        spent ? from : ReadCycle(*cnc, from, budget, reads, panel, toolSync, settings.autoMonitor);

    // The controller's library closes a link whose call went unanswered, and
    // answers every later call with zeros: nothing read over a link that did
    // not stand to the end is shown, and the panel keeps what it showed.
    if (cnc->CncIsServerConnected() == 0) {
        link.DropLink();
        return;
    }
    if (budget.Overran() && !newLink) {
        const uint64_t end = Ui().NowMs();
        restUntilMs = end + (end - budget.Start());
    }
    next = to == CycleAt::End ? CycleAt::GCodes : to;
    ShowCycle(from, to, link.Session());
    if (stateRead)
        stateRead(state);
}

void StatusPoll::ShowCycle(int32_t from, int32_t to, uint32_t linkSession)
{
    const auto covers = [from, to](int32_t at) { return from <= at && at < to; };
    // Every push is a call into the host, which may run a command in it that
    // drops or opens the link: what was read over the link before is then
    // no longer shown.
    const auto linkStands = [this, linkSession] { return link.Connected() && link.Session() == linkSession; };

#define KORVEX_PUSH_SETTING(name, field, type, byDefault, code, scale) \
    panel.SetValue(code, double(settings.field) * scale);
    KORVEX_SETTINGS(KORVEX_PUSH_SETTING)
#undef KORVEX_PUSH_SETTING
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
            PushRead(word * 64 + __builtin_ctzll(bits));
            if (!linkStands())
                return;
        }
    }

    if (covers(CycleAt::WorkPosition)) {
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
    if (covers(CycleAt::ToolData))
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
