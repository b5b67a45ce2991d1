// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The adapter's standard character set, embedded from the bytes the build converts from
// standard_font.txt beside this file.
#include "standard_font.h"

extern "C" const unsigned char pc_standard_font[];
extern "C" const unsigned char pc_standard_font_notice[];
extern "C" const unsigned long pc_standard_font_notice_size;

namespace pc {
const std::uint8_t* StandardFont() { return pc_standard_font; }
std::string_view StandardFontNotice() {
  return {reinterpret_cast<const char*>(pc_standard_font_notice), pc_standard_font_notice_size};
}
}  // namespace pc
