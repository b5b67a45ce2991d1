// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The custom font, text mode 3 and the cursor shape, through the BIOS video services.
#pragma once
#include <cstdint>

namespace vornakle {

// Loads the built-in character set's first 255 glyphs (glyph 255 keeps the adapter's own).
void LoadFont();
// Text mode 3: cleared screen, standard font and palette, visible cursor at the top-left.
void SetTextMode();
// Bit 5 of startLine hides the cursor.
void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine);

}  // namespace vornakle
