// Included before every source of the MSVC-ABI check, so that mingw-w64's
// headers read under clang-cl as the SDK's would under cl.exe. Without
// __GNUC__ they take the compiler for one without GNU attributes: they define
// __attribute__ away (clang's own intrinsics headers need it), put
// attributes as a __declspec after the declarator, where clang-cl takes
// none, and make the SAL words __in and __out macros, which break libstdc++,
// whose parameters have those names. Their mode_t would meet the one that
// wxWidgets declares for MSVC. They expect _X86_ from the compiler,
// where the SDK's headers derive it from _M_IX86. And libstdc++'s atomics,
// which <memory> brings in, read a value of the byte that a test-and-set
// stores, which clang predefines only for GNU targets.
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

#include <sal.h>
#undef __in
#undef __out

#define wxHAS_MODE_T

#ifndef __GCC_ATOMIC_TEST_AND_SET_TRUEVAL
#define __GCC_ATOMIC_TEST_AND_SET_TRUEVAL 1
#endif
