#include "stand-ins/host/bench/dialog_answerer.h"

namespace {
constexpr int kTickMs = 50;

bool ClickButton(void* box, DialogAnswerer::Answer answer)
{
    return native_message_box::Click(box, answer == DialogAnswerer::Answer::Ok);
}
}  // namespace

DialogAnswerer::DialogAnswerer() : timer(this)
{
    Bind(wxEVT_TIMER, &DialogAnswerer::OnTick, this);
    // The toolkit's timers keep running inside a modal box's own loop.
    timer.Start(kTickMs);
}

void DialogAnswerer::Arm(const wxString& title, Answer answer, std::function<bool()> ready)
{
    armed.push_back({title, answer, std::move(ready)});
}

void DialogAnswerer::Abandon()
{
    armed.clear();
    settling = nullptr;
}

bool DialogAnswerer::DialogOpen() const
{
    return native_message_box::FindOpen() != nullptr;
}

void DialogAnswerer::OnTick(wxTimerEvent&)
{
    void* box = native_message_box::FindOpen();
    if (!box) {
        unexpectedFor = 0;
        return;
    }
    const SeenDialog dialog = native_message_box::Read(box);
    if (!armed.empty() && armed.front().title == dialog.title) {
        if (armed.front().ready) {
            // A box is mapped before it is drawn: what runs before the
            // answer, such as a screenshot, waits one tick of the box's own
            // loop for its pixels.
            if (settling != box) {
                settling = box;
                return;
            }
            if (!armed.front().ready())
                return;
        }
        settling = nullptr;
        Armed chosen = std::move(armed.front());
        armed.pop_front();
        if (ClickButton(box, chosen.answer)) {
            seen.push_back(dialog);
            if (onAnswered)
                onAnswered(dialog, chosen.answer == Answer::Ok ? "OK" : "Cancel");
        }
        return;
    }
    unexpectedFor += kTickMs;
    if (unexpectedTimeout > 0 && unexpectedFor >= unexpectedTimeout) {
        unexpectedFor = 0;
        if (ClickButton(box, Answer::Cancel) || ClickButton(box, Answer::Ok)) {
            seen.push_back(dialog);
            if (onAnswered)
                onAnswered(dialog, "nobody expected it: closed");
        }
    }
}
