// A bench session as text: one action per line, words separated by blanks,
// texts in double quotes, '#' starting a comment. The actions and checks are
// listed in stand-ins/host/bench/README.md.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

struct ScriptStep {
    int line;  // in the script, counted from 1
    wxArrayString words;
};

// Splits one line into words; false with `error` set for an open quote.
bool SplitScriptLine(const wxString& text, wxArrayString& words, wxString& error);
