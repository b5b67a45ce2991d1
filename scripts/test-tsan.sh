#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The whole test suite built with ThreadSanitizer: the audio callback and the silent clock
# thread drive the machine while the program's thread does port I/O, the hosts pump events and
# present frames; a race between them must not come in unseen. The unit, host and end-to-end
# runs (window under Xvfb, terminal in tmux, SDL's disk audio) all run instrumented.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -DVORNAKLE_TSAN=ON -DVORNAKLE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-tsan -j"$(nproc)"
# Only Mesa's uninstrumented software GL driver is suppressed (tests/sanitize/tsan.supp says why).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/tests/sanitize/tsan.supp"
ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 300
