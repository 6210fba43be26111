#include "plugin/korvex.h"

void Korvex::DrawDisplay() {}
