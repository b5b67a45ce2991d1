// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The font load, the mode set and the cursor shape, seen in the adapter's state.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "art/art.h"
#include "pc/machine.h"
#include "standard_font.h"
#include "video/font.h"

namespace vornakle {
namespace {

// Checks how loading the font, setting the text mode and changing the cursor shape alter the state
// held in machine.vga(). The fixture gives each test its own machine, and the tests put known
// values into it, make one of these calls and compare arrays and registers afterwards. Scramble
// supplies a state unlike mode 3, so that a value left untouched shows up.
constexpr int kGlyph = 16;

class FontTest : public ::testing::Test {
 protected:

  // Leaves the adapter far from mode 3's state: text, font, palette, cursor.
  void Scramble() {
    pc::Vga& vga = machine.vga();
    // The product is cut to eight bits, so cell bytes run 0, 7, 14 and so on, and byte 37 holds
    // 259 - 256 = 3.
    for (std::size_t i = 0; i < vga.text.size(); ++i) vga.text[i] = static_cast<std::uint8_t>(i * 7);
    vga.font.fill(0x5A);
    vga.dac[0] = {63, 63, 63};
    vga.dac[7] = {1, 2, 3};
    vga.palette[6] = 0x06;
    vga.modeControl = 0x00;
    pc::bios::SetCursorShape(0x20, 0x20);
    pc::bios::SetCursorPosition(40, 12);
  }

  pc::Machine machine;
  // Built from machine, so it has to be declared after it: members are initialised in declaration
  // order.
  pc::CurrentMachine current{machine};
};

TEST_F(FontTest, LoadFontReplacesGlyphs0To254AndKeepsTheAdaptersGlyph255) {
  pc::Vga& vga = machine.vga();
  vga.font.fill(0xA5);  // what the adapter had
  LoadFont();
  // Compares 255 * 16 = 4080 bytes; glyph 255 starts right behind them.
  EXPECT_EQ(0, std::memcmp(vga.font.data(), art::BuiltInFont(), 255 * kGlyph));
  for (int row = 0; row < kGlyph; ++row) {
    EXPECT_EQ(vga.font[255 * kGlyph + row], 0xA5) << "glyph 255 row " << row;
  }
}

TEST_F(FontTest, LoadFontLeavesTheCellsAndTheCursor) {
  Scramble();
  // A copy, since a reference would follow the change and compare equal to itself.
  const auto text = machine.vga().text;
  const auto crtc = machine.vga().crtc;
  LoadFont();
  EXPECT_EQ(machine.vga().text, text);
  EXPECT_EQ(machine.vga().crtc, crtc);
}

TEST_F(FontTest, SetTextModeBringsBackMode3) {
  LoadFont();
  Scramble();
  SetTextMode();
  const pc::Vga& vga = machine.vga();
  for (int i = 0; i < 80 * 25; ++i) {
    // A cell is two bytes, character then attribute; the last one, 1999, lies at 3998 and 3999.
    ASSERT_EQ(vga.text[2 * i], ' ') << "cell " << i;
    ASSERT_EQ(vga.text[2 * i + 1], 0x07) << "cell " << i;
  }
  EXPECT_EQ(0, std::memcmp(vga.font.data(), pc::StandardFont(), pc::kStandardFontBytes));
  EXPECT_EQ(vga.dac[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(vga.dac[7], (std::array<std::uint8_t, 3>{0x2A, 0x2A, 0x2A}));
  EXPECT_EQ(vga.palette[6], 0x14);
  EXPECT_EQ(vga.modeControl, 0x0C);
  EXPECT_FALSE(vga.CursorHidden());
  EXPECT_EQ(vga.CursorOffset(), 0);
  EXPECT_EQ(vga.crtc[pc::kCrtcCursorStart], 0x0D);
  EXPECT_EQ(vga.crtc[pc::kCrtcCursorEnd], 0x0E);
}

TEST_F(FontTest, CursorShape32HidesTheCursorAndChangesNothingElse) {
  LoadFont();
  pc::bios::SetCursorPosition(5, 3);
  const pc::Vga before = machine.vga();
  SetCursorShape(32, 32);
  const pc::Vga& after = machine.vga();
  EXPECT_TRUE(after.CursorHidden());
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.font, before.font);
  EXPECT_EQ(after.dac, before.dac);
  EXPECT_EQ(after.palette, before.palette);
  EXPECT_EQ(after.CursorOffset(), before.CursorOffset());
}

}  // namespace
}  // namespace vornakle
