// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The PC code page's 256 codes as Unicode, with 00h-1Fh and 7Fh as their graphic glyphs, the
// way text-mode art is shown; never a control character.
#pragma once
#include <cstdint>
#include <string>

namespace pc {
char32_t Cp437ToUnicode(std::uint8_t code);
// Appends the UTF-8 form of code's glyph.
void AppendCp437AsUtf8(std::string& out, std::uint8_t code);
// The code whose glyph is c, or -1 when the code page has none (00h and FFh are never chosen).
int UnicodeToCp437(char32_t c);
}  // namespace pc
