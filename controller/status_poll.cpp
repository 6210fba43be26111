#include <cstdint>

#include "controller/cnc_vocabulary.h"
#include "plugin/korvex.h"

namespace {
constexpr double CncAxisValues::*kAxes[kCncAxisCount] = {&CncAxisValues::x, &CncAxisValues::y,
                                                          &CncAxisValues::z, &CncAxisValues::a,
                                                          &CncAxisValues::b, &CncAxisValues::c};
constexpr int kAxisZ = 2;
// The marker follows X, Y and Z only.
constexpr int kMarkerAxes = 3;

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

// Program lines count from 1 at the controller and from 0 at the host.
int32_t CountedFromZero(int32_t line)
{
    return line == INT32_MIN ? line : line - 1;
}
}  // namespace

void Korvex::Poll()
{
    // A poll that the host runs inside the notification of a new link leaves
    // the link to the supervisor that is still opening it.
    if (link.opening)
        return;
    CheckConnection();
    if (!link.connected)
        return;

#define KORVEX_PUSH_SETTING(name, field, type, byDefault, code, scale) \
    SetValue(code, double(settings.field) * scale);
    KORVEX_SETTINGS(KORVEX_PUSH_SETTING)
#undef KORVEX_PUSH_SETTING
    UpdateState();

    // Every push is a call into the host, which may run a poll of its own in
    // it and drop the link there; so the table is asked for before each read
    // that follows a push, and the cycle ends once the library is gone.
    const CncApi* cnc = Cnc();
    if (!cnc)
        return;

    // Both texts go through one buffer, cleared once: a controller that
    // writes no M codes leaves the G codes in it.
    char buffer[kCodesBufferSize];
    buffer[0] = '\0';
    cnc->CncGetCurrentGcodesText(buffer);
    bool codesChanged = link.rawCodes.Take(RawCodesText::G, buffer);
    cnc->CncGetCurrentMcodesText(buffer);
    codesChanged = link.rawCodes.Take(RawCodesText::M, buffer) || codesChanged;
    if (codesChanged) {
        const wxString text = link.rawCodes.Text();
        if (text != link.codesText) {
            link.codesText = text;
            SetText(kCodeOf<PollFeed::CodesText>, link.codesText);
        }
    }

    for (int32_t point = 0; point < kCncIoPointCount; ++point) {
        if (!(cnc = Cnc()))
            return;
        const CncIoStatus* io = cnc->CncGetIOStatus(point);
        if (!io)
            continue;
        const double value = io->value;
        SetValue(kCodeOf<PollFeed::IoPoint> + point, value);
        if (point == CncIo::Spindle)
            SetValue(kCodeOf<PollFeed::SpindleOutput>, value);
    }

    if (!(cnc = Cnc()))
        return;
    const CncAxisValues machine = cnc->CncGetMachinePosition();
    for (int axis = 0; axis < kCncAxisCount; ++axis) {
        const double value = machine.*kAxes[axis];
        SetValue(kCodeOf<PollFeed::MachinePosition> + axis, value);
        if (axis == kAxisZ && value > safetyMove.safeZ)
            safetyMove.safeZ = value;
    }

    if (!(cnc = Cnc()))
        return;
    const CncAxisValues work = cnc->CncGetWorkPosition();
    for (int axis = 0; axis < kCncAxisCount; ++axis)
        SetValue(kCodeOf<PollFeed::WorkPosition> + axis, work.*kAxes[axis]);

    for (const ValueRead& value : kValueReads) {
        if (!(cnc = Cnc()))
            return;
        SetValue(value.code, value.read(*cnc));
    }

    bool markerMoved = false;
    for (int axis = 0; axis < kMarkerAxes; ++axis) {
        const double value = work.*kAxes[axis];
        if (value != link.workPos[axis]) {
            link.workPos[axis] = value;
            markerMoved = true;
        }
    }

    for (int32_t joint = 0; joint < kCncAxisCount; ++joint) {
        if (!(cnc = Cnc()))
            return;
        SetValue(kCodeOf<PollFeed::JointHomed> + joint, cnc->CncGetJointStatus(joint)->homed);
    }

    if (markerMoved) {
        if (KTPluginBase* host = Host())
            host->Redraw();
    }

    if (!(cnc = Cnc()))
        return;
    int32_t line = CountedFromZero(cnc->CncGetCurExecLine());
    if (line < 0)
        line = CountedFromZero(cnc->CncGetCurInterpreterLine());
    if (line != link.lastLine) {
        link.lastLine = line;
        if (KTPluginBase* host = Host())
            host->Notify(NotifyLine, line);
    }

    if (settings.autoMonitor)
        MonitorTools();

    // The controller's library closes a link whose call went unanswered, and
    // says nothing: a closed link must not stay on the panel as a live one.
    if (link.connected && (cnc = Cnc()) && cnc->CncIsServerConnected() == 0)
        DropLink();
}
