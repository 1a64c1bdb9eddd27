# The Windows zip, kestra-<version>-windows-x64.zip, from `cpack -G ZIP` in the cross build: one
# folder holding kestra.exe, kestra-view.exe, README.md, LICENSE, the man pages as text (made by
# mandoc at build time, CR LF line ends for Notepad) and examples\bbs.

find_program(KESTRA_MANDOC mandoc REQUIRED)
find_program(KESTRA_COL col REQUIRED)

# kestra.1 becomes kestra.txt, kestra-view.1 kestra-view.txt, and kestra.5 (the two files the
# sysop writes) kestra.5.txt.
set(manPages kestra.1 kestra.5)
if(TARGET kestra-view)
  list(APPEND manPages kestra-view.1)
endif()
set(textPages)
foreach(page ${manPages})
  string(REGEX REPLACE "\\.1$" "" name ${page})
  set(text ${PROJECT_BINARY_DIR}/man/${name}.txt)
  add_custom_command(OUTPUT ${text}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND ${CMAKE_COMMAND} -DMANDOC=${KESTRA_MANDOC} -DCOL=${KESTRA_COL}
                             -DPAGE=${PROJECT_SOURCE_DIR}/docs/man/${page} -DTEXT=${text}
                             -P ${CMAKE_CURRENT_LIST_DIR}/man_to_text.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
                             ${CMAKE_CURRENT_LIST_DIR}/man_to_text.cmake
                     COMMENT "Writing the man page ${page} as text"
                     VERBATIM)
  list(APPEND textPages ${text})
endforeach()
add_custom_target(kestra_docs ALL DEPENDS ${textPages})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${textPages}
        DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs DESTINATION examples)

set(CPACK_PACKAGE_NAME kestra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kestra-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
include(CPack)
