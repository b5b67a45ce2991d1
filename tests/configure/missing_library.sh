#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The configure with a host's library missing: it stops, naming the Debian package to install,
# and never builds without the host asked for. Each library is hidden from CMake as a machine
# without it would be (pkg-config finding nothing, the CMake package switched off).
#
#   sh missing_library.sh CMAKE SOURCE_DIR
set -u
cmake=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
# hosts | what is hidden | the package the message must name
while IFS='|' read -r hosts hide package; do
  out=$(PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH= "$cmake" -S "$source" -B "$scratch/b" \
    "-DVORNAKLE_HOSTS=$hosts" $hide -DVORNAKLE_TESTS=OFF -DVORNAKLE_BENCH=OFF 2>&1)
  status=$?
  rm -rf "$scratch/b"
  if [ $status -eq 0 ]; then
    echo "FAIL: hosts $hosts with $package missing: the configure went on"; failed=1
  elif ! echo "$out" | tr '\n' ' ' | grep -q "$package"; then
    echo "FAIL: hosts $hosts: the message does not name $package:"; echo "$out" | grep -A4 'Error'
    failed=1
  else
    echo "ok: hosts $hosts, $package named"
  fi
done <<'CASES'
terminal;headless|-DCMAKE_DISABLE_FIND_PACKAGE_Curses=ON|libncurses-dev
window;headless|-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON|libsdl2-dev
headless|-DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON|libpng-dev
window;tty|-DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON|the hosts are window, terminal and headless
CASES
exit $failed
