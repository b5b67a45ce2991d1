# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Which hosts the reader is built with. -DVORNAKLE_HOSTS=window;terminal (any of window,
# terminal, headless; the headless host is always built, vrk screen and the tests run on it).
# Each host asked for must find its libraries, or the configure stops naming the package that
# brings it; nothing is dropped silently. The configure says which hosts it builds.
# Sets VORNAKLE_WITH_SDL and VORNAKLE_WITH_CURSES for src/host.
set(VORNAKLE_HOSTS "window;terminal;headless" CACHE STRING
  "Hosts to build, of window (SDL2), terminal (ncursesw), headless (always built)")
set(vornakle_known_hosts window terminal headless)
foreach(h IN LISTS VORNAKLE_HOSTS)
  if(NOT h IN_LIST vornakle_known_hosts)
    message(FATAL_ERROR "VORNAKLE_HOSTS: no host \"${h}\"; the hosts are window, terminal "
      "and headless")
  endif()
endforeach()

find_package(PkgConfig QUIET)
set(vornakle_hosts_built)

# libpng writes screenshots (every host's) and the PNG screens of vrk.
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  message(FATAL_ERROR "libpng is missing (screenshots, vrk screen, the icons): install the "
    "Debian package libpng-dev")
endif()

set(VORNAKLE_WITH_SDL OFF)
if("window" IN_LIST VORNAKLE_HOSTS)
  if(PkgConfig_FOUND)
    pkg_check_modules(SDL2 QUIET sdl2>=2.0.18)
  endif()
  if(NOT SDL2_FOUND)
    find_package(SDL2 CONFIG QUIET)
  endif()
  if(NOT SDL2_FOUND)
    message(FATAL_ERROR "The window host needs SDL2 2.0.18 or later: install the Debian "
      "package libsdl2-dev, or leave window out of -DVORNAKLE_HOSTS")
  endif()
  # The window's sound: the chip's 49716 Hz resampled to the device's rate.
  if(PkgConfig_FOUND)
    pkg_check_modules(SOXR QUIET soxr)
  endif()
  if(NOT SOXR_FOUND)
    message(FATAL_ERROR "The window host needs libsoxr for its sound: install the Debian "
      "package libsoxr-dev, or leave window out of -DVORNAKLE_HOSTS")
  endif()
  set(VORNAKLE_WITH_SDL ON)
  list(APPEND vornakle_hosts_built "window (SDL2 ${SDL2_VERSION}, libsoxr ${SOXR_VERSION})")
endif()

set(VORNAKLE_WITH_CURSES OFF)
if("terminal" IN_LIST VORNAKLE_HOSTS)
  if(PkgConfig_FOUND)
    pkg_check_modules(NCURSESW QUIET ncursesw)
  endif()
  if(NOT NCURSESW_FOUND)
    message(FATAL_ERROR "The terminal host needs ncursesw: install the Debian package "
      "libncurses-dev, or leave terminal out of -DVORNAKLE_HOSTS")
  endif()
  set(VORNAKLE_WITH_CURSES ON)
  list(APPEND vornakle_hosts_built "terminal (ncursesw ${NCURSESW_VERSION})")
endif()

list(APPEND vornakle_hosts_built headless)
list(JOIN vornakle_hosts_built ", " vornakle_hosts_text)
message(STATUS "Hosts built: ${vornakle_hosts_text}")
