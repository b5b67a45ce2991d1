// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Drawing of the desktop icon. The blocks land on whole pixels at every size (a block is 9
// pixels wide for 8 high, as a half cell of the 9x16 character box), so the small icons stay
// as sharp as the screen; only the tile's rounded corners are smoothed.
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "picture.h"

namespace arttool {
namespace {

// Reads a rectangle of text cells into coloured blocks and draws them in two ways, as RGBA pixels
// and as SVG. Both drawings take their geometry from the same layout function and their colours
// from the same table, so at size 256 the blocks land in the same places. The pixel version takes
// several samples in each pixel to smooth the tile's corners, while the SVG nests rounded
// rectangles and leaves the smoothing to its viewer.
struct Rgb {
  std::uint8_t r, g, b;
};

// The text-mode colours of mode 3 that pictures use.
Rgb TextColour(int index) {
  // Index 0, an unlit block, takes the default and comes out as black as the tile's inside.
  switch (index) {
    case 2: return {0x00, 0xAA, 0x00};
    case 7: return {0xAA, 0xAA, 0xAA};
    case 8: return {0x55, 0x55, 0x55};
    case 10: return {0x55, 0xFF, 0x55};
    default: return {0x00, 0x00, 0x00};
  }
}

constexpr int kFrameColour = 2;

// Where things stand at one size: the tile's margin, corner radius and frame width, the block
// size and the art's top left corner.
struct Layout {
  int margin, radius, frame, blockWidth, blockHeight, artLeft, artTop;
};

// The lower bounds of 1 keep the frame visible at small sizes and keep RenderIcon from dividing by
// a block size of zero.
Layout LayoutFor(const BlockArt& art, int size) {
  Layout layout{};
  layout.margin = static_cast<int>(std::lround(size / 16.0));
  layout.radius = std::max(1, size / 8);
  layout.frame = std::max(1, static_cast<int>(std::lround(size / 32.0)));
  // At size 256 the margin is 16 and the frame 8, which leaves 208. Art 10 blocks high then gets
  // blocks 208 / 12 = 17 high and, from 19.125, 19 wide.
  const int inside = size - 2 * (layout.margin + layout.frame);
  // At least one block of black above and below the art.
  layout.blockHeight = std::max(1, inside / (art.height + 2));
  layout.blockWidth = std::max(1, static_cast<int>(std::lround(layout.blockHeight * 9.0 / 8.0)));
  layout.artLeft = (size - art.width * layout.blockWidth) / 2;
  layout.artTop = (size - art.height * layout.blockHeight) / 2;
  return layout;
}

// Clamping finds the nearest point of the square shrunk by the radius. Beside a straight edge only
// one distance counts and the point is inside; in a corner both count and cut the circle. From 0
// to 16 with radius 2, (0.1, 8) is inside, but (0.1, 0.1) lies 7.22 > 4 from (2, 2) in squared
// distance and is outside. The radius may be at most half the side, as clamp needs ordered bounds.
bool InRoundedSquare(double x, double y, double from, double to, double radius) {
  if (x < from || x >= to || y < from || y >= to) return false;
  const double cx = std::clamp(x, from + radius, to - radius);
  const double cy = std::clamp(y, from + radius, to - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

std::string Hex(Rgb c) {
  const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

}  // namespace

BlockArt ReadBlockArt(const std::vector<std::uint8_t>& cells, int left, int top, int columns,
                      int rows, const std::string& name) {
  const int pictureRows = static_cast<int>(cells.size() / 2 / kColumns);
  // This has to pass before the loop, which indexes the cells without further checks.
  if (left < 1 || top < 1 || columns < 1 || rows < 1 || left + columns - 1 > kColumns ||
      top + rows - 1 > pictureRows) {
    throw std::runtime_error(name + ": the icon's cells lie off the picture");
  }
  BlockArt art;
  art.width = columns;
  art.height = 2 * rows;
  art.colour.assign(static_cast<std::size_t>(art.width * art.height), 0);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // The coordinates are 1-based and a cell takes two bytes: column 3 of row 2 is at 2 * (80 +
      // 2) = 164, with its attribute at 165.
      const std::size_t at = 2 * (static_cast<std::size_t>(top - 1 + row) * kColumns + (left - 1 + column));
      const std::uint8_t character = cells[at];
      const std::uint8_t colour = cells[at + 1] & 0x0F;
      bool upper = false, lower = false;
      switch (character) {
        case 0x20: break;
        case 0xDB: upper = lower = true; break;
        case 0xDC: lower = true; break;
        case 0xDF: upper = true; break;
        default:
          throw std::runtime_error(name + ": cell (" + std::to_string(left + column) + ", " +
                                   std::to_string(top + row) +
                                   ") is not a block character; the icon is drawn from blocks");
      }
      // A cell row fills two block rows, the lower one a full art width further on. With width 5,
      // the cell at row 1, column 2 (from 0) fills blocks 12 and 17.
      const std::size_t block = static_cast<std::size_t>(2 * row * art.width + column);
      if (upper) art.colour[block] = colour;
      if (lower) art.colour[block + static_cast<std::size_t>(art.width)] = colour;
    }
  }
  return art;
}

std::vector<std::uint8_t> RenderIcon(const BlockArt& art, int size) {
  const Layout l = LayoutFor(art, size);
  const double outerFrom = l.margin, outerTo = size - l.margin;
  const double innerFrom = l.margin + l.frame, innerTo = size - l.margin - l.frame;
  // Taking the frame width off the radius gives both corners the same centre, so the frame stays
  // equally wide round the bend.
  const double innerRadius = std::max(0, l.radius - l.frame);
  const Rgb frame = TextColour(kFrameColour);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
  constexpr int kSamples = 4;  // per axis, for the rounded corners
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Coverage of the tile and of its black inside, then the colour over it.
      int onTile = 0, inside = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis.
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          if (InRoundedSquare(px, py, outerFrom, outerTo, l.radius)) {
            ++onTile;
            if (InRoundedSquare(px, py, innerFrom, innerTo, innerRadius)) ++inside;
          }
        }
      }
      // Such a pixel stays fully transparent, and the mix below can divide by onTile.
      if (onTile == 0) continue;
      Rgb colour = {0, 0, 0};
      // The sign is tested first because integer division rounds towards zero: -1 / 9 is 0 and
      // would stretch the first column over the pixels left of the art.
      const int bx = (x - l.artLeft) >= 0 ? (x - l.artLeft) / l.blockWidth : -1;
      const int by = (y - l.artTop) >= 0 ? (y - l.artTop) / l.blockHeight : -1;
      if (bx >= 0 && bx < art.width && by >= 0 && by < art.height) {
        colour = TextColour(art.colour[static_cast<std::size_t>(by * art.width + bx)]);
      }
      // Where the frame and the inside share a pixel, mix them by coverage.
      const int frameShare = onTile - inside;
      // Dividing by onTile rather than by all 16 samples keeps the colour at full strength, as the
      // alpha alone carries the tile's coverage. With 8 samples on the tile, 4 of them inside and
      // black, green is 170 * 4 / 8 = 85 and alpha 255 * 8 / 16 = 127.
      auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * inside + b * frameShare) / onTile);
      };
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = mix(colour.r, frame.r);
      p[1] = mix(colour.g, frame.g);
      p[2] = mix(colour.b, frame.b);
      p[3] = static_cast<std::uint8_t>(255 * onTile / (kSamples * kSamples));
    }
  }
  return pixels;
}

std::string IconSvg(const BlockArt& art) {
  constexpr int kSize = 256;
  const Layout l = LayoutFor(art, kSize);
  auto n = [](int v) { return std::to_string(v); };
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(kSize) + "\" height=\"" + n(kSize) +
      "\" viewBox=\"0 0 " + n(kSize) + " " + n(kSize) + "\">\n";
  const int outer = kSize - 2 * l.margin;
  const int inner = outer - 2 * l.frame;
  // SVG paints in document order: the black square drawn over this green one leaves just the frame
  // showing.
  svg += "  <rect x=\"" + n(l.margin) + "\" y=\"" + n(l.margin) + "\" width=\"" + n(outer) +
         "\" height=\"" + n(outer) + "\" rx=\"" + n(l.radius) + "\" fill=\"" +
         Hex(TextColour(kFrameColour)) + "\"/>\n";
  svg += "  <rect x=\"" + n(l.margin + l.frame) + "\" y=\"" + n(l.margin + l.frame) +
         "\" width=\"" + n(inner) + "\" height=\"" + n(inner) + "\" rx=\"" +
         n(std::max(0, l.radius - l.frame)) + "\" fill=\"#000000\"/>\n";
  // Without crispEdges, smoothing could leave faint seams between blocks that touch.
  svg += "  <g shape-rendering=\"crispEdges\">\n";
  for (int by = 0; by < art.height; ++by) {
    for (int bx = 0; bx < art.width; ++bx) {
      const std::uint8_t colour = art.colour[static_cast<std::size_t>(by * art.width + bx)];
      // The black square already shows where a block is unlit.
      if (!colour) continue;
      svg += "    <rect x=\"" + n(l.artLeft + bx * l.blockWidth) + "\" y=\"" +
             n(l.artTop + by * l.blockHeight) + "\" width=\"" + n(l.blockWidth) + "\" height=\"" +
             n(l.blockHeight) + "\" fill=\"" + Hex(TextColour(colour)) + "\"/>\n";
    }
  }
  svg += "  </g>\n</svg>\n";
  return svg;
}

}  // namespace arttool
