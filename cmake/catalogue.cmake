# The plug-in's own message catalogues: each po/LANG.po compiled into
# LANG/korvex.mo beside the built plug-in, where the plug-in looks for them,
# and the check that the template and the translations cover every text.
# msgfmt comes with GNU gettext; a build without it (a Visual Studio prompt
# has none) leaves the catalogues out, and the plug-in shows English texts.
find_program(KORVEX_MSGFMT msgfmt)
if(KORVEX_MSGFMT)
  file(GLOB KORVEX_TRANSLATIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
else()
  set(KORVEX_TRANSLATIONS "")
  message(WARNING "msgfmt (GNU gettext) not found: the plug-in's own catalogues are left out, "
    "and the plug-in shows its texts in English only")
endif()
if(WIN32)
  set(KORVEX_MODULE_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
else()
  set(KORVEX_MODULE_DIR ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endif()

set(KORVEX_LANGUAGES "")
set(KORVEX_CATALOGUES "")
foreach(po ${KORVEX_TRANSLATIONS})
  get_filename_component(language ${po} NAME_WE)
  set(mo ${KORVEX_MODULE_DIR}/${language}/korvex.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVEX_MODULE_DIR}/${language}
    COMMAND ${KORVEX_MSGFMT} --check-format -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${language} catalogue")
  list(APPEND KORVEX_LANGUAGES ${language})
  list(APPEND KORVEX_CATALOGUES ${mo})
endforeach()
add_custom_target(korvex_catalogues ALL DEPENDS ${KORVEX_CATALOGUES})
add_dependencies(korvex korvex_catalogues)

foreach(language ${KORVEX_LANGUAGES})
  install(FILES ${KORVEX_MODULE_DIR}/${language}/korvex.mo DESTINATION korvex/${language})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/po/korvex.pot DESTINATION translations)

if(KORVEX_MSGFMT AND NOT WIN32)
  add_test(NAME catalogue.CoversEveryText COMMAND ${CMAKE_SOURCE_DIR}/tests/catalogue/check_catalogue.sh
    ${CMAKE_SOURCE_DIR})
endif()
