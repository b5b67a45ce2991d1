#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# The chip natively and in WebAssembly (node), without and with 128-bit SIMD as the site is
# built, on the busy reference stream: prints each time, their ratios, and whether the three
# renders are bit for bit the same. Needs g++, em++ and node.
set -eu
cd "$(dirname "$0")/../.."
out=build-web/chip-speed
mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
sources="bench/web/chip_speed.cpp src/opl2/chip.cpp src/opl2/compare.cpp src/opl2/output_stage.cpp
  src/opl2/regstream.cpp src/opl2/tables.cpp"
g++ -std=c++20 -O2 -Isrc $sources -o "$out/chip_speed"
for variant in plain simd; do
  flag=
  [ "$variant" = simd ] && flag=-msimd128
  # shellcheck disable=SC2086
  em++ -std=c++20 -O2 $flag -fexceptions -Isrc $sources -sENVIRONMENT=node -sNODERAWFS \
    -sALLOW_MEMORY_GROWTH -o "$out/chip_speed_$variant.js"
done
stream=tests/opl2/reference/13-busy.regs
rounds=${1:-30}
native=$("$out/chip_speed" "$stream" "$rounds")
plain=$(node --no-experimental-fetch "$out/chip_speed_plain.js" "$stream" "$rounds")
simd=$(node --no-experimental-fetch "$out/chip_speed_simd.js" "$stream" "$rounds")
echo "native:      $native"
echo "wasm:        $plain"
echo "wasm + simd: $simd"
n=$(echo "$native" | cut -d' ' -f1)
p=$(echo "$plain" | cut -d' ' -f1)
s=$(echo "$simd" | cut -d' ' -f1)
awk -v n="$n" -v p="$p" -v s="$s" 'BEGIN {
  printf "wasm / native time: %.2f; wasm + simd / native: %.2f; simd speed-up: %+.0f%%\n", p / n, s / n, 100 * (p / s - 1) }'
render() { echo "$1" | sed 's/.*(render \([0-9a-f]*\)).*/\1/'; }
if [ "$(render "$native")" = "$(render "$plain")" ] && [ "$(render "$plain")" = "$(render "$simd")" ]; then
  echo "renders: identical"
else
  echo "renders: DIFFER" >&2
  exit 1
fi
