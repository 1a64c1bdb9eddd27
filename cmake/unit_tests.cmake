# kestra_unit_tests(NAME SOURCES... LIBRARIES...): the unit tests of one folder, built into one
# binary beside the folder's library and discovered by CTest. Nothing when tests are not built.
function(kestra_unit_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} kestra_test_support GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# kestra_test_program(VAR TARGET): in VAR, what a test starts to run the built TARGET: the program
# itself, or in a cross build with an emulator (QEMU for the ARM build) a script that runs it
# under the emulator, so that test scripts and the tests that fork and exec start it as they
# start any program (with exec, so the process they signal and wait for is the program's).
# Where FAKETIME is set (the fault tests' clock), the emulated program is given libfaketime, after
# any library LD_PRELOAD names.
function(kestra_test_program var target)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(script ${CMAKE_BINARY_DIR}/emulated/${target})
    file(GENERATE OUTPUT ${script}
         CONTENT "#!/bin/sh\nif [ -n \"\$FAKETIME\" ]; then\n  exec ${emulator} -E \"LD_PRELOAD=\${LD_PRELOAD:+\$LD_PRELOAD }${KESTRA_CLOCK_LIBRARY}\" '$<TARGET_FILE:${target}>' \"$@\"\nfi\nexec ${emulator} '$<TARGET_FILE:${target}>' \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
    set(${var} ${script} PARENT_SCOPE)
  else()
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()
