// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window icon: the logo's V from the main picture, its cells made square, on a transparent
// ground.
#include "host/window/window_icon.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(WindowIcon, IsTheLogosVInItsColours) {
  const std::vector<std::uint32_t> icon = WindowIconPixels();
  ASSERT_EQ(icon.size(), static_cast<std::size_t>(kIconSize * kIconSize));
  constexpr std::uint32_t kLightGreen = 0xFF55FF55;
  constexpr std::uint32_t kGreen = 0xFF00AA00;
  constexpr std::uint32_t kClear = 0;
  struct Case {
    int x, y;
    std::uint32_t pixel;
  } const cases[] = {
      {2, 2, kLightGreen},  {77, 2, kLightGreen},  // the arms' tops, light green
      {2, 40, kGreen},      {77, 40, kGreen},      // their lower halves, green
      {40, 20, kClear},     {40, 50, kClear},      // between the arms
      {40, 76, kGreen},                            // the point
      {2, 76, kClear},      {77, 76, kClear},      // beside it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icon[static_cast<std::size_t>(c.y * kIconSize + c.x)], c.pixel)
        << "(" << c.x << ", " << c.y << ")";
  }
}

}  // namespace
}  // namespace host
