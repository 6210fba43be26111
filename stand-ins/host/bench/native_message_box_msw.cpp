#include "stand-ins/host/bench/native_message_box.h"

#include <windows.h>

namespace native_message_box {

namespace {

// The window class of the system's dialogs, message boxes among them.
const wchar_t kDialogClass[] = L"#32770";

wxString ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

wxString TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return wxString(text.c_str());
}

BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && ClassOf(window) == kDialogClass)
        *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

BOOL CALLBACK AddStaticText(HWND child, LPARAM text)
{
    wxString& all = *reinterpret_cast<wxString*>(text);
    const wxString part = TextOf(child);
    if (ClassOf(child).IsSameAs("Static", false) && !part.empty())
        all += (all.empty() ? "" : "\n") + part;
    return TRUE;
}

}  // namespace

// The box runs its modal loop on this thread, the one that shows it.
void* FindOpen()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

SeenDialog Read(void* box)
{
    SeenDialog dialog;
    dialog.title = TextOf(static_cast<HWND>(box));
    EnumChildWindows(static_cast<HWND>(box), AddStaticText, reinterpret_cast<LPARAM>(&dialog.text));
    return dialog;
}

// The notification the button itself sends when it is clicked.
bool Click(void* box, bool ok)
{
    const HWND dialog = static_cast<HWND>(box);
    int id = ok ? IDOK : IDCANCEL;
    HWND button = GetDlgItem(dialog, id);
    if (!button && !ok)
        button = GetDlgItem(dialog, id = IDNO);
    if (!button)
        return false;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

}  // namespace native_message_box
