// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Renders text memory as a VGA draws it in mode 3.
#include "pc/screen_image.h"

#include "pc/cp437.h"

namespace pc {

// Turns the adapter's registers and text memory into pixels or UTF-8 text without changing them.
// ColourOf resolves a colour number through the palette, the mask and the DAC; DrawScreen does
// this once for the 16 colours, then paints cell by cell. ScreenText reads only the character
// codes, so attributes, cursor and font do not affect it.
std::uint32_t ColourOf(const Vga& vga, int colour) {
  const auto& rgb = vga.dac[(vga.palette[colour & 0x0F] & vga.pelMask) & 0xFF];
  // Repeats the top two of six bits at the bottom, so 0 stays 0, 2Ah becomes AAh and 3Fh reaches
  // FFh.
  auto eight = [](std::uint8_t six) { return static_cast<std::uint32_t>((six << 2) | (six >> 4)); };
  return eight(rgb[0]) << 16 | eight(rgb[1]) << 8 | eight(rgb[2]);
}

void DrawScreen(const Vga& vga, std::uint32_t* pixels, std::uint64_t frame) {
  std::uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = ColourOf(vga, i);
  const bool blinkEnabled = (vga.modeControl & kAcBlinkEnable) != 0;
  const bool textBlinkOff = ((frame / kTextBlinkFrames) & 1) != 0;
  const bool cursorOn = ((frame / kCursorBlinkFrames) & 1) == 0 && !vga.CursorHidden();
  const int cursorCell = vga.CursorOffset();
  const int cursorStart = vga.crtc[kCrtcCursorStart] & 0x1F;
  const int cursorEnd = vga.crtc[kCrtcCursorEnd] & 0x1F;

  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    const std::uint8_t code = vga.text[2 * cell];
    const std::uint8_t attr = vga.text[2 * cell + 1];
    std::uint32_t fg = colours[attr & 0x0F];
    // With blinking on, bit 7 is the blink flag and only 8 backgrounds remain: attribute 9Eh gives
    // background 1, otherwise 9.
    const std::uint32_t bg = colours[blinkEnabled ? (attr >> 4) & 0x07 : attr >> 4];
    if (blinkEnabled && (attr & 0x80) && textBlinkOff) fg = bg;
    const bool ninthCopies = (vga.modeControl & kAcLineGraphics) && code >= 0xC0 && code <= 0xDF;
    const std::uint8_t* glyph = vga.font.data() + code * kGlyphBytes;
    std::uint32_t* origin =
        pixels + (cell / kColumns) * kCellHeight * kScreenWidth + (cell % kColumns) * kCellWidth;
    for (int line = 0; line < kCellHeight; ++line) {
      std::uint32_t* p = origin + line * kScreenWidth;
      // A start line greater than the end line matches nothing, so no cursor is drawn.
      const bool cursorLine =
          cursorOn && cell == cursorCell && line >= cursorStart && line <= cursorEnd;
      const unsigned bits = cursorLine ? 0xFFu : glyph[line];
      for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80u >> x)) ? fg : bg;
      p[8] = (cursorLine || (ninthCopies && (bits & 1))) ? fg : bg;
    }
  }
}

std::string ScreenText(const Vga& vga) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      AppendCp437AsUtf8(out, vga.text[2 * (row * kColumns + column)]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace pc
