// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The screen's text as UTF-8 for the clipboard.
#include "host/common/screen_text.h"

#include "pc/cp437.h"

namespace host {
namespace {
bool Blank(std::uint8_t code) { return code == 0x00 || code == 0x20 || code == 0xFF; }
}  // namespace

std::string ScreenTextUtf8(const pc::Vga& vga) {
  std::string out;
  for (int row = 0; row < pc::kRows; ++row) {
    const std::uint8_t* cells = vga.text.data() + 2 * row * pc::kColumns;
    int end = pc::kColumns;
    while (end > 0 && Blank(cells[2 * (end - 1)])) --end;
    for (int column = 0; column < end; ++column) pc::AppendCp437AsUtf8(out, cells[2 * column]);
    out += '\n';
  }
  return out;
}

}  // namespace host
