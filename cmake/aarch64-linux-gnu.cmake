# Cross-build for 64-bit ARM Linux with Debian's cross toolchain (crossbuild-essential-arm64) and
# the multiarch ":arm64" development packages, which live in /usr/lib/aarch64-linux-gnu beside the
# host's own. scripts/test-arm64.sh installs all of it; the tests run under qemu-user.
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch keeps the target's libraries and CMake packages under the host's own prefix, so the
# search root stays "/" and the library architecture picks the aarch64 folders. Programs (javac,
# python, the asset tools) are the host's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only the aarch64 library folders: never link a host library found in lib/ or lib/x86_64-linux-gnu.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target")

# Test programs, and the programs tests start, run under user-mode emulation. "-L /" makes the
# target's loader and libraries the multiarch ones at the root (libc6:arm64), whatever
# QEMU_LD_PREFIX says; nothing relies on binfmt_misc.
find_program(VORNACK_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(VORNACK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VORNACK_QEMU_AARCH64};-L;/" CACHE STRING "Runs target programs on the host")
endif()
