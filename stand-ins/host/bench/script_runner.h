// Plays a bench session: each step acts on the panel, the host's tools or the
// simulated controller as a user would, or checks what the panel shows. Steps
// run from a timer on the real event loop, so they also run while a call into
// the plug-in hands control back to the host (the safety move's waits). While
// a modal box is up, only the steps that its armed answer brought along run
// ("answer ... then STEP"): the session's own wait for the box's answer.
// Steps armed with "inside link up|down" run inside the plug-in's next link
// notification of that kind, before it returns to the plug-in.
#pragma once

#include <deque>
#include <map>

#include <wx/timer.h>

#include "stand-ins/host/bench/session_script.h"

class BenchFrame;

class ScriptRunner : public wxEvtHandler {
public:
    explicit ScriptRunner(BenchFrame& bench);
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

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

    // Steps in order, and the one whose end is being waited for.
    struct Lane {
        std::deque<ScriptStep> steps;
        bool waiting = false;
        ScriptStep waitStep;
        wxLongLong deadline = 0;  // when the wait gives up
        long pollsAwaited = 0;
        bool Busy() const { return waiting || !steps.empty(); }
    };

    void OnTick(wxTimerEvent&);
    // False while the lane's wait goes on; fails the session when it cannot.
    bool WaitOver(Lane& lane);
    Outcome Run(const ScriptStep& step, Lane& lane);
    Outcome RunAnswer(const ScriptStep& step);
    Outcome RunInsideLink(const ScriptStep& step);
    // Runs the steps armed for a link notification of this kind, once.
    void OnLinkNotice(bool linked);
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
    // The session's steps, and those that run while a box is open.
    Lane session, inBox;
    // The steps armed for the next link notification, and its kind.
    std::deque<ScriptStep> inLinkNotice;
    bool linkNoticeUp = true;
    int nextLine = 1;
    bool inputEnded = false;
    bool finished = false;
    // Numbers kept by "keep NAME CODE [DECIMALS]" for later checks, written
    // with that many decimals.
    std::map<wxString, wxString> kept;
};
