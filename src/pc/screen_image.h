// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the VGA shows: the text screen drawn through the loaded character set, the attribute
// palette and the DAC, 720 x 400 pixels of 9-dot cells.
#pragma once
#include <cstdint>
#include <string>

#include "pc/vga.h"

namespace pc {

// Blink phases at VGA rates: the cursor toggles every 16 frames, blinking text every 32
// (a 64-frame cycle) at 70.087 frames a second.
inline constexpr double kFrameHz = 70.087;
inline constexpr int kCursorBlinkFrames = 16;
inline constexpr int kTextBlinkFrames = 32;

// The colour (0xRRGGBB) that colour number `colour` shows through the palette and the DAC.
std::uint32_t ColourOf(const Vga& vga, int colour);

// Draws the whole screen into pixels (kScreenWidth x kScreenHeight, 0xRRGGBB, row after row).
// frame counts displayed frames and selects the blink phases.
void DrawScreen(const Vga& vga, std::uint32_t* pixels, std::uint64_t frame);

// The text screen as 25 lines of UTF-8 glyphs.
std::string ScreenText(const Vga& vga);

}  // namespace pc
