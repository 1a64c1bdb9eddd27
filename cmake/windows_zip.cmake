# The Windows zip, kestra-<version>-windows-x64.zip, from `cpack -G ZIP` in the cross build: one
# folder of that name holding kestra.exe, kestra-view.exe, README.txt (docs/windows/README.txt,
# for Windows users, naming only files the zip holds), LICENSE, the man pages as text (made by
# mandoc at build time), examples\bbs and examples\windows (the nightly run's batch file and
# the schtasks line that schedules it). The text files have CR LF line ends, for
# Notepad and cmd; the example BBS's files are DOS files with CR LF already.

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

# The other text files, with CR LF line ends.
set(crlfTexts)
foreach(file docs/windows/README.txt LICENSE examples/windows/kestra-nightly.bat
             examples/windows/schedule-nightly.bat)
  set(text ${PROJECT_BINARY_DIR}/zip/${file})
  add_custom_command(OUTPUT ${text}
                     COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${file} -DOUT=${text}
                             -P ${CMAKE_CURRENT_LIST_DIR}/crlf_text.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/${file} ${CMAKE_CURRENT_LIST_DIR}/crlf_text.cmake
                     COMMENT "Writing ${file} with CR LF line ends"
                     VERBATIM)
  list(APPEND crlfTexts ${text})
endforeach()
add_custom_target(kestra_docs ALL DEPENDS ${textPages} ${crlfTexts})

install(FILES ${PROJECT_BINARY_DIR}/zip/docs/windows/README.txt ${PROJECT_BINARY_DIR}/zip/LICENSE
              ${textPages}
        DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/bbs DESTINATION examples)
install(DIRECTORY ${PROJECT_BINARY_DIR}/zip/examples/windows DESTINATION examples)

set(CPACK_PACKAGE_NAME kestra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kestra-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_KESTRA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(CPack)
