// Plays a bench session: each step acts on the panel, the host's tools or the
// simulated controller as a user would, or checks what the panel shows. Steps
// run from a timer on the real event loop, so they also run while a call into
// the plug-in hands control back to the host (the safety move's waits), but
// never while a modal box is up: that box has the user's attention.
#pragma once

#include <deque>
#include <map>

#include <wx/timer.h>

#include "stand-ins/host/bench/session_script.h"

class BenchFrame;

class ScriptRunner : public wxEvtHandler {
public:
    explicit ScriptRunner(BenchFrame& bench);

    // Adds one line; "include FILE" adds that file's lines in its place,
    // FILE taken relative to `folder`.
    void Add(const wxString& text, const wxString& folder = wxString());
    // No more steps will come; the session quits after the last one.
    void EndOfInput();

private:
    struct Outcome {
        enum Kind { Done, Waiting, Failed } kind;
        wxString message;
    };

    void OnTick(wxTimerEvent&);
    Outcome Run(const wxArrayString& words);
    Outcome RunController(const wxArrayString& words);
    Outcome RunTool(const wxArrayString& words);
    // True, false, or a failure text for a check that cannot be evaluated.
    bool Check(const wxArrayString& words, size_t first, wxString& why);
    void Fail(const ScriptStep& step, const wxString& message);
    // The words with every "$name" replaced by the number kept under it, as
    // it was written when kept.
    wxArrayString Resolved(const wxArrayString& words) const;

    BenchFrame& bench;
    wxTimer timer;
    std::deque<ScriptStep> steps;
    int nextLine = 1;
    bool inputEnded = false;
    bool finished = false;
    // The step being waited for and when the wait gives up.
    bool waiting = false;
    ScriptStep waitStep;
    wxLongLong deadline = 0;
    long pollsAwaited = 0;
    // Numbers kept by "keep NAME CODE [DECIMALS]" for later checks, written
    // with that many decimals.
    std::map<wxString, wxString> kept;
};
