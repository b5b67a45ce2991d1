// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Screen composition: the two pictures, direct cell writes, the tune title.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/bounded_string.h"

namespace vornakle {

// A picture of whole 80-cell text rows, row after row from the top-left cell; each cell is the
// character code, then the attribute (upper four bits always zero).
struct ScreenImage {
  int rows;
  const std::uint8_t* cells;
};

extern const ScreenImage mainImage;   // screen rows 1-23
extern const ScreenImage panelImage;  // screen rows 19-24, under the article viewer

// Both write their picture from the cursor through the console, one SetForeground and one
// PutChar per cell, relying on the wrap after each 80 cells.
void DrawMainImage();
void DrawPanelImage();

// Writes text straight into row y of text memory from column x on, in the current text
// attribute: no window, no cursor move, no wrap, no scroll. Cells past column 80 are dropped.
void PokeText(std::string_view text, int x, int y);
template <std::size_t N>
void PokeText(const BoundedString<N>& text, int x, int y) {
  PokeText(text.View(), x, y);
}

// Tune n's title at column 16 of screen row 2, in the current text attribute.
void ShowTuneTitle(int n);

}  // namespace vornakle
