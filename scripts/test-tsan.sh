#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The whole test suite built with ThreadSanitizer: the audio callback and the silent clock
# thread drive the machine while the program's thread does port I/O, the hosts pump events and
# present frames; a race between them must not come in unseen. The unit, host and end-to-end
# runs (window under Xvfb, terminal in tmux, SDL's disk audio) all run instrumented.
set -e
cd "$(dirname "$0")/.."
cmake --preset tsan
cmake --build --preset tsan -j"$(nproc)"
# Only Mesa's uninstrumented software GL driver is suppressed (tests/sanitize/tsan.supp says why;
# the test preset sets TSAN_OPTIONS with it).
ctest --preset tsan -j"$(nproc)"
