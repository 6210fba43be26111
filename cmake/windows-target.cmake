# What the 32-bit Windows build needs beyond the shared tree, with MinGW or
# with MSVC, the host's own compiler: GoogleTest built for the target from
# Debian's source, the run-time DLLs beside the programs, and test discovery
# deferred to the test run, which here happens under Wine.

set(KORVEX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KORVEX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_library(GTest::gtest ALIAS gtest)
add_library(GTest::gmock ALIAS gmock)

# Listing a test program's cases means running it, which needs Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The programs find their DLLs in their own folder: wxWidgets for MSW and,
# from MinGW, the compiler's run-time libraries, copied next to them. An MSVC
# build of wxWidgets keeps its DLLs in its library folder (lib/vc_dll), the
# one given to FindwxWidgets; the run-time DLLs of Microsoft's compiler come
# with its toolchain (the Visual C++ Redistributable), not from this build.
if(MSVC)
  set(KORVEX_WX_BIN ${wxWidgets_LIB_DIR})
else()
  get_filename_component(KORVEX_WX_BIN ${wxWidgets_CONFIG_EXECUTABLE} DIRECTORY)
endif()
file(GLOB KORVEX_RUNTIME_DLLS ${KORVEX_WX_BIN}/*.dll)
set(KORVEX_COMPILER_RUNTIME_DLLS "")
if(NOT MSVC)
  foreach(runtime libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
      OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${runtime}")
    endif()
    list(APPEND KORVEX_RUNTIME_DLLS ${runtime_path})
    list(APPEND KORVEX_COMPILER_RUNTIME_DLLS ${runtime_path})
  endforeach()
endif()
file(COPY ${KORVEX_RUNTIME_DLLS} DESTINATION ${CMAKE_BINARY_DIR}/bin)
