// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The text console every screen text goes through: a window on the 80 x 25 screen, a cursor in
// it, a text attribute, a writer that wraps and scrolls, the keyboard and a pause.
#pragma once
#include <cstdint>
#include <string_view>

#include "shell/bounded_string.h"

namespace vornakle {

struct ConsoleState {
  // Window in screen cells, 1-based and inclusive.
  int windowLeft = 1;
  int windowTop = 1;
  int windowRight = 80;
  int windowBottom = 25;
  // Cursor relative to the window's top-left cell, 1-based.
  int cursorX = 1;
  int cursorY = 1;
  std::uint8_t textAttr = 0x07;
  bool breakCheck = true;
  // Whether written text also goes to standard output (outside the reader screen).
  bool echo = true;
  // The scan code of an extended key whose 0 has been returned, or -1.
  int pendingScan = -1;
};

extern ConsoleState console;

// Takes over the screen: whole-screen window, the cursor where the screen has it, the attribute
// found under the cursor with blink cleared.
void InitConsole();
// The console as at power-on: whole screen, cursor at the top-left, attribute 07h, echo on, no
// text waiting for standard output (what a line left unfinished had is dropped).
void ResetConsole();

void SetWindow(int left, int top, int right, int bottom);
void ClearWindow();
void MoveCursor(int x, int y);
void SetForeground(std::uint8_t colour);
void SetBackground(std::uint8_t colour);
void PutChar(std::uint8_t character);
void PutText(std::string_view text);
template <std::size_t N>
void PutText(const BoundedString<N>& text) {
  PutText(text.View());
}
void EndLine();
bool KeyWaiting();
std::uint8_t NextKey();
void PauseMs(std::uint16_t ms);

// Switches the copy of written text to standard output on or off.
void SetStandardOutputEcho(bool on);

}  // namespace vornakle
