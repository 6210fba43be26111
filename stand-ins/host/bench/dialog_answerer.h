// Answers the plug-in's modal message boxes as a person would: it watches the
// toolkit's top-level windows, reads the box that comes up and clicks the
// button chosen for it. The boxes are the toolkit's own native dialogs, so
// they are found in its window list, not among the application's windows.
#pragma once

#include <deque>
#include <functional>

#include <wx/string.h>
#include <wx/timer.h>

#include "stand-ins/host/bench/native_message_box.h"

class DialogAnswerer : public wxEvtHandler {
public:
    enum class Answer { Ok, Cancel };

    DialogAnswerer();

    // The next box whose title is `title` gets `answer`. `ready`, when
    // given, is asked on every tick with the box on screen, from the tick
    // after the box was first seen (by then it has been drawn); the button
    // is clicked on the first tick that it returns true.
    void Arm(const wxString& title, Answer answer, std::function<bool()> ready = {});
    // Forgets every armed answer: a box still open is then closed as one
    // that nobody expected.
    void Abandon();
    // Boxes that come up without an armed answer are closed with Cancel after
    // this long, so that a scripted session never hangs. 0 leaves them open.
    void SetUnexpectedTimeout(int milliseconds) { unexpectedTimeout = milliseconds; }

    bool DialogOpen() const;
    bool HasArmed() const { return !armed.empty(); }
    const std::vector<SeenDialog>& Seen() const { return seen; }

    std::function<void(const SeenDialog&, const wxString& answer)> onAnswered;

private:
    struct Armed {
        wxString title;
        Answer answer;
        std::function<bool()> ready;
    };

    void OnTick(wxTimerEvent&);

    wxTimer timer;
    std::deque<Armed> armed;
    std::vector<SeenDialog> seen;
    int unexpectedTimeout = 0;
    // The box seen on the last tick, whose answer waits for it to be drawn.
    void* settling = nullptr;
    int unexpectedFor = 0;
};
