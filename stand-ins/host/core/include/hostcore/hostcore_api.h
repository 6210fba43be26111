#pragma once

#if defined(_WIN32)
#if defined(HOSTCORE_BUILDING)
#define HOSTCORE_API __declspec(dllexport)
#else
#define HOSTCORE_API __declspec(dllimport)
#endif
#else
#define HOSTCORE_API __attribute__((visibility("default")))
#endif
