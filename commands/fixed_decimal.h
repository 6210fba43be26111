// Numbers written into G-code lines for the controller.
#pragma once

#include <string>

// The value as printf's "%f" writes it, six digits after the point, but
// always with '.' as the decimal separator: the controller reads G-code, not
// the host process's locale.
std::string FixedDecimal(double value);
