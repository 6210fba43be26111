#include "common/ui_seam.h"

#include <chrono>
#include <ctime>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace {
UiSeam productSeam;
UiSeam* current = &productSeam;
}  // namespace

int UiSeam::MessageBox(const wxString& text, const wxString& caption, long style)
{
    return wxMessageBox(text, caption, style, nullptr, wxDefaultCoord, wxDefaultCoord);
}

void UiSeam::Sleep(unsigned long milliseconds)
{
    wxMilliSleep(milliseconds);
}

void UiSeam::Yield()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->Yield(false);
}

uint64_t UiSeam::NowMs()
{
#if defined(__linux__)
    // The poll reads the clock several times a cycle and asks no more than
    // milliseconds: the kernel's tick clock answers without stalling the
    // processor, as the steady clock's time-stamp read does.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
#else
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

UiSeam& Ui()
{
    return *current;
}

UiSeam* SetUi(UiSeam* seam)
{
    UiSeam* previous = current;
    current = seam ? seam : &productSeam;
    return previous;
}
