#include "common/ui_seam.h"

#include <chrono>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace ui_seam_detail {
UiSeam product;
UiSeam* current = &product;
}  // namespace ui_seam_detail
using ui_seam_detail::current;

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
    return SystemClockMs();
}

#if !defined(__linux__)
uint64_t SystemClockMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
#endif

UiSeam* SetUi(UiSeam* seam)
{
    UiSeam* previous = current;
    current = seam ? seam : &ui_seam_detail::product;
    return previous;
}
