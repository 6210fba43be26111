// The places where the plug-in hands control back to the host's user
// interface: a modal message box, a short sleep and the host's yield, and the
// clock that paces link attempts and times the poll. The product uses
// wxWidgets and the steady clock (on Linux the kernel's tick clock); tests put
// their own in.
#pragma once

#include <cstdint>
#include <ctime>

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
    // The wxWidgets seam, whose clock is SystemClockMs.
    bool IsProduct() const;
};

namespace ui_seam_detail {
extern UiSeam* current;
extern UiSeam product;
}  // namespace ui_seam_detail
inline UiSeam& Ui()
{
    return *ui_seam_detail::current;
}
inline bool UiSeam::IsProduct() const
{
    return this == &ui_seam_detail::product;
}

// The system's millisecond clock, the product seam's NowMs: on Linux the
// kernel's tick clock (`CLOCK_MONOTONIC_COARSE`), read from memory the kernel
// keeps, without stalling the processor as the steady clock's time-stamp
// read does. Inline there, since the poll reads it every few calls.
#if defined(__linux__)
inline uint64_t SystemClockMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}
// Whether the system's millisecond clock has reached `ms`: compared in the
// kernel's nanoseconds, which spares the poll a division at every read.
inline bool SystemClockReached(uint64_t ms)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000 + static_cast<uint64_t>(now.tv_nsec) >= ms * 1000000;
}
#else
uint64_t SystemClockMs();
inline bool SystemClockReached(uint64_t ms)
{
    return SystemClockMs() >= ms;
}
#endif

// The one clock that times the poll and paces the link: the seam's NowMs,
// which tests replace, and the product's own read without the virtual call.
inline uint64_t ClockMs()
{
    UiSeam& seam = Ui();
    return seam.IsProduct() ? SystemClockMs() : seam.NowMs();
}
// Replaces the seam; null restores the wxWidgets one. Returns the previous.
UiSeam* SetUi(UiSeam* seam);
