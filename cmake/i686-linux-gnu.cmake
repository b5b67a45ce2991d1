# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Cross-compiling for 32-bit x86 (i686) with Debian's cross compilers and the i386 libraries of
# a multiarch install (dpkg --add-architecture i386; scripts/test-i686.sh lists them). The
# programs the build runs (arttool, vrk, the test discovery) are i686 programs: they run on an
# x86-64 kernel as they are, or under qemu-i386 where VORNAKLE_I686_EMULATOR names it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# CMake runs a cross-compiled program of the build only through an emulator; env is the one
# that runs it as it is.
if(DEFINED ENV{VORNAKLE_I686_EMULATOR})
  set(CMAKE_CROSSCOMPILING_EMULATOR $ENV{VORNAKLE_I686_EMULATOR})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR env)
endif()
# pkg-config answers for the i386 libraries, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
