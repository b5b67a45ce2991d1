#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DVORNAKLE_SANITIZE=ON -DVORNAKLE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j"$(nproc)"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks are checked everywhere but in the end-to-end runs, where the window's system libraries
# (X11, D-Bus, GL drivers loaded and unloaded at run time) keep memory of their own to the end.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE e2e
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L e2e
