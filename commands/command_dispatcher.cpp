#include "plugin/korvex.h"

void Korvex::OnCommand(int32_t, double) {}
