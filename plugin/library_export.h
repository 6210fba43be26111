// Marks a function that one of the tree's shared libraries exports by name;
// they are built with hidden symbols, so nothing else is seen from outside.
// Compilers for Windows (MSVC, mingw-w64) take the declspec; the others the
// visibility attribute.
#pragma once

#if defined(_WIN32)
#define LIBRARY_EXPORT __declspec(dllexport)
#else
#define LIBRARY_EXPORT __attribute__((visibility("default")))
#endif
