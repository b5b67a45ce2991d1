// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Screen composition on a bare machine: direct cell writes, the pictures through the console,
// the tune title and the main screen's sequence.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "art/art.h"
#include "assets/tables.h"
#include "pc/machine.h"
#include "reader/menu.h"
#include "reader/program.h"
#include "reader/tune_slot.h"
#include "shell/console.h"
#include "ui/screen.h"

namespace vornakle {
namespace {

// Checks screen composition by comparing the adapter's text memory with the pictures, titles and
// attributes it should hold. SetUp resets the program and the console, and each test then draws
// through PokeText, the image calls, ShowTuneTitle or DrawMainScreen on a machine without a host.
// PokeText is held to touch nothing but its own cells, while the pictures go through the console
// and so move its cursor and depend on its attribute. Cells are addressed 1-based, column first.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vornakle::ResetProgram();
    InitConsole();
    SetStandardOutputEcho(false);
  }

  std::array<std::uint8_t, pc::kTextBytes> Text() const { return machine.vga().text; }
  std::uint8_t Char(int x, int y) const { return machine.vga().text[Offset(x, y)]; }
  std::uint8_t Attr(int x, int y) const { return machine.vga().text[Offset(x, y) + 1]; }
  // Two bytes per cell, character then attribute: cell (40, 20) is at 2 * (19 * 80 + 39) = 3118.
  static std::size_t Offset(int x, int y) { return static_cast<std::size_t>(2 * ((y - 1) * 80 + x - 1)); }

  pc::Machine machine;
  pc::CurrentMachine current{machine};
};

// Every byte but the two of each written cell stays as it was.
void ExpectOnlyCellsChanged(const std::array<std::uint8_t, pc::kTextBytes>& before,
                            const std::array<std::uint8_t, pc::kTextBytes>& after, int x, int y,
                            int count) {
  // The half-open byte range [first, last) covers the count cells; with count 0 it is empty and
  // the whole screen must match.
  const auto first = static_cast<std::size_t>(2 * ((y - 1) * 80 + x - 1));
  const auto last = first + static_cast<std::size_t>(2 * count);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i >= first && i < last) continue;
    ASSERT_EQ(before[i], after[i]) << "byte " << i;
  }
}

TEST_F(ScreenTest, PokeTextWritesExactlyItsCellsAndLeavesTheConsoleAlone) {
  SetWindow(10, 5, 30, 8);
  MoveCursor(3, 2);
  SetForeground(14);
  // A copy, not a reference, since console is the live state that PokeText might change.
  const ConsoleState consoleBefore = console;
  const int cursorBefore = machine.vga().CursorOffset();
  const auto before = Text();

  PokeText("\x19", 40, 20);

  ExpectOnlyCellsChanged(before, Text(), 40, 20, 1);
  EXPECT_EQ(Char(40, 20), 0x19);
  EXPECT_EQ(Attr(40, 20), 0x0E);
  EXPECT_EQ(console.windowLeft, consoleBefore.windowLeft);
  EXPECT_EQ(console.windowBottom, consoleBefore.windowBottom);
  EXPECT_EQ(console.cursorX, consoleBefore.cursorX);
  EXPECT_EQ(console.cursorY, consoleBefore.cursorY);
  EXPECT_EQ(machine.vga().CursorOffset(), cursorBefore);
}

TEST_F(ScreenTest, PokeTextIgnoresTheWindowAndNeverWraps) {
  SetWindow(1, 1, 10, 2);
  SetForeground(15);
  const auto before = Text();
  // Only columns 75 to 80 are left on the row, so '0' to '5' land and the other four characters
  // are dropped. On the last row a wrap would run past the visible screen.
  PokeText("0123456789", 75, 25);  // the last screen row, far outside the window
  ExpectOnlyCellsChanged(before, Text(), 75, 25, 6);
  EXPECT_EQ(Char(75, 25), '0');
  EXPECT_EQ(Char(80, 25), '5');
  EXPECT_EQ(Attr(80, 25), 0x0F);
}

TEST_F(ScreenTest, PokeTextOfNothingWritesNothing) {
  const auto before = Text();
  PokeText("", 1, 1);
  PokeText(BoundedString<80>{}, 80, 25);
  EXPECT_EQ(before, Text());
}

TEST_F(ScreenTest, PokeTextWritesAnyByteAsACharacter) {
  SetForeground(7);
  // The explicit length is needed because the text starts with a zero byte, which would otherwise
  // end it at once. Bell and carriage return must appear as cells, not act as controls.
  PokeText(std::string_view("\x00\x07\x0D\xFF", 4), 1, 3);
  EXPECT_EQ(Char(1, 3), 0x00);
  EXPECT_EQ(Char(2, 3), 0x07);
  EXPECT_EQ(Char(3, 3), 0x0D);
  EXPECT_EQ(Char(4, 3), 0xFF);
}

TEST_F(ScreenTest, MainImageTakesTheCurrentBackgroundAndEndsOnRow24WithoutScrolling) {
  SetWindow(1, 1, 80, 25);
  SetBackground(1);
  // On background 1 this gives attribute 0x9C, the value the clear leaves in row 24 for the last
  // check.
  SetForeground(0x8C);  // blink and a foreground the picture replaces
  ClearWindow();
  DrawMainImage();
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 24);
  const std::uint8_t* picture = art::MainImage();
  // The picture fills 23 full rows; its last cell wraps the cursor to row 24, which is still
  // inside the window, so nothing scrolls.
  for (int i = 0; i < 23 * 80; ++i) {
    ASSERT_EQ(machine.vga().text[2 * i], picture[2 * i]) << "cell " << i;
    // The picture supplies only the foreground nibble. The background 1 set above stays, and the
    // blink from 0x8C must be gone.
    ASSERT_EQ(machine.vga().text[2 * i + 1], 0x10 | (picture[2 * i + 1] & 0x0F)) << "cell " << i;
  }
  // The index is the attribute byte of the picture's last cell, whose foreground the console is
  // left with.
  EXPECT_EQ(console.textAttr & 0x0F, picture[2 * 23 * 80 - 1] & 0x0F);
  EXPECT_EQ(Attr(1, 24), 0x9C) << "row 24 is still the clear's";
}

TEST_F(ScreenTest, PanelImageCoversRows19To24) {
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  // Six rows from row 19 end at row 24, so the final wrap puts the cursor on row 25 without a
  // scroll that would shift the picture.
  MoveCursor(1, 19);
  DrawPanelImage();
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 25);
  const std::uint8_t* panel = art::PanelImage();
  for (int i = 0; i < 6 * 80; ++i) {
    ASSERT_EQ(machine.vga().text[2 * (18 * 80 + i)], panel[2 * i]) << "cell " << i;
    // Here the background is 0, so the expected attribute is the picture's foreground alone.
    ASSERT_EQ(machine.vga().text[2 * (18 * 80 + i) + 1], panel[2 * i + 1] & 0x0F) << "cell " << i;
  }
}

TEST_F(ScreenTest, TuneTitleCoversTheWholeField) {
  SetForeground(7);
  // The titles are drawn over one another without a clear, so any remains of the one before would
  // show in the field.
  for (int n : {1, 7, 3}) {
    ShowTuneTitle(n);
    EXPECT_EQ(Char(15, 2), ' ');
    EXPECT_EQ(Char(62, 2), ' ');
    std::string shown;
    // Columns 16 to 61 are the 46 characters of a title, with a blank on either side at 15 and 62.
    for (int x = 16; x <= 61; ++x) shown += static_cast<char>(Char(x, 2));
    EXPECT_EQ(shown, Tune(n).title);
  }
}

TEST_F(ScreenTest, MainScreenWithFlashHidesTheCursorFirst) {
  DrawMainScreen(true);
  EXPECT_TRUE(machine.vga().CursorHidden());
  EXPECT_EQ(machine.vga().dacWrites, 401u);
  EXPECT_EQ(console.cursorY, 24);
}

TEST_F(ScreenTest, MainScreenWithoutFlashLeavesCursorAndPaletteAlone) {
  DrawMainScreen(false);
  EXPECT_FALSE(machine.vga().CursorHidden());
  // No palette write at all may happen here, against 401 with the flash.
  EXPECT_EQ(machine.vga().dacWrites, 0u);
  std::string field;
  for (int x = 16; x <= 61; ++x) field += static_cast<char>(Char(x, 2));
  EXPECT_EQ(field, std::string(46, ' ')) << "no title without music";
}

TEST_F(ScreenTest, MainScreenShowsTheCurrentTuneWithMusic) {
  // The title depends on both globals: musicOn decides whether one is shown, currentTune which.
  musicOn = 1;
  currentTune = 4;
  DrawMainScreen(false);
  std::string field;
  for (int x = 16; x <= 61; ++x) field += static_cast<char>(Char(x, 2));
  EXPECT_EQ(field, Tune(4).title);
  musicOn = 0;
}

}  // namespace
}  // namespace vornakle
