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

double Flag(bool on)
{
    return on ? 1.0 : 0.0;
}

// The values read and shown one by one after the positions, in this order.
struct ValueRead {
    int32_t code;
    double (*read)(const CncApi& cnc);
};
const ValueRead kValueReads[] = {
    {CodeActualFeed, [](const CncApi& cnc) { return cnc.CncGetActualFeed(); }},
    {CodeSpindleSpeed, [](const CncApi& cnc) { return cnc.CncGetSpindleStatus()->speed; }},
    // A factor at the controller, a percentage on the panel.
    {CodeFeedOverride, [](const CncApi& cnc) { return cnc.CncGetActualFeedOverride() * 100.0; }},
    {CodeBlockDelete, [](const CncApi& cnc) { return double(cnc.CncGetBlocDelete()); }},
    {CodeSingleStep, [](const CncApi& cnc) { return double(cnc.CncGetSingleStepMode()); }},
    {CodeHomeAll, [](const CncApi& cnc) { return double(cnc.CncGetAllAxesHomed()); }},
    {CodeSimulation, [](const CncApi& cnc) { return double(cnc.CncGetSimulationMode()); }},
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

    SetValue(CodeJogVel, settings.jogVel * 100.0);
    SetValue(CodeStepSize, settings.stepSize);
    SetValue(CodeAutoSync, Flag(settings.autoSync));
    SetValue(CodeAutoMonitor, Flag(settings.autoMonitor));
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
            SetText(CodeCodesText, link.codesText);
        }
    }

    for (int32_t point = 0; point < kCncIoPointCount; ++point) {
        if (!(cnc = Cnc()))
            return;
        const CncIoStatus* io = cnc->CncGetIOStatus(point);
        if (!io)
            continue;
        const double value = io->value;
        SetValue(point, value);
        if (point == CncIo::Spindle)
            SetValue(CodeSpindle, value);
    }

    if (!(cnc = Cnc()))
        return;
    const CncAxisValues machine = cnc->CncGetMachinePosition();
    for (int axis = 0; axis < kCncAxisCount; ++axis) {
        const double value = machine.*kAxes[axis];
        SetValue(CodeMachinePosFirst + axis, value);
        if (axis == kAxisZ && value > safetyMove.safeZ)
            safetyMove.safeZ = value;
    }

    if (!(cnc = Cnc()))
        return;
    const CncAxisValues work = cnc->CncGetWorkPosition();
    for (int axis = 0; axis < kCncAxisCount; ++axis)
        SetValue(CodeWorkPosFirst + axis, work.*kAxes[axis]);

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
        SetValue(CodeHomeAxisFirst + joint, cnc->CncGetJointStatus(joint)->homed);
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
