#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Builds the Debian packages vornakle_<version>_<arch>.deb (the reader and its issue) and
# vornakle-tools_<version>_<arch>.deb (vrk) in BUILD_DIR (default build-package): the programs
# built for the prefix /usr, with the compiler and linker hardening that Debian builds its own
# packages with (dpkg-buildflags, every hardening feature on), packed by CPack. Two builds of
# the same source give the same bytes: the umask is fixed, and every time stamp is the one of
# the latest dist/changelog entry (SOURCE_DATE_EPOCH), as Debian's own builds do.
#
#   sh scripts/build-package.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-package}
umask 022
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l dist/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The compiler itself builds a package, never a cache whose objects may come from another folder.
export CCACHE_DISABLE=1
flags() { dpkg-buildflags --get "$1"; }
# dpkg-buildflags maps the source folder out of the debugging information; the build folder
# goes the same way, since the programs' build ids are taken over it.
mkdir -p "$build"
map="-ffile-prefix-map=$(cd "$build" && pwd)=build"
# A distribution's build: its flags (and no compiler name in the programs, which Debian strips),
# and warnings that do not stop it.
cmake --preset package -B "$build" \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS) -fno-ident $map" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS) -fno-ident $map" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/vornakle_*.deb "$build"/vornakle-tools_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/vornakle_*.deb "$build"/vornakle-tools_*.deb
