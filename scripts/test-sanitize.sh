#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")/.."
cmake --preset sanitize
cmake --build --preset sanitize -j"$(nproc)"
# Leaks are checked everywhere but in the end-to-end runs, where the window's system libraries
# (X11, D-Bus, GL drivers loaded and unloaded at run time) keep memory of their own to the end:
# the two test presets set ASAN_OPTIONS and UBSAN_OPTIONS so.
ctest --preset sanitize -j"$(nproc)"
ctest --preset sanitize-e2e -j"$(nproc)"
