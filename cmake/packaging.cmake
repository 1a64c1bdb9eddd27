# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it: the
# programs, the man pages (gzipped: kestra.1, kestra-view.1, and kestra.5 for the two files the
# sysop writes), the README, the licence, a Debian copyright file and changelog, the example BBS
# directory and the nightly-run examples, and the bash completions. The Windows build makes a
# zip instead (`cpack -G ZIP`): the programs, the README, the licence, the man pages as plain
# text, the example BBS directory and the Windows nightly-run examples.

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake)
  return()
endif()

include(GNUInstallDirs)

set(KESTRA_MAINTAINER "The KESTRA authors <kestra@users.noreply.github.com>")
set(kestraDocDir ${CMAKE_INSTALL_DATADIR}/doc/kestra)

# Man pages and the changelog are installed gzipped, without a time stamp in the gzip header,
# so the package's bytes depend on its sources alone. Each page goes to the section its name
# ends in.
set(manPages kestra.1 kestra.5)
if(TARGET kestra-view)
  list(APPEND manPages kestra-view.1)
endif()
set(gzippedDocs)
foreach(page ${manPages})
  set(gzipped ${PROJECT_BINARY_DIR}/man/${page}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${gzipped}
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
                     COMMENT "Compressing the man page ${page}")
  list(APPEND gzippedDocs ${gzipped})
  install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog
               @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${changelog}
                   DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog)
list(APPEND gzippedDocs ${changelog})
add_custom_target(kestra_docs ALL DEPENDS ${gzippedDocs})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog}
        DESTINATION ${kestraDocDir})
# The Windows examples go in the Windows zip only.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${kestraDocDir}/examples
        PATTERN "*.in" EXCLUDE PATTERN windows EXCLUDE)

# The nightly-run examples name kestra where it is installed. They are made when installing, so
# that `cmake --install build --prefix DIR` names DIR/bin/kestra, and cpack /usr/bin/kestra.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(installedKestra "${CMAKE_INSTALL_BINDIR}/kestra")
else()
  set(installedKestra "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestra")
endif()
foreach(example systemd/kestra.service crontab)
  get_filename_component(exampleDir ${example} DIRECTORY)
  set(made ${PROJECT_BINARY_DIR}/examples/${example})
  install(CODE "set(KESTRA_BINARY \"${installedKestra}\")
                configure_file(\"${PROJECT_SOURCE_DIR}/examples/${example}.in\" \"${made}\" @ONLY)")
  install(FILES ${made} DESTINATION ${kestraDocDir}/examples/${exampleDir})
endforeach()

set(completions kestra)
if(TARGET kestra-view)
  list(APPEND completions kestra-view)
endif()
foreach(completion ${completions})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/bash-completion/${completion}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

# The Debian package: kestra_<version>_<arch>.deb, its Depends from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kestra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTRA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "daily upload report for a Wildcat!-style BBS")
# CPack puts the summary first and indents these lines under it.
set(CPACK_PACKAGE_DESCRIPTION
    "kestra reads the activity logs of a Wildcat!-style bulletin-board system and
writes a display file that lists every upload of the day with a thank-you to
its uploader, for a nightly event. kestra-view shows such a display file as a
caller sees it: on a terminal, as an HTML page or as a PNG picture.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
