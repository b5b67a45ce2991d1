#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# A short run of every fuzz target, for CI.
set -e
cd "$(dirname "$0")/.."
# The issue file for the seeds comes from the main build.
mkdir -p build-fuzz/issue
[ -f build/issue/m-vrk00h.dat ] && cp build/issue/m-vrk00h.dat build-fuzz/issue/
sh scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
