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
