// The folder that holds the library this code was linked into: the
// controller library finds its instance's port file there.
#pragma once

#include <string>

// "." when the system cannot tell.
std::string LibraryFolder();
