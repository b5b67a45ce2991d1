#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Installs what a fresh Debian machine lacks to build, test and run Vornakle 00h (run as root,
# or with sudo).
set -e
SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake pkg-config git \
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libfmt-dev libpng-dev zlib1g-dev \
  libsdl2-dev libsoxr-dev libncurses-dev \
  nettle-dev \
  libebur128-dev \
  reuse python3-debian \
  libkissfft-dev \
  libasound2-dev \
  xclip \
  xterm \
  clang libclang-rt-14-dev \
  tmux xvfb xauth x11-apps x11-utils xdotool imagemagick sox locales >/dev/null
# The browser edition: emscripten builds it, Chromium runs its tests (node and npm drive them;
# a machine that has its own node keeps it).
$SUDO apt-get install -y -qq --no-install-recommends emscripten >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends chromium >/dev/null
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
# The 32-bit build (scripts/test-i686.sh): Debian's i686 cross compilers and the i386 libraries
# of every host and test, as multiarch packages.
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends gcc-i686-linux-gnu g++-i686-linux-gnu \
  libsdl2-dev:i386 libsoxr-dev:i386 libasound2-dev:i386 libncurses-dev:i386 libpng-dev:i386 zlib1g-dev:i386 \
  libebur128-dev:i386 libfmt-dev:i386 nettle-dev:i386 libgtest-dev:i386 libgmock-dev:i386 \
  libbenchmark-dev:i386 >/dev/null
# To build, check and install the Debian package (scripts/test-package.sh).
$SUDO apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends fakeroot >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends file >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends lintian >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends desktop-file-utils >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends appstream >/dev/null
# The race tests of outputs put in place: strace delays the call that looks at a name.
$SUDO apt-get install -y -qq --no-install-recommends strace >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends groff >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends man-db >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends bash-completion >/dev/null
