# What a machine shop receives: the plug-in folder (the plug-in without its
# debug information, that in a file of its own which the plug-in names, its
# catalogues), the translation template and the guides, laid out by
# `cmake --install`; on Windows also a version resource, from MinGW the
# compiler's run-time DLLs the plug-in needs beyond the host's wxWidgets, and
# the ZIP that CPack makes of it, with a second ZIP beside it: the check kit.
if(WIN32)
  enable_language(RC)
  configure_file(${CMAKE_SOURCE_DIR}/plugin/korvex.rc.in ${CMAKE_BINARY_DIR}/korvex.rc @ONLY)
  target_sources(korvex PRIVATE ${CMAKE_BINARY_DIR}/korvex.rc)
  set(KORVEX_MODULE_NAME korvex.dll)
  if(NOT MSVC)
    set(KORVEX_OBJCOPY ${KORVEX_MINGW_TRIPLE}-objcopy)
    set(KORVEX_OBJDUMP ${KORVEX_MINGW_TRIPLE}-objdump)
  endif()
else()
  set(KORVEX_OBJCOPY ${CMAKE_OBJCOPY})
  set(KORVEX_MODULE_NAME libkorvex.so)
endif()

if(MSVC)
  # Microsoft's linker writes the debug information into a PDB file beside
  # the DLL, which names it: both go as built.
  install(FILES $<TARGET_FILE:korvex> $<TARGET_PDB_FILE:korvex> DESTINATION korvex)
else()
  # The debug sections move into a file of their own; the stripped module
  # names it (with its checksum) so that a debugger finds it beside it.
  set(KORVEX_STRIPPED_DIR ${CMAKE_BINARY_DIR}/stripped)
  set(KORVEX_STRIPPED ${KORVEX_STRIPPED_DIR}/${KORVEX_MODULE_NAME})
  add_custom_command(OUTPUT ${KORVEX_STRIPPED} ${KORVEX_STRIPPED}.debug
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_STRIPPED_DIR}
    COMMAND ${KORVEX_OBJCOPY} --only-keep-debug $<TARGET_FILE:korvex> ${KORVEX_MODULE_NAME}.debug
    COMMAND ${KORVEX_OBJCOPY} --strip-all --add-gnu-debuglink=${KORVEX_MODULE_NAME}.debug
      $<TARGET_FILE:korvex> ${KORVEX_MODULE_NAME}
    WORKING_DIRECTORY ${KORVEX_STRIPPED_DIR}
    DEPENDS korvex
    COMMENT "Stripping ${KORVEX_MODULE_NAME}")
  add_custom_target(korvex_stripped ALL DEPENDS ${KORVEX_STRIPPED})
  install(FILES ${KORVEX_STRIPPED} ${KORVEX_STRIPPED}.debug DESTINATION korvex)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/user-guide.md ${CMAKE_SOURCE_DIR}/docs/deploying.md DESTINATION docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images DESTINATION docs)

if(WIN32)
  # A host that loads the plug-in with a plain LoadLibraryW looks for these
  # beside its own program, not beside the plug-in. An MSVC build has none:
  # Microsoft's run-time DLLs come with the host, built by the same compiler,
  # or with that compiler's redistributable.
  if(KORVEX_COMPILER_RUNTIME_DLLS)
    install(FILES ${KORVEX_COMPILER_RUNTIME_DLLS} DESTINATION beside-host-exe)
  endif()

  # The check kit: a stand-in host with its DLLs, the simulated controller
  # and a check session, so that an integrator checks an installation
  # without a build tree. It unpacks into the package's own folder, beside
  # korvex/. A full `cmake --install` leaves it out.
  set(KORVEX_CHECK_KIT check-kit)
  install(FILES $<TARGET_FILE:korvex-bench> ${KORVEX_RUNTIME_DLLS}
    DESTINATION ${KORVEX_CHECK_KIT}/host COMPONENT check EXCLUDE_FROM_ALL)
  get_target_property(hostcore_imported hostcore IMPORTED)
  if(NOT hostcore_imported)
    install(FILES $<TARGET_FILE:hostcore> DESTINATION ${KORVEX_CHECK_KIT}/host COMPONENT check EXCLUDE_FROM_ALL)
  endif()
  # The simulator's own cncapi.dll stays in a folder named for it, away
  # from any real controller's.
  install(FILES $<TARGET_FILE:cncsim_cncapi> $<TARGET_FILE:cncsim_server> $<TARGET_FILE:cncsim_console>
    $<TARGET_FILE:cncsim_simctl> DESTINATION ${KORVEX_CHECK_KIT}/simulated-controller COMPONENT check EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/stand-ins/host/bench/installation_check.session
    DESTINATION ${KORVEX_CHECK_KIT} COMPONENT check EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME korvex)
  set(CPACK_PACKAGE_VENDOR korvex)
  set(KORVEX_PACKAGE korvex-${PROJECT_VERSION}-win32)
  set(KORVEX_CHECK_PACKAGE ${KORVEX_PACKAGE}-check)
  set(CPACK_PACKAGE_FILE_NAME ${KORVEX_PACKAGE})
  # One ZIP per component, both with the folder KORVEX_PACKAGE on top.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # The plug-in's files are in the component of every install() that names
  # none.
  set(CPACK_COMPONENTS_ALL Unspecified check)
  set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME ${KORVEX_PACKAGE})
  set(CPACK_ARCHIVE_CHECK_FILE_NAME ${KORVEX_CHECK_PACKAGE})
  include(CPack)

  # The package's checks read the DLLs with MinGW's objdump and play the kit
  # under Wine.
  if(MSVC)
    return()
  endif()
  # What the host brings: its core library and its wxWidgets build.
  set(KORVEX_HOST_DLLS hostcore.dll)
  file(GLOB wx_dlls RELATIVE ${KORVEX_WX_BIN} ${KORVEX_WX_BIN}/*.dll)
  list(APPEND KORVEX_HOST_DLLS ${wx_dlls})
  string(REPLACE ";" "," languages "${KORVEX_LANGUAGES}")
  add_test(NAME package.ContentMatchesTheImportTables
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh
      ${CMAKE_BINARY_DIR}/${KORVEX_PACKAGE}.zip ${KORVEX_OBJDUMP} ${CMAKE_COMMAND}
      ${PROJECT_VERSION} ${languages} ${CMAKE_SOURCE_DIR}/docs/images ${KORVEX_HOST_DLLS})
  # The check kit's session, from the two ZIPs unpacked into a fresh folder,
  # under Wine, in every language the package ships.
  add_test(NAME package.CheckKitPassesFromTheUnpackedZips
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_kit.sh
      ${CMAKE_BINARY_DIR}/${KORVEX_PACKAGE}.zip ${CMAKE_BINARY_DIR}/${KORVEX_CHECK_PACKAGE}.zip
      ${CMAKE_COMMAND} ${languages})
  set_tests_properties(package.CheckKitPassesFromTheUnpackedZips PROPERTIES TIMEOUT 300
    RESOURCE_LOCK controller_processes)
endif()
