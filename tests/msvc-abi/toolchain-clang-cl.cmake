# The product compiled for the MSVC ABI on a machine without Microsoft's
# compiler, C run-time, C++ library or SDK: clang-cl and lld-link for 32-bit
# Windows, with mingw-w64's headers and its libstdc++ standing in for the
# SDK's and Microsoft's C++ library. CMake takes the MSVC branch of the build
# (MSVC is set), as it does for the integrator's cl.exe. Nothing here can be
# linked into a program or run: try-compiles build static libraries, and a
# shared library's link leaves every import unresolved, so that the export
# table is the one result of a link.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

find_program(KORVEX_CLANG_CL NAMES clang-cl clang-cl-14 REQUIRED)
find_program(KORVEX_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(KORVEX_LLVM_RC NAMES llvm-rc llvm-rc-14 REQUIRED)
find_program(KORVEX_LLVM_LIB NAMES llvm-lib llvm-lib-14 REQUIRED)
set(KORVEX_MSVC_TARGET i686-pc-windows-msvc)
set(CMAKE_C_COMPILER ${KORVEX_CLANG_CL})
set(CMAKE_CXX_COMPILER ${KORVEX_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${KORVEX_MSVC_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${KORVEX_MSVC_TARGET})
set(CMAKE_LINKER ${KORVEX_LLD_LINK})
set(CMAKE_AR ${KORVEX_LLVM_LIB})
set(CMAKE_RC_COMPILER ${KORVEX_LLVM_RC})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# mingw-w64's C and Windows headers and libstdc++'s, as system headers (their
# own warnings are not the product's); GCC's own header folder stays out, so
# that clang's intrinsics serve.
set(KORVEX_MINGW_TRIPLE i686-w64-mingw32)
execute_process(COMMAND ${KORVEX_MINGW_TRIPLE}-g++-posix -print-file-name=include
  OUTPUT_VARIABLE mingw_gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_DIRECTORY "${mingw_gcc_include}/c++")
  message(FATAL_ERROR "no libstdc++ headers of ${KORVEX_MINGW_TRIPLE}-g++-posix")
endif()
set(sdk_flags "")
foreach(dir ${mingw_gcc_include}/c++ ${mingw_gcc_include}/c++/${KORVEX_MINGW_TRIPLE}
    ${mingw_gcc_include}/c++/backward /usr/${KORVEX_MINGW_TRIPLE}/include)
  string(APPEND sdk_flags " -imsvc ${dir}")
endforeach()
# The pre-included header makes mingw-w64's headers read as the SDK's would
# under this compiler. SSE2 arithmetic is cl.exe's default for 32-bit code.
# -pedantic-errors stands in for cl.exe's refusal of what the language lacks:
# /W4 /WX alone lets a variable-length array through. A function's static
# is guarded without the run-time's thread-local epoch, whose section-relative
# reference a link without the run-time cannot place.
string(APPEND sdk_flags " /FI${CMAKE_CURRENT_LIST_DIR}/mingw_headers_as_sdk.h /arch:SSE2"
  " /clang:-pedantic-errors /Zc:threadSafeInit-")
set(CMAKE_C_FLAGS_INIT "${sdk_flags}")
# What cl.exe's /W4 warns of and clang-cl's /W4 does not, as near as clang's
# own warnings come; with /WX each is an error, in the product's code only,
# since the headers above and wxWidgets' are system headers:
#   -Wshadow                   a name that hides a local or a member (C4456, C4458)
#   -Wfloat-conversion         a floating value narrowed (C4244)
#   -Wshorten-64-to-32         a 64-bit integer narrowed to 32 bits (C4244)
#   -Wimplicit-int-conversion  an integer narrowed to a smaller type (C4244)
#   -Wsign-conversion          a signed value taken as unsigned, or back (C4245)
#   -Wunreachable-code         code that never runs (C4702)
set(KORVEX_MSVC_W4_WARNINGS -Wshadow -Wfloat-conversion -Wshorten-64-to-32
  -Wimplicit-int-conversion -Wsign-conversion -Wunreachable-code)
string(REPLACE ";" " " msvc_w4_flags "${KORVEX_MSVC_W4_WARNINGS}")
set(CMAKE_CXX_FLAGS_INIT "${sdk_flags} ${msvc_w4_flags}")
# The version resource reads the SDK's winver.h.
set(CMAKE_RC_FLAGS_INIT "-I /usr/${KORVEX_MINGW_TRIPLE}/include")

# No import library of the SDK or the run-time exists here: the link takes
# none by default and leaves what they would resolve unresolved. Nor is there
# a manifest tool; a plug-in DLL needs no manifest.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "The SDK's import libraries: none here")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "The SDK's import libraries: none here")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/NODEFAULTLIB /FORCE:UNRESOLVED /NOENTRY /MANIFEST:NO")

# wxWidgets as headers only, from the MSW build's install (find module beside
# this file).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
