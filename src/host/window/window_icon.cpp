// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window icon from the main picture's logo.
#include "host/window/window_icon.h"

#include <algorithm>
#include <memory>

#include "art/art.h"
#include "standard_font.h"
#include "pc/screen_image.h"
#include "pc/vga.h"

namespace host {
namespace {
// Where the logo's V lies on the main picture (0-based cells).
constexpr int kFirstColumn = 16;
constexpr int kFirstRow = 2;
constexpr int kCells = 5;
}  // namespace

std::vector<std::uint32_t> WindowIconPixels() {
  auto vga = std::make_unique<pc::Vga>();
  vga->SetMode3(pc::StandardFont());
  std::copy(art::BuiltInFont(), art::BuiltInFont() + art::kFontBytes, vga->font.begin());
  const std::uint8_t* image = art::MainImage();
  for (int row = 0; row < kCells; ++row) {
    for (int column = 0; column < kCells; ++column) {
      const int from = 2 * ((kFirstRow + row) * pc::kColumns + kFirstColumn + column);
      const int to = 2 * (row * pc::kColumns + column);
      vga->text[static_cast<std::size_t>(to)] = image[from];
      vga->text[static_cast<std::size_t>(to + 1)] = image[from + 1];
    }
  }
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(pc::kScreenWidth) * pc::kScreenHeight);
  pc::DrawScreen(*vga, screen.data(), 0);
  // The cells are 9 x 16 pixels; the icon makes them square, 16 x 16, so that the letter
  // fills it: each icon column takes the picture column that covers its place.
  constexpr int kWidth = kCells * pc::kCellWidth;    // 45
  constexpr int kHeight = kCells * pc::kCellHeight;  // 80
  static_assert(kHeight == kIconSize);
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(kIconSize) * kIconSize, 0);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const int from = x * kWidth / kIconSize;
      const std::uint32_t rgb = screen[static_cast<std::size_t>(y * pc::kScreenWidth + from)];
      if (rgb != 0) icon[static_cast<std::size_t>(y * kIconSize + x)] = 0xFF000000u | rgb;
    }
  }
  return icon;
}

}  // namespace host
