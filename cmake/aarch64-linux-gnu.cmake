# Toolchain for the 64-bit ARM build (a Raspberry Pi or another board running 64-bit Debian):
# aarch64-linux-gnu with Debian's cross compilers, the arm64 libraries from dpkg's arm64
# architecture (ncurses, libansilove, libpng), and QEMU's user-mode emulator so ctest runs the
# cross-built tests on this machine.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# scripts/install-deps --arm64 installs the compilers, QEMU and the arm64 libraries.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(kestraArmTriplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${kestraArmTriplet}-gcc)
set(CMAKE_CXX_COMPILER ${kestraArmTriplet}-g++)

# Headers and libraries come from the target's root and Debian's multiarch folders for arm64
# (/usr/include/aarch64-linux-gnu, /usr/lib/aarch64-linux-gnu, which CMake finds through the
# library architecture); programs (the build tools) from the host.
set(CMAKE_LIBRARY_ARCHITECTURE ${kestraArmTriplet})
set(CMAKE_FIND_ROOT_PATH /usr/${kestraArmTriplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config reads the arm64 libraries' .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${kestraArmTriplet}/pkgconfig:/usr/share/pkgconfig)

# The Debian package is for arm64, whatever this machine is.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)

# QEMU runs the cross-built programs. The arm64 libraries of dpkg's multiarch folders include the
# target's C library and its loader (/lib/ld-linux-aarch64.so.1), which QEMU finds as the
# programs name it; with `-L /usr/aarch64-linux-gnu` it would take the cross compiler's loader
# instead, of another build than that C library, and a program hangs in its first new thread.
find_program(kestraQemu NAMES qemu-aarch64-static qemu-aarch64)
if(kestraQemu)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${kestraQemu})
endif()
