// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The reader's screen pictures in the BIN layout (character, attribute, row after row, 80
// columns), as text-mode art editors save them, optionally with a SAUCE record at the end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace arttool {

inline constexpr int kColumns = 80;

// The cells of a BIN file without its SAUCE record (and the comment block and end-of-file byte
// before it). A SAUCE record that gives another width than 80 columns is refused.
std::vector<std::uint8_t> StripSauce(const std::vector<std::uint8_t>& file, const std::string& name);

// Checks what every picture of the reader keeps to: exactly `rows` rows of 80 cells; no
// character code 00h or FFh; attributes with the upper four bits clear (black background, no
// blink) and foreground 2, 7, 8 or 10; the last cell in foreground 7, the colour the text
// attribute keeps after the picture. Throws std::runtime_error naming the first bad cell.
void CheckPicture(const std::vector<std::uint8_t>& cells, int rows, const std::string& name);

}  // namespace arttool
