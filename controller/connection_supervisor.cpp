#include "plugin/korvex.h"

void Korvex::CheckConnection() {}
