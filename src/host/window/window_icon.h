// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window's icon, drawn from the issue's own art: the V of the logo on the main picture, its
// five by five cells through the character set in the mode 3 colours, each cell made
// square, on a transparent ground.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

inline constexpr int kIconSize = 80;

// kIconSize x kIconSize pixels as 0xAARRGGBB, row after row; the black around the letter is
// transparent.
std::vector<std::uint32_t> WindowIconPixels();

}  // namespace host
