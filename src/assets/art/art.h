// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The artwork: the built-in character set and the two screen pictures (BIN layout:
// character, attribute, row after row from the top-left cell).
#pragma once
#include <cstdint>

namespace art {
inline constexpr int kFontBytes = 4096;
inline constexpr int kMainImageRows = 23;
inline constexpr int kPanelImageRows = 6;

const std::uint8_t* BuiltInFont();  // 256 glyphs x 16 bytes
const std::uint8_t* MainImage();    // 23 rows x 80 cells x 2 bytes = 3680 bytes
const std::uint8_t* PanelImage();   // 6 rows x 80 cells x 2 bytes = 960 bytes
}  // namespace art
