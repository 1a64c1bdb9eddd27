# Build settings: fixed texts of the report and the progress screen, compiled in.
# Override with -DreportCredit="..." and so on; lengths are checked here.

# The defaults, also written to generated/default_settings.h for the tests whose goldens hold
# them.
set(kestra_default_reportCredit "   Thanks to everyone who uploads ")
set(kestra_default_reportTagline " Keep those uploads coming! ")
set(kestra_default_bannerCreditLine1 "KESTRA v2.00  -  BBS Daily Upload Report")
set(kestra_default_bannerCreditLine2 "Lists every upload in the day's activity logs, with thanks")

set(reportCredit "${kestra_default_reportCredit}" CACHE STRING
    "Credit field of the report's title row (exactly 34 characters)")
set(reportTagline "${kestra_default_reportTagline}" CACHE STRING
    "Label in the bottom edge of the report's title box (1 to 73 characters)")
set(bannerCreditLine1 "${kestra_default_bannerCreditLine1}" CACHE STRING
    "First banner line of the progress screen (up to 60 characters)")
set(bannerCreditLine2 "${kestra_default_bannerCreditLine2}" CACHE STRING
    "Second banner line of the progress screen (up to 67 characters)")

# Sets out to text escaped for a C++ string literal.
function(kestra_literal out text)
  string(REPLACE "\\" "\\\\" escaped "${text}")
  string(REPLACE "\"" "\\\"" escaped "${escaped}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

function(kestra_check_setting name min max)
  string(LENGTH "${${name}}" length)
  if(length LESS min OR length GREATER max)
    if(min EQUAL max)
      message(FATAL_ERROR "${name} must be exactly ${min} characters; it has ${length}")
    else()
      message(FATAL_ERROR "${name} must be ${min} to ${max} characters; it has ${length}")
    endif()
  endif()
  if(NOT "${${name}}" MATCHES "^[ -~]*$")
    message(FATAL_ERROR "${name} must be printable ASCII")
  endif()
  kestra_literal(literal "${${name}}")
  set(${name}_literal "${literal}" PARENT_SCOPE)
  kestra_literal(literal "${kestra_default_${name}}")
  set(${name}_default_literal "${literal}" PARENT_SCOPE)
endfunction()

kestra_check_setting(reportCredit 34 34)
kestra_check_setting(reportTagline 1 73)
kestra_check_setting(bannerCreditLine1 0 60)
kestra_check_setting(bannerCreditLine2 0 67)

configure_file(${CMAKE_CURRENT_LIST_DIR}/settings.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/settings.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/default_settings.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/default_settings.h @ONLY)

# The generated settings headers, for the targets that show these texts and their tests.
add_library(kestra_settings INTERFACE)
target_include_directories(kestra_settings INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# One version for both programs: the project's.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/version.h @ONLY)
