// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The desktop icon, drawn from the main picture: a block of its cells (the logo's first letter)
// read as half-cell blocks in the picture's own colours, on a black tile framed in green, as
// the boxes on the reader's screen are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace arttool {

// Half-cell blocks: each cell gives an upper and a lower block, lit in the cell's foreground
// colour (0: not lit). Only blanks, full blocks (DBh), lower halves (DCh) and upper halves
// (DFh) can be read this way.
struct BlockArt {
  int width = 0;   // blocks across: the cells' columns
  int height = 0;  // blocks down: two per cell row
  std::vector<std::uint8_t> colour;  // row after row
};

// The cells of columns left..left+columns-1 and rows top..top+rows-1 (1-based) of a checked
// picture. Throws std::runtime_error naming a cell that is not a block character or is off
// the picture.
BlockArt ReadBlockArt(const std::vector<std::uint8_t>& cells, int left, int top, int columns,
                      int rows, const std::string& name);

// The icon at size x size pixels, RGBA row after row; transparent around the rounded tile.
std::vector<std::uint8_t> RenderIcon(const BlockArt& art, int size);

// The same drawing as SVG, at 256 units a side, the largest PNG's geometry.
std::string IconSvg(const BlockArt& art);

}  // namespace arttool
