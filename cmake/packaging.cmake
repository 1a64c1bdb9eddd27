# What `cmake --install` puts where, and the two Debian packages `cpack -G DEB` makes of it, one
# for each install component:
# - kestra: the program, its man pages (gzipped: kestra.1, and kestra.5 for the two files the
#   sysop writes), the README, a Debian copyright file (with the licence) and changelog, the
#   example BBS directory and the nightly-run examples, and its bash completion. It needs no image
#   library, so a headless board installs nothing for pictures.
# - kestra-view: the previewer, its man page and bash completion, with its own copyright file
#   and changelog; it pulls in libansilove and libpng for --png.
# The Windows build makes one zip of both instead (`cpack -G ZIP`, cmake/windows_zip.cmake).
# Either is made byte for byte again from the same commit (cmake/source_date_epoch.cmake).

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake)
  return()
endif()

include(GNUInstallDirs)

set(KESTRA_MAINTAINER "The KESTRA authors <kestra@users.noreply.github.com>")
set(kestraDocDir ${CMAKE_INSTALL_DATADIR}/doc/kestra)
set(viewDocDir ${CMAKE_INSTALL_DATADIR}/doc/kestra-view)

# Man pages and the changelog are installed gzipped, without a time stamp in the gzip header,
# so the package's bytes depend on its sources alone. Each page goes to the section its name
# ends in, and to the component of the program it is about.
set(manPages kestra.1 kestra.5)
if(TARGET kestra-view)
  list(APPEND manPages kestra-view.1)
endif()
set(gzippedDocs)
foreach(page ${manPages})
  set(gzipped ${PROJECT_BINARY_DIR}/man/${page}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  string(REGEX REPLACE "\\.[0-9]$" "" component ${page})
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${gzipped}
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
                     COMMENT "Compressing the man page ${page}")
  list(APPEND gzippedDocs ${gzipped})
  install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog
               @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${changelog}
                   DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog)
list(APPEND gzippedDocs ${changelog})
add_custom_target(kestra_docs ALL DEPENDS ${gzippedDocs})

# The licence is in the copyright file, as Debian has it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog}
        DESTINATION ${kestraDocDir} COMPONENT kestra)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/kestra.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kestra COMPONENT kestra)
# The Windows examples go in the Windows zip only.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${kestraDocDir}/examples
        COMPONENT kestra PATTERN "*.in" EXCLUDE PATTERN windows EXCLUDE)
if(TARGET kestra-view)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog}
          DESTINATION ${viewDocDir} COMPONENT kestra-view)
endif()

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
                configure_file(\"${PROJECT_SOURCE_DIR}/examples/${example}.in\" \"${made}\" @ONLY)"
          COMPONENT kestra)
  install(FILES ${made} DESTINATION ${kestraDocDir}/examples/${exampleDir} COMPONENT kestra)
endforeach()

set(programs kestra)
if(TARGET kestra-view)
  list(APPEND programs kestra-view)
endif()
foreach(program ${programs})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/bash-completion/${program}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT ${program})
  # A stripped program keeps the compiler's .comment section; Debian drops it too.
  if(CMAKE_OBJCOPY)
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}")
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
                    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                    \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
                  endif()"
            COMPONENT ${program})
  endif()
endforeach()

# The Debian packages: kestra_<version>_<arch>.deb and kestra-view_<version>_<arch>.deb, their
# Depends from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kestra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTRA_MAINTAINER})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${programs})
set(CPACK_DEBIAN_KESTRA_PACKAGE_NAME kestra)
set(CPACK_DEBIAN_KESTRA-VIEW_PACKAGE_NAME kestra-view)
# CPack puts the first line first, as the summary, and indents the others under it.
set(CPACK_COMPONENT_KESTRA_DESCRIPTION
    "daily upload report for a Wildcat!-style BBS
kestra reads the activity logs of a Wildcat!-style bulletin-board system and
writes a display file that lists every upload of the day with a thank-you to
its uploader, for a nightly event.")
set(CPACK_COMPONENT_KESTRA-VIEW_DESCRIPTION
    "previewer of BBS display files, as a caller sees them
kestra-view shows a display file with @-codes, such as the report kestra
writes, as a caller of the board sees it: on a terminal, as an HTML page or as
a PNG picture.")
set(CPACK_DEBIAN_KESTRA_PACKAGE_SUGGESTS kestra-view)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_KESTRA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(CPack)
