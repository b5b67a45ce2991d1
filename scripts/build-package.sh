#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Builds the Debian package vornakle_<version>_<arch>.deb in BUILD_DIR (default build-package):
# the programs built for the prefix /usr, with the compiler and linker hardening that Debian
# builds its own packages with (dpkg-buildflags, every hardening feature on), packed by CPack.
#
#   sh scripts/build-package.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-package}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNAKLE_TESTS=OFF -DVORNAKLE_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/vornakle_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/vornakle_*.deb
