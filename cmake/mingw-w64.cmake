# Toolchain for the Windows build: x86_64-w64-mingw32 with Debian's MinGW-w64 compilers that use
# POSIX threads (std::thread and friends), the C and C++ runtimes linked statically so kestra.exe
# runs alone, and Wine as the emulator so ctest runs the cross-built tests on this machine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# scripts/install-deps --windows installs the compilers and Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kestraMingwTriplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kestraMingwTriplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kestraMingwTriplet}-g++-posix)
set(CMAKE_RC_COMPILER ${kestraMingwTriplet}-windres)

# Headers and libraries come from the target's root only; programs (the build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${kestraMingwTriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc_s, libstdc++ or libwinpthread DLL beside the program; and no time of linking in the
# programs' headers, so that a program built twice from the same sources is the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Wine runs the cross-built programs; wine64 directly when it is there, as it needs no wrapper.
find_program(kestraWine NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT kestraWine)
  find_program(kestraWine NAMES wine64 wine)
endif()
# Quiet, with no display, in a prefix of the build's own (the first run creates it, which takes
# a while; later runs reuse it).
if(kestraWine)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${kestraWine})
endif()
