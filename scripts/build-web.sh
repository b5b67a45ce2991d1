#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Builds the browser edition into build-web/site/ with emscripten: the reader compiled to
# WebAssembly with the browser host, the page's own files from web/, and the native build's
# issue file and generated art (the art tool and the issue builder are native programs).
# For the tests only, build-web/contract/ is the same page with the host contract probe
# (tests/host/contract_probe.cpp) in place of the reader; nothing of it goes into the site.
#   sh scripts/build-web.sh [NATIVE_BUILD_DIR]     (default: build)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
native=${1:-build}
out=build-web
obj=$out/obj
site=$out/site

if ! command -v em++ >/dev/null 2>&1; then
  echo "build-web: em++ not found (install emscripten: sh scripts/install-deps.sh)" >&2
  exit 2
fi
for f in "$native/issue/m-vrk00h.dat" "$native/bin/vrk" "$native/src/assets/art/embed_art_builtin_font.c" \
    "$native/src/pc/rom/embed_pc_standard_font.c" "$native/src/pc/rom/embed_pc_standard_font_notice.c"; do
  if [ ! -f "$f" ]; then
    echo "build-web: $f is missing: build the native tree first (cmake -S . -B $native && cmake --build $native)" >&2
    exit 2
  fi
done
# Debian's emscripten runs its JavaScript tools with the machine's node, which must find
# Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

mkdir -p "$obj" "$site"
rm -f "$site/icon.png"  # the one icon of earlier builds
# WebAssembly's 128-bit SIMD: the chip's loops vectorise, its output bit for bit the same
# (bench/web/chip-speed.sh compares the renders and measures the gain).
simd=-msimd128
flags="-std=c++20 -O2 $simd -fexceptions -Isrc -Isrc/pc/rom -Isrc/assets
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror"

# Compiles every source whose object is older than it or than any header (a full build takes
# a few seconds on all cores). The sources are named, in the order of the link, so a file that
# lands in one of these folders joins the browser's program only when it is added here.
sources="
  src/assets/art/art.cpp src/assets/tables.cpp src/host/common/core.cpp src/host/common/keys.cpp
  src/host/common/pacing.cpp src/host/common/picture.cpp src/host/common/screen_text.cpp
  src/host/common/screenshot.cpp src/host/common/signals.cpp src/host/web/web_host.cpp
  src/host/web/web_keys.cpp src/host/web/web_motion.cpp src/image/png_writer.cpp
  src/issue/article.cpp src/issue/issue_file.cpp src/issue/text_edition.cpp src/launch/run.cpp
  src/launch/web_main.cpp src/music/effects.cpp src/music/instruments.cpp
  src/music/player_state.cpp src/music/sequencer.cpp src/music/timer_driver.cpp src/opl2/chip.cpp
  src/opl2/compare.cpp src/opl2/output_stage.cpp src/opl2/regstream.cpp src/opl2/tables.cpp
  src/pc/cp437.cpp src/pc/machine.cpp src/pc/realtime_driver.cpp src/pc/rom/standard_font.cpp
  src/pc/screen_image.cpp src/pc/vga.cpp src/platform/base64.cpp src/platform/placed_file.cpp
  src/platform/quote.cpp src/platform/utf8.cpp src/reader/menu.cpp src/reader/program.cpp
  src/reader/tune_slot.cpp src/shell/console.cpp src/shell/exit.cpp src/ui/screen.cpp
  src/ui/viewer.cpp src/video/flash.cpp src/video/font.cpp"
newest_header=$(ls -t $(find src -name '*.h') | head -n 1)
list=$obj/sources.txt
: >"$list"
objects=
for s in $sources; do
  o=$obj/$(echo "$s" | tr / _).o
  objects="$objects $o"
  if [ ! -f "$o" ] || [ "$s" -nt "$o" ] || [ "$newest_header" -nt "$o" ]; then
    echo "$s $o" >>"$list"
  fi
done
for c in "$native/src/assets/art/embed_art_builtin_font.c" "$native/src/assets/art/embed_art_main_image.c" \
    "$native/src/assets/art/embed_art_panel_image.c" "$native/src/pc/rom/embed_pc_standard_font.c" \
    "$native/src/pc/rom/embed_pc_standard_font_notice.c"; do
  o=$obj/$(basename "$c" .c).o
  objects="$objects $o"
  if [ ! -f "$o" ] || [ "$c" -nt "$o" ]; then
    emcc -O2 $simd -c "$c" -o "$o"
  fi
done
if [ -s "$list" ]; then
  echo "build-web: compiling $(wc -l <"$list") sources"
  # shellcheck disable=SC2086
  xargs -P "$(nproc)" -n 2 sh -c 'em++ '"$(echo $flags)"' -c "$0" -o "$1"' <"$list"
fi

echo "build-web: linking"
link() {
  # shellcheck disable=SC2086
  em++ -O2 $simd -fexceptions "$@" \
    --js-library src/host/web/web_library.js \
    -sASYNCIFY -sASYNCIFY_IMPORTS='["vk_wait"]' -sASYNCIFY_STACK_SIZE=65536 \
    -sMODULARIZE -sEXPORT_NAME=VornakleModule -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 \
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM \
    -sEXPORTED_RUNTIME_METHODS='["FS","callMain"]'
}
# shellcheck disable=SC2086
link $objects -o "$site/vornakle.js"

cp web/index.html web/reader.js web/mirror.js web/place.js web/tools.js web/sound.js web/audio.js web/style.css \
  web/manifest.webmanifest "$site/"
cp "$native/issue/m-vrk00h.dat" "$site/m-vrk00h.dat"
# The licences go with the site: the code's, the issue's, and the notice of the adapter's
# standard character set, which the program carries.
{
  cat LICENSE
  printf '\nThe issue itself (its articles, tunes, pictures and its own font) is under the\n'
  printf 'Creative Commons Attribution 4.0 licence (CC BY 4.0), by the Vornakle developers:\n'
  printf 'https://creativecommons.org/licenses/by/4.0/\n\n'
  printf "The adapter's standard character set is taken from u_vga16.bdf:\n\n"
  cat LICENSES/LicenseRef-u-vga16.txt
} >"$site/licences.txt"
# The start screen's picture: the reader's first screen as vrk screen draws it.
(cd "$native/issue" && "$root/$native/bin/vrk" screen --format png -o "$root/$obj/first.png" >/dev/null)
cp "$obj/first.png" "$site/poster.png"
# The icons: the V of the logo (5 x 5 cells from column 17, row 3 of the first screen), each
# cell made square as the window's icon has it, on a transparent ground; the maskable one on
# black, inside the safe circle. Sampled at the middle of each half cell (the logo is drawn
# with full and half blocks), then enlarged by whole factors.
if command -v convert >/dev/null 2>&1; then
  convert "$obj/first.png" -crop 45x80+144+32 +repage -sample '5x10!' -transparent black "$obj/v.png"
  icon() { convert "$obj/v.png" -sample "$2x$2!" -background "$3" -gravity center -extent "$1x$1" "$site/$4"; }
  icon 32 30 none icon-32.png
  icon 192 160 none icon-192.png
  icon 512 400 none icon-512.png
  icon 512 280 black icon-maskable-512.png
else
  echo "build-web: ImageMagick's convert not found: the icons are the first screen" >&2
  for f in icon-32.png icon-192.png icon-512.png icon-maskable-512.png; do cp "$obj/first.png" "$site/$f"; done
fi
# The service worker keeps the site for offline use; its cache is named after the build.
version=$(cat "$site/vornakle.js" "$site/vornakle.wasm" web/index.html web/reader.js web/mirror.js \
  web/place.js web/tools.js web/sound.js web/audio.js web/style.css web/manifest.webmanifest "$site/m-vrk00h.dat" \
  "$site/poster.png" | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" web/service-worker.js >"$site/service-worker.js"
echo "build-web: $site ready (version $version)"

# The contract probe on the page: the site's files, its program the probe (linked with
# everything but the reader's main).
contract=$out/contract
probe=$obj/tests_host_contract_probe.cpp.o
if [ ! -f "$probe" ] || [ tests/host/contract_probe.cpp -nt "$probe" ] || [ "$newest_header" -nt "$probe" ]; then
  # shellcheck disable=SC2086
  em++ $flags -c tests/host/contract_probe.cpp -o "$probe"
fi
mkdir -p "$contract"
for f in "$site"/*; do
  case $(basename "$f") in vornakle.js|vornakle.wasm) ;; *) cp "$f" "$contract/" ;; esac
done
# shellcheck disable=SC2086
link $(echo $objects | tr ' ' '\n' | grep -v '_web_main\.cpp\.o$') "$probe" -o "$contract/vornakle.js"
echo "build-web: $contract ready (the contract probe, for the tests)"
