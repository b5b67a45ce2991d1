// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Console fonts in the PSF1 and PSF2 formats (plain or gzip-compressed), as the Linux console
// packages ship them: glyph bitmaps and the table of Unicode characters each glyph shows.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arttool {

struct PsfFont {
  int width = 0;   // pixels; rows are padded to whole bytes
  int height = 0;  // scan lines
  int bytesPerGlyph = 0;
  std::vector<std::uint8_t> bitmaps;     // glyph after glyph
  std::map<char32_t, int> glyphOfChar;  // first glyph listed for each character
};

// Reads the whole file, inflating it when it is gzip-compressed. Throws std::runtime_error.
std::vector<std::uint8_t> ReadMaybeGzip(const std::string& path);

// Decodes a PSF1 or PSF2 font. Every offset is checked against the data; a font without a
// Unicode table is refused, since glyphs are found by the characters they show.
PsfFont DecodePsf(const std::vector<std::uint8_t>& data, const std::string& name);

}  // namespace arttool
