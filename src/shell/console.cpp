// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The console writes straight into colour text memory, as a direct-video console does, and
// keeps the hardware cursor where its own cursor is.
#include "shell/console.h"

#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/pc.h"

namespace vornakle {

// Text takes one path: PutChar stores a character and its attribute at the cursor, steps the
// cursor on, and leaves wrapping and scrolling to LineFeed. The window's edges are 1-based screen
// positions, while the cursor is 1-based within the window. With echo on, the same characters
// gather as UTF-8 in echoLine until the line ends or the echo setting is changed. InitConsole
// resets this shared state, then takes over the cursor and colours already on screen.
ConsoleState console;

namespace {

constexpr int kScreenColumns = 80;
std::string echoLine;

int WindowWidth() { return console.windowRight - console.windowLeft + 1; }
int WindowHeight() { return console.windowBottom - console.windowTop + 1; }

// Two bytes per cell: column 23, row 10 lies at 2 * (9 * 80 + 22) = 1484. Nothing is checked here;
// SetWindow and MoveCursor refuse positions off the screen.
std::uint8_t* Cell(int screenX, int screenY) {
  return pc::TextMemory() + 2 * ((screenY - 1) * kScreenColumns + (screenX - 1));
}

void BlankRow(int screenY) {
  for (int x = console.windowLeft; x <= console.windowRight; ++x) {
    std::uint8_t* cell = Cell(x, screenY);
    cell[0] = ' ';
    cell[1] = console.textAttr;
  }
}

void SyncCursor() {
  // Two 1-based positions add up to a 0-based one: window left 23 with cursor 1 gives column 22.
  pc::bios::SetCursorPosition(static_cast<std::uint8_t>(console.windowLeft + console.cursorX - 2),
                              static_cast<std::uint8_t>(console.windowTop + console.cursorY - 2));
}

// Down one row; from the window's bottom row the window scrolls up instead.
void LineFeed() {
  if (console.cursorY < WindowHeight()) {
    ++console.cursorY;
    return;
  }
  const auto rowBytes = static_cast<std::size_t>(2 * WindowWidth());
  // Top row first, so each row is copied before it is overwritten. A window of one row skips the
  // loop and is only blanked.
  for (int y = console.windowTop; y < console.windowBottom; ++y) {
    std::memmove(Cell(console.windowLeft, y), Cell(console.windowLeft, y + 1), rowBytes);
  }
  BlankRow(console.windowBottom);
}

void FlushEcho() {
  if (!echoLine.empty()) {
    pc::StandardOutput(echoLine.data(), static_cast<std::uint32_t>(echoLine.size()));
    echoLine.clear();
  }
}

}  // namespace

void ResetConsole() {
  console = ConsoleState{};
  echoLine.clear();
}

void InitConsole() {
  ResetConsole();
  std::uint8_t column = 0;
  std::uint8_t row = 0;
  pc::bios::GetCursorPosition(column, row);
  console.cursorX = column + 1;
  console.cursorY = row + 1;
  // Bit 7, the blink bit, is dropped: 0x87 becomes 0x07.
  console.textAttr = static_cast<std::uint8_t>(Cell(column + 1, row + 1)[1] & 0x7F);
  SyncCursor();
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > 80 || bottom > 25 || left > right || top > bottom) return;
  console.windowLeft = left;
  console.windowTop = top;
  console.windowRight = right;
  console.windowBottom = bottom;
  console.cursorX = 1;
  console.cursorY = 1;
  SyncCursor();
}

void ClearWindow() {
  for (int y = console.windowTop; y <= console.windowBottom; ++y) BlankRow(y);
  console.cursorX = 1;
  console.cursorY = 1;
  SyncCursor();
}

void MoveCursor(int x, int y) {
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight()) return;
  console.cursorX = x;
  console.cursorY = y;
  SyncCursor();
}

void SetForeground(std::uint8_t colour) {
  std::uint8_t attr = static_cast<std::uint8_t>((console.textAttr & 0x70) | (colour & 0x0F));
  // A colour above 15 sets blink, any other clears it: 0x8E on background 2 gives 0xAE.
  if (colour & 0xF0) attr |= 0x80;
  console.textAttr = attr;
}

void SetBackground(std::uint8_t colour) {
  // Background 10 is cut to 2; over foreground 8 the attribute becomes 0x28.
  console.textAttr = static_cast<std::uint8_t>((console.textAttr & 0x8F) | ((colour & 7) << 4));
}

void PutChar(std::uint8_t character) {
  std::uint8_t* cell =
      Cell(console.windowLeft + console.cursorX - 1, console.windowTop + console.cursorY - 1);
  cell[0] = character;
  cell[1] = console.textAttr;
  if (console.echo) pc::AppendCp437AsUtf8(echoLine, character);
  // Writing in the last column moves on to the next row at once.
  if (++console.cursorX > WindowWidth()) {
    console.cursorX = 1;
    LineFeed();
  }
  SyncCursor();
}

void PutText(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void EndLine() {
  // After text that exactly fills a row PutChar has already moved down, so this leaves a blank
  // row.
  console.cursorX = 1;
  LineFeed();
  SyncCursor();
  if (console.echo) {
    echoLine += '\n';
    FlushEcho();
  }
}

bool KeyWaiting() {
  if (console.pendingScan >= 0 || pc::bios::KeyAvailable()) return true;
  pc::Idle();  // nothing waits: let the host breathe for a moment
  return pc::bios::KeyAvailable();
}

std::uint8_t NextKey() {
  if (console.pendingScan >= 0) {
    auto scan = static_cast<std::uint8_t>(console.pendingScan);
    console.pendingScan = -1;
    return scan;
  }
  std::uint16_t key = pc::bios::ReadKey();
  auto character = static_cast<std::uint8_t>(key & 0xFF);
  // An extended key takes two calls: 0x4800 gives 0, then 0x48. A caller that gets 0 must call
  // again, or the scan code passes for a character.
  if (character == 0) console.pendingScan = key >> 8;
  return character;
}

void PauseMs(std::uint16_t ms) { pc::PauseMs(ms); }

void SetStandardOutputEcho(bool on) {
  // Flushed first, so a part line gathered under the old setting still goes out, without a line
  // end.
  FlushEcho();
  console.echo = on;
}

}  // namespace vornakle
