// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The main screen and the bottom panel are drawn through the console, so each cell takes the
// picture's foreground on the current background; markers and article lines go straight into
// text memory.
#include "ui/screen.h"

#include <bit>
#include <cstring>

#include "art/art.h"
#include "assets/tables.h"
#include "pc/pc.h"
#include "shell/console.h"

namespace vornakle {

const ScreenImage mainImage{art::kMainImageRows, art::MainImage()};
const ScreenImage panelImage{art::kPanelImageRows, art::PanelImage()};

namespace {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kTuneTitleColumn = 16;
constexpr int kTuneTitleRow = 2;

void DrawImage(const ScreenImage& image) {
  const std::uint8_t* cell = image.cells;
  for (int i = 0; i < image.rows * kScreenColumns; ++i, cell += 2) {
    SetForeground(cell[1]);
    PutChar(cell[0]);
  }
}

}  // namespace

void DrawMainImage() { DrawImage(mainImage); }

void DrawPanelImage() { DrawImage(panelImage); }

void PokeText(std::string_view text, int x, int y) {
  if (y < 1 || y > kScreenRows || x < 1) return;
  const std::size_t room = static_cast<std::size_t>(kScreenColumns - x + 1);
  const std::size_t count = text.size() < room ? text.size() : room;
  std::uint8_t* cell = pc::TextMemory() + 2 * ((y - 1) * kScreenColumns + (x - 1));
  const std::uint16_t attribute = static_cast<std::uint16_t>(console.textAttr << 8);
  for (std::size_t i = 0; i < count; ++i, cell += 2) {
    // One 16-bit store per cell: the character in the low byte, the attribute in the high.
    const auto character = static_cast<std::uint8_t>(text[i]);
    if constexpr (std::endian::native == std::endian::little) {
      const auto word = static_cast<std::uint16_t>(attribute | character);
      std::memcpy(cell, &word, sizeof word);
    } else {
      cell[0] = character;
      cell[1] = console.textAttr;
    }
  }
}

void ShowTuneTitle(int n) {
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  MoveCursor(kTuneTitleColumn, kTuneTitleRow);
  // Every title is 46 characters, so it covers whatever title stood there before.
  PutText(Tune(n).title);
}

}  // namespace vornakle
