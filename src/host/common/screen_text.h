// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The screen's text for a clipboard: the 80 x 25 cells as UTF-8, each code mapped to its glyph as
// the terminal host shows it, trailing blanks cut, one line a row.
#pragma once
#include <string>

#include "pc/vga.h"

namespace host {

// 25 lines, each ended by '\n'. Blank cells (codes 00h, 20h and FFh) at the end of a row are
// left out, whatever their colours; nothing else is.
std::string ScreenTextUtf8(const pc::Vga& vga);

}  // namespace host
