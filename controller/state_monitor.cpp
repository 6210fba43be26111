#include "plugin/korvex.h"

void Korvex::UpdateState() {}
