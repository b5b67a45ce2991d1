#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The chip natively and in WebAssembly (node) on the busy reference stream: prints both and
# their ratio. Needs g++, em++ and node.
set -eu
cd "$(dirname "$0")/../.."
out=build-web/chip-speed
mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
sources="bench/web/chip_speed.cpp src/opl2/chip.cpp src/opl2/output_stage.cpp src/opl2/tables.cpp
  src/opl2/regstream.cpp"
g++ -std=c++20 -O2 -Isrc $sources -o "$out/chip_speed"
em++ -std=c++20 -O2 -fexceptions -Isrc $sources -sENVIRONMENT=node -sNODERAWFS -sALLOW_MEMORY_GROWTH \
  -o "$out/chip_speed.js"
stream=tests/opl2/reference/13-busy.regs
native=$("$out/chip_speed" "$stream" 30)
wasm=$(node --no-experimental-fetch "$out/chip_speed.js" "$stream" 30)
echo "native: $native"
echo "wasm:   $wasm"
n=$(echo "$native" | cut -d' ' -f1)
w=$(echo "$wasm" | cut -d' ' -f1)
awk -v n="$n" -v w="$w" 'BEGIN { printf "wasm / native time: %.2f\n", w / n }'
