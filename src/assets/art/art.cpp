// Placeholder artwork: a font of empty glyphs and pictures of blanks in light grey.
#include "art/art.h"

#include <array>

namespace art {
namespace {
std::array<std::uint8_t, kFontBytes> font{};

template <int Rows>
std::array<std::uint8_t, Rows * 160> Blank() {
  std::array<std::uint8_t, Rows * 160> cells{};
  for (int i = 0; i < Rows * 80; ++i) {
    cells[2 * i] = 0x20;
    cells[2 * i + 1] = 0x07;
  }
  return cells;
}
const auto mainCells = Blank<kMainImageRows>();
const auto panelCells = Blank<kPanelImageRows>();
}  // namespace

const std::uint8_t* BuiltInFont() { return font.data(); }
const std::uint8_t* MainImage() { return mainCells.data(); }
const std::uint8_t* PanelImage() { return panelCells.data(); }
}  // namespace art
