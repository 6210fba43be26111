#include "plugin/korvex.h"

void Korvex::Poll() {}
