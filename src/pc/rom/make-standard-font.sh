#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Remakes standard_font.txt, the adapter's standard character set that the build embeds, from
# the 8x16 console font of Debian's console-setup-linux package: each code page code's glyph is
# found by its Unicode character, the few the font lacks come from standard_font_extra.txt, and
# the font's upstream notice (u_vga16.bdf, from the package's copyright.fonts) heads the file.
# Run it only to change how the set is taken; the build never reads a font of the machine.
#
#   sh src/pc/rom/make-standard-font.sh BUILD_DIR    (a configured build with arttool built)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: make-standard-font.sh BUILD_DIR}
font=/usr/share/consolefonts/FullGreek-VGA16.psf.gz
notices=/usr/share/doc/console-setup-linux/copyright.fonts.gz
for f in "$font" "$notices"; do
  [ -r "$f" ] || { echo "make-standard-font: $f is missing: install console-setup-linux" >&2; exit 1; }
done
cmake --build "$build" --target vornakle_arttool >/dev/null
notice=$(mktemp)
trap 'rm -f "$notice"' EXIT
# REUSE-IgnoreStart
cat >"$notice" <<'HEAD'
SPDX-FileCopyrightText: 2000, 2001 Dmitry Bolkhovityanov
SPDX-FileCopyrightText: 2026-2027 Vornakle developers
SPDX-License-Identifier: LicenseRef-u-vga16 AND MIT

The adapter's standard character set, as the mode set loads it: 256 glyphs in the PC code
page's order, in the glyph source format of src/assets/art/builtin_font.txt. Made by
make-standard-font.sh beside this file from FullGreek-VGA16.psf.gz of Debian's
console-setup-linux, whose VGA glyphs come from u_vga16.bdf; the glyphs noted "drawn for this
set" are ours (standard_font_extra.txt, MIT). The notice of u_vga16.bdf:

HEAD
# REUSE-IgnoreEnd
zcat "$notices" | awk '/^== u_vga16.bdf/ {on = 1; next} on && /^== / {exit} on' |
  sed -e '1{/^$/d}' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}' >>"$notice"
"$build/bin/vornakle_arttool" standard-font "$font" "$here/standard_font_extra.txt" "$notice" \
  "$here/standard_font.txt"
echo "wrote $here/standard_font.txt"
