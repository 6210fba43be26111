#include "stand-ins/host/bench/session_script.h"

bool SplitScriptLine(const wxString& text, wxArrayString& words, wxString& error)
{
    words.clear();
    wxString word;
    bool inWord = false, quoted = false;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && it + 1 != text.end()) {
                ++it;
                word += *it == 'n' ? wxUniChar('\n') : *it;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord)
                words.Add(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a text opened with \" is not closed";
        return false;
    }
    if (inWord)
        words.Add(word);
    return true;
}
