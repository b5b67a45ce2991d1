// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A character set as a TrueType font for web pages: each of the 256 glyphs of 8 x 16 dots drawn
// as square dots in a 9 x 16 cell (C0h-DFh repeating their eighth column in the ninth, as the VGA
// shows them in line-graphics mode), mapped from the Unicode of its PC code page character, so
// text written as Unicode shows in the screen's own letters.
#pragma once
#include <cstdint>
#include <string>

namespace vrk {

// Design units: one dot is kFontDot units, the em (16 dots, one cell's height) 2048.
inline constexpr int kFontDot = 128;
inline constexpr int kFontEm = 16 * kFontDot;

// font: 256 glyphs of 16 bytes, bit 7 the leftmost dot. The bytes of a TrueType (.ttf) file.
std::string TrueTypeFont(const std::uint8_t* font, bool lineGraphics, const std::string& family);

}  // namespace vrk
