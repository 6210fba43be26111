// The two hooks around the host's post: the controller's job is emptied
// before the host rewrites the G-code file, and the new file is loaded after
// it has been written.
#include <wx/defs.h>
#include <wx/msgdlg.h>

#include "commands/cancel_token.h"
#include "commands/safety_move.h"
#include "common/ui_seam.h"
#include "controller/cnc_vocabulary.h"
#include "host/host_text.h"
#include "job/job_heights.h"
#include "job/job_transfer.h"

namespace {
// The load reports through these; nothing of them is used.
struct LoadJobOutputs {
    int32_t out1 = 0, out2 = 0, out3 = 0, out4 = 0;
    uint64_t out5 = 0;
};

void LoadJob(const CncApi& cnc, const char* path)
{
    LoadJobOutputs outputs;
    cnc.CncLoadJob(path, &outputs.out1, &outputs.out2, &outputs.out3, &outputs.out4, &outputs.out5);
}
}  // namespace

// Before the host rewrites the G-code file, the controller is handed an empty
// job in place of the one it holds.
// A post under way ends at a stop and when the host switches the plug-in off.
bool JobTransfer::OnPostBegin(intptr_t, bool skip)
{
    if (skip || !panel.Enabled() || safetyMove.Holds(SafetyMoveAsk::PostBegin))
        return false;
    link.SendOverLink(CancelToken(stops, panel, CancelToken::Ends::AtStopOrSwitchOff), [this](const CncApi& cnc) {
        LoadJob(cnc, "");
        safetyMove.ForgetJob();
    });
    return false;
}

void JobTransfer::OnPostEnd(const char16_t* fileName, bool skip)
{
    // A missing name is taken as the empty one rather than read through.
    if (skip || !panel.Enabled() || !fileName || fileName[0] == 0)
        return;
    link.SendOverLink(CancelToken(stops, panel, CancelToken::Ends::AtStopOrSwitchOff), [&](const CncApi& cnc) {
        if (safetyMove.Holds(SafetyMoveAsk::PostEnd) || cnc.CncGetState() != CncState::Ready) {
            Ui().MessageBox("Varto CNC is busy. Code not loaded", wxASCII_STR(wxMessageBoxCaptionStr),
                            wxOK | wxCENTRE);
            return;
        }
        const std::u16string name(fileName);
        LoadJob(cnc, ToUtf8(name).c_str());
        // The safety move's lift clears the highest Z that the job commands.
        safetyMove.LoadedJob(ScanJobFile(FromHostText(name)));
        if (settings.autoSync)
            toolSync.SyncTools();
    });
}
