#include "plugin/korvex.h"

bool Korvex::OnPostBegin(intptr_t, bool) { return false; }
void Korvex::OnPostEnd(const char16_t*, bool) {}
