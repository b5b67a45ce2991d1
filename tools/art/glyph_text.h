// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The editable glyph source: each glyph a header line "glyph HH" (hex code, then anything as a
// note) and 16 rows of 8 characters, '#' a lit pixel and '.' a dark one.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace arttool {

inline constexpr int kGlyphRows = 16;
inline constexpr int kGlyphCount = 256;
inline constexpr int kFontBytes = kGlyphCount * kGlyphRows;

using Glyph = std::array<std::uint8_t, kGlyphRows>;

// The glyphs a source file defines; codes it leaves out stay empty.
struct GlyphSet {
  std::array<std::optional<Glyph>, kGlyphCount> glyphs;
};

// Reads a glyph source. Throws std::runtime_error naming file:line and the reason for any line
// that is not a comment (';'), a blank, a header or a row, for a code drawn twice and for a
// glyph that does not have exactly 16 rows.
GlyphSet ReadGlyphText(const std::string& path);

}  // namespace arttool
