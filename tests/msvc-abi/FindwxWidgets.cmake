# wxWidgets for the MSVC-ABI check: no MSVC build of it exists here, so the
# headers of the MSW build's install stand in for one, as an imported target
# that carries no library; what the plug-in takes from wxWidgets stays
# unresolved at the link. Set up as an integrator sets up CMake's own find
# module for an MSVC build: wxWidgets_ROOT_DIR, the install, and
# wxWidgets_LIB_DIR, its library folder, which here holds the build's setup.h
# under wx/include/.
foreach(variable wxWidgets_ROOT_DIR wxWidgets_LIB_DIR)
  if(NOT IS_DIRECTORY "${${variable}}")
    message(FATAL_ERROR "${variable} names no folder: '${${variable}}'")
  endif()
endforeach()
file(GLOB wx_headers LIST_DIRECTORIES true ${wxWidgets_ROOT_DIR}/include/wx-*)
file(GLOB wx_setup LIST_DIRECTORIES true ${wxWidgets_LIB_DIR}/wx/include/*-msw-unicode-*)
if(NOT wx_headers OR NOT wx_setup)
  message(FATAL_ERROR "no wxWidgets for MSW headers under ${wxWidgets_ROOT_DIR} and ${wxWidgets_LIB_DIR}")
endif()

if(NOT TARGET wxWidgets::headers)
  add_library(wxWidgets::headers INTERFACE IMPORTED)
  set_target_properties(wxWidgets::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${wx_setup};${wx_headers}"
    INTERFACE_COMPILE_DEFINITIONS "WXUSINGDLL;__WXMSW__")
endif()
set(wxWidgets_FOUND TRUE)
set(wxWidgets_LIBRARIES wxWidgets::headers)
set(wxWidgets_INCLUDE_DIRS "")
set(wxWidgets_USE_FILE UsewxWidgets)
