// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The artwork, embedded at build time from its editable sources (see CMakeLists.txt).
#include "art/art.h"

extern "C" {
extern const unsigned char art_builtin_font[];
extern const unsigned char art_main_image[];
extern const unsigned char art_panel_image[];
}

namespace art {
const std::uint8_t* BuiltInFont() { return art_builtin_font; }
const std::uint8_t* MainImage() { return art_main_image; }
const std::uint8_t* PanelImage() { return art_panel_image; }
}  // namespace art
