#include "plugin/korvex.h"

void Korvex::ResetAndEnable() {}
