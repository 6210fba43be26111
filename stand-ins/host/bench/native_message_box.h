// The toolkit's native message box as a person sees it on screen: found
// among the top-level windows, read, and answered with a click on one of its
// buttons. One implementation per toolkit port.
#pragma once

#include <wx/string.h>

struct SeenDialog {
    wxString title;
    wxString text;
};

namespace native_message_box {

// The message box on screen, null when none is open.
void* FindOpen();
SeenDialog Read(void* box);
// Clicks OK, or Cancel (No when it has no Cancel); false when it has no such
// button.
bool Click(void* box, bool ok);

}  // namespace native_message_box
