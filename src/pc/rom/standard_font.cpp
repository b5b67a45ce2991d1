// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The adapter's standard character set, embedded from the bytes the build converts from
// standard_font.txt beside this file.
#include "standard_font.h"

extern "C" const unsigned char pc_standard_font[];

namespace pc {
const std::uint8_t* StandardFont() { return pc_standard_font; }
}  // namespace pc
