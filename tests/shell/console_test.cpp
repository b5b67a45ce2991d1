// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The console: window, cursor, attribute rules, wrap and scroll, keys.
#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "reader/program.h"
#include "shell/console.h"

namespace vornakle {
namespace {

// Drives the shell console on an emulated machine with a headless host and checks what ends up in
// text memory, in the console state and in the key queue. SetUp attaches the host before
// ResetProgram and InitConsole run, so each test starts from the same screen and attribute. The
// tests then set a window or attribute through the console calls and read cells back straight from
// text memory in screen coordinates, while cursor positions are relative to the window.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.SetHost(&host);
    vornakle::ResetProgram();
    InitConsole();
    SetStandardOutputEcho(false);
  }
  void TearDown() override {
    // The machine outlives the host, which is declared after it and so destroyed first; detaching
    // here leaves no pointer to a dead host.
    machine.SetHost(nullptr);
  }
  std::uint8_t Char(int x, int y) { return pc::TextMemory()[2 * ((y - 1) * 80 + x - 1)]; }
  std::uint8_t Attr(int x, int y) { return pc::TextMemory()[2 * ((y - 1) * 80 + x - 1) + 1]; }
  pc::Machine machine;
  pc::CurrentMachine current{machine};
  host::HeadlessHost host{machine, {}, host::HeadlessHost::WhenScriptEnds::kStop, false};
};

TEST_F(ConsoleTest, AttributeRules) {
  struct Case {
    std::uint8_t start;
    bool foreground;
    std::uint8_t colour;
    std::uint8_t expected;
  };
  // Traced: 0x70 with foreground 0x1F keeps background 7, takes F and sets bit 7, giving 0xFF.
  // 0xF7 with foreground 2 clears blink, giving 0x72, while a background change keeps it: 0x8F
  // with 1 gives 0x9F.
  const Case cases[] = {
      {0x07, true, 8, 0x08},     {0x07, false, 10, 0x27},  // background keeps the low 3 bits
      {0x70, true, 0x1F, 0xFF},  {0xF7, true, 2, 0x72},    // a high nibble sets blink
      {0x8F, false, 1, 0x9F},    {0x28, true, 7, 0x27},
  };
  for (const Case& c : cases) {
    console.textAttr = c.start;
    if (c.foreground) {
      SetForeground(c.colour);
    } else {
      SetBackground(c.colour);
    }
    EXPECT_EQ(console.textAttr, c.expected) << int(c.start) << " " << int(c.colour);
  }
}

TEST_F(ConsoleTest, WritingInTheLastColumnWrapsAndTheBottomRowScrolls) {
  SetWindow(11, 3, 15, 4);  // 5 columns, 2 rows
  console.textAttr = 0x1E;
  PutText("abcde");
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 2);
  // The fifth letter fills the bottom row, so the wrap scrolls at once: "abcde" is lost and row 4
  // becomes blanks in the current attribute.
  PutText("fghij");  // the window scrolls up one row
  EXPECT_EQ(Char(11, 3), 'f');
  EXPECT_EQ(Char(15, 3), 'j');
  EXPECT_EQ(Char(11, 4), ' ');
  EXPECT_EQ(Attr(11, 4), 0x1E);
  EXPECT_EQ(Char(10, 3), ' ');  // nothing outside the window moved
  EndLine();
  EXPECT_EQ(console.cursorY, 2);
}

TEST_F(ConsoleTest, MoveCursorOutsideTheWindowIsIgnored) {
  SetWindow(23, 10, 53, 16);
  // The window is 31 columns by 7 rows, so column 32 and row 8 are each just one past its edge.
  MoveCursor(3, 4);
  MoveCursor(32, 1);
  MoveCursor(1, 8);
  EXPECT_EQ(console.cursorX, 3);
  EXPECT_EQ(console.cursorY, 4);
}

TEST_F(ConsoleTest, ExtendedKeysGiveZeroThenTheScanCode) {
  machine.PushKey(0, 72);
  machine.PushKey(13, 0x1C);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 0);
  EXPECT_TRUE(KeyWaiting());  // the scan code still waits
  EXPECT_EQ(NextKey(), 72);
  EXPECT_EQ(NextKey(), 13);
  EXPECT_EQ(console.pendingScan, -1);
  EXPECT_FALSE(pc::bios::KeyAvailable());
}

TEST_F(ConsoleTest, ClearWindowUsesTheAttributeAndHomesTheCursor) {
  SetWindow(1, 1, 80, 19);
  console.textAttr = 0x07;
  SetBackground(2);
  ClearWindow();
  EXPECT_EQ(Attr(80, 19), 0x27);
  EXPECT_EQ(Attr(1, 20), 0x07);  // below the window: untouched from the mode set
  EXPECT_EQ(console.cursorX, 1);
  EXPECT_EQ(console.cursorY, 1);
}

}  // namespace
}  // namespace vornakle
