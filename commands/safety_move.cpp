#include "plugin/korvex.h"

bool Korvex::SafetyMove() { return false; }
bool Korvex::WaitForMove() { return false; }
