// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The adapter's own character set, as the mode set loads it: 256 glyphs of 16 bytes in the PC
// code page's arrangement (bit 7 = leftmost pixel).
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {
inline constexpr int kStandardFontBytes = 4096;
const std::uint8_t* StandardFont();
// The notice of the console font the set was taken from (u_vga16.bdf), to go with every copy.
std::string_view StandardFontNotice();
}  // namespace pc
