// Loading a shared library by path and finding its symbols, as a host does
// it on this platform: dlopen on POSIX systems, LoadLibraryW on Windows.
#pragma once

#include <set>
#include <string>

namespace native_library {

// The handle of the loaded library, or null with `error` saying why.
void* Open(const std::string& path, std::string& error);
void* Symbol(void* handle, const char* name);
void Close(void* handle);
// Whether a library of that path is still mapped into this process.
bool IsLoaded(const std::string& path);

#if defined(_WIN32)
// The names a library exports, read from the file's own export table.
std::set<std::string> ExportedNames(const std::string& path);

// The full path of a build output, given relative to the running program's
// folder: the test programs find their libraries wherever the tree was built.
std::string BesideProgram(const std::string& relative);
#endif

}  // namespace native_library
