#include "plugin/korvex.h"

void Korvex::JogAxis(int32_t, bool) {}
