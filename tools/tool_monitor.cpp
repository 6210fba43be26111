#include "plugin/korvex.h"

void Korvex::MonitorTools() {}
