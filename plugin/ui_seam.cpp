#include "plugin/ui_seam.h"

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
