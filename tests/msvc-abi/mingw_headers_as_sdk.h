// Included before every source of the MSVC-ABI check: mingw-w64's headers
// read, under clang-cl, as the SDK's would under cl.exe. Without __GNUC__
// they fall back to a spelling of their own that neither compiler takes:
// __attribute__ defined away (clang's intrinsics headers need it), attributes
// written as __declspec after the declarator, the SAL words __in and __out as
// macros (libstdc++ names its parameters so), and a mode_t that wxWidgets
// would declare a second time for MSVC. And _X86_, which the SDK's headers
// derive from _M_IX86 and mingw-w64's take from the compiler.
#ifndef _X86_
#define _X86_ 1
#endif

#include <_mingw.h>
#undef __attribute__
#undef __MINGW_NOTHROW
#define __MINGW_NOTHROW __attribute__((__nothrow__))
#undef __MINGW_ATTRIB_NORETURN
#define __MINGW_ATTRIB_NORETURN __attribute__((__noreturn__))
#undef __MINGW_ATTRIB_DEPRECATED
#define __MINGW_ATTRIB_DEPRECATED __attribute__((__deprecated__))
#undef __MINGW_ATTRIB_MALLOC
#define __MINGW_ATTRIB_MALLOC __attribute__((__malloc__))

#include <sal.h>
#undef __in
#undef __out

#define wxHAS_MODE_T
