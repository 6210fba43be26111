#include "plugin/korvex.h"

void Korvex::RunMdiLine() {}
