#include "plugin/korvex.h"

void Korvex::SyncTools() {}
