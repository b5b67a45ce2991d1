// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The reader: the main screen and its menu, ten article titles, six at a time, one
// highlighted, with scroll markers; the viewer opened from it.
#pragma once
#include <cstdint>

namespace vornakle {

// bottom = top + 5, 1 <= top, bottom <= 10, top <= cursor <= bottom.
struct MenuState {
  std::uint8_t cursor;  // the highlighted article
  std::uint8_t top;     // the first article shown
  std::uint8_t bottom;  // the last article shown
};

// The menu as the program opens it: article 1 highlighted, articles 1 to 6 shown.
inline constexpr MenuState kStartMenu{1, 1, 6};

// Written by every pass of the menu; the menu starts from it again after the viewer.
extern MenuState savedMenu;

// The titles of articles top..bottom, one per row of the list window.
void DrawTitleList(int top, int bottom);
// Title k on row `row` of the list window in the given colours; afterwards the text attribute
// is light grey on black.
void DrawTitleItem(int k, int row, std::uint8_t background, std::uint8_t foreground);

// Whole-screen clear, then (withFlash) the hidden cursor and the background flash, the main
// picture, and the tune title while music plays.
void DrawMainScreen(bool withFlash);

// The reader: one loop over the menu and the viewer. Ends only through QuitProgram or
// FatalExit.
[[noreturn]] void RunMenu(MenuState state);

}  // namespace vornakle
