// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The screen as a standalone web page, for sharing a page of an article: the 80 x 25 cells as
// Unicode text (the PC code page's glyphs) in the colours the palette and the DAC give them,
// blinking cells blinking at the VGA's rate, and, when asked for, the character set the screen
// shows embedded as a web font so that the page looks as the screen does.
#pragma once
#include <string>

#include "pc/vga.h"

namespace vrk {

struct ScreenPageOptions {
  bool embedFont = false;  // the screen's character set as a TrueType font inside the page
  std::string title = "Vornakle 00h";
};

std::string ScreenPage(const pc::Vga& vga, const ScreenPageOptions& options = {});

}  // namespace vrk
