#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The 32-bit build: the whole tree cross-compiled for i686 with the same warnings as errors (a
# 32-bit size_t catches every narrowing of a 64-bit count), then every test but the end-to-end
# ones run on it. The i686 programs run on an x86-64 kernel as they are (i386 multiarch); set
# VORNAKLE_I686_EMULATOR=qemu-i386 to run them under qemu-user instead. Needs the cross
# compilers and the i386 libraries that scripts/install-deps.sh installs.
#
#   sh scripts/test-i686.sh [BUILD_DIR]    (default build-i686)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-i686}
# Optimised as a release, without debugging information, which the check does not need and
# which costs a third of the compile.
cmake --preset i686 -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
case $(file -b "$build/bin/vornakle") in
  *"32-bit"*"80386"*) ;;
  *) echo "test-i686: $build/bin/vornakle is not an i686 program" >&2; exit 1 ;;
esac
ctest --test-dir "$build" -LE e2e -j"$(nproc)" --output-on-failure
# The issue file built on i686 is the one built on the build machine's own architecture.
if [ -f build/issue/m-vrk00h.dat ]; then
  cmp "$build/issue/m-vrk00h.dat" build/issue/m-vrk00h.dat
fi
