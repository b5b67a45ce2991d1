#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The browser edition's tests: builds the site (and the contract probe's page) from the native
# build (default: build/, built first when missing) and runs the tests in headless Chromium. Skips, saying why, only when
# emscripten or Chromium is not installed.
#   sh scripts/test-web.sh [NATIVE_BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
native=${1:-build}
if ! command -v em++ >/dev/null 2>&1; then
  echo "test-web: SKIPPED: emscripten is not installed (Debian package emscripten)"
  exit 0
fi
chromium=${CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then
  echo "test-web: SKIPPED: no Chromium at $chromium (Debian package chromium)"
  exit 0
fi
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "test-web: node and npm are needed (Debian packages nodejs, npm)" >&2
  exit 1
fi
# The contract case compares with the native contract probe (a test program: VORNAKLE_TESTS).
if [ ! -x "$native/bin/vrk" ] || [ ! -f "$native/issue/m-vrk00h.dat" ] || [ ! -x "$native/bin/host_contract_probe" ]; then
  cmake --preset web -B "$native"
  cmake --build "$native" -j"$(nproc)"
fi
sh scripts/build-web.sh "$native"
# The locked versions of the test's npm packages; puppeteer-core drives the installed Chromium
# and downloads no browser.
if [ ! -d tests/web/node_modules/puppeteer-core ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
cd tests/web
VORNAKLE_BUILD="$(cd "../../$native" 2>/dev/null && pwd || echo "$native")" CHROMIUM="$chromium" \
  node --test browser.test.mjs page.test.mjs contract.test.mjs
