// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// INT 10h calls: AX=1100h (user font), AX=0003h (mode set), AH=01h (cursor shape).
#include "video/font.h"

#include "art/art.h"
#include "pc/pc.h"

namespace vornakle {

void LoadFont() {
  // CX = 255 glyphs from DX = 0, block 0, 16 bytes each: the last glyph is never loaded.
  pc::bios::LoadUserFont(art::BuiltInFont(), 255, 0, 0, 16);
}

void SetTextMode() { pc::bios::SetMode3(); }

void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  pc::bios::SetCursorShape(startLine, endLine);
}

}  // namespace vornakle
