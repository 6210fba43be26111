// The places where the plug-in hands control back to the host's user
// interface: a modal message box, a short sleep and the host's yield, and the
// clock that paces link attempts and times the poll. The product uses
// wxWidgets and the steady clock (on Linux the kernel's tick clock); tests put
// their own in.
#pragma once

#include <cstdint>

#include <wx/string.h>

#if defined(__WXMSW__)
// <windows.h> turns MessageBox into a macro for its own function. Taking it in
// here first and dropping the macro keeps the seam's operation under one
// name in every file, whatever else that file includes.
#include <wx/msw/wrapwin.h>
#undef MessageBox
#endif

class UiSeam {
public:
    virtual ~UiSeam() = default;
    // Shows a modal box without a parent at the default position and returns
    // the button pressed (wxOK, wxCANCEL, ...).
    virtual int MessageBox(const wxString& text, const wxString& caption, long style);
    virtual void Sleep(unsigned long milliseconds);
    // Lets the host application process its pending events.
    virtual void Yield();
    // Milliseconds from an arbitrary start; never goes back.
    virtual uint64_t NowMs();
};

UiSeam& Ui();
// Replaces the seam; null restores the wxWidgets one. Returns the previous.
UiSeam* SetUi(UiSeam* seam);
