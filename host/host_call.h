// The calling convention of every call between the host and the plug-in: the
// eight entry points and the host's request callback. Spelled out, since a
// build with another default (MSVC's /Gz makes it __stdcall) would change
// the exported names and how the stack is cleaned, which the host does not
// expect.
#pragma once

#if defined(_WIN32)
#define HOST_CALL __cdecl
#else
#define HOST_CALL
#endif
