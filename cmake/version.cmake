# The program's version, PROJECT_VERSION, as kestra::kVersion in generated/version.h, for the
# targets that show it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/version.h
               @ONLY)
add_library(kestra_version INTERFACE)
target_include_directories(kestra_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
