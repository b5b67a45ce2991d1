// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The menu polls the keyboard pass after pass, redrawing the highlight and the markers each
// time; Enter hands over to the viewer, which returns on Escape, so the two screens share one
// loop and nothing piles up on the stack.
#include "reader/menu.h"

#include "assets/tables.h"
#include "reader/tune_slot.h"
#include "shell/console.h"
#include "shell/exit.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/viewer.h"
#include "video/flash.h"
#include "video/font.h"

namespace vornakle {

MenuState savedMenu = kStartMenu;

namespace {

// The list window: six title rows of 31 columns, and a seventh row that only ever takes the
// cursor after the sixth line end, so writing the list never scrolls.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr std::uint8_t kCursorOff = 32;  // bit 5 of the start line switches the cursor off

constexpr int kListLeft = 23;
constexpr int kListTop = 10;
constexpr int kListRight = 53;
constexpr int kListBottom = 16;

constexpr int kMarkerColumn = 57;
constexpr int kUpMarkerRow = 10;
constexpr int kDownMarkerRow = 15;

constexpr std::uint8_t kListColour = 7;
constexpr std::uint8_t kHighlightForeground = 8;
constexpr std::uint8_t kHighlightBackground = 10;  // only its low three bits reach the attribute
constexpr std::uint8_t kMarkerColour = 10;

// How a run of menu passes ended.
enum class MenuExit {
  kOpenArticle,  // Enter: the viewer takes over
  kEnterAgain,   // F1 or F2: the menu entry runs again with the same state
};

void DrawMarkers(const MenuState& state) {
  SetForeground(kMarkerColour);
  PokeText(state.bottom != kArticleCount ? kDownArrow : kBlank, kMarkerColumn, kDownMarkerRow);
  PokeText(state.top != 1 ? kUpArrow : kBlank, kMarkerColumn, kUpMarkerRow);
  SetForeground(kListColour);
}

void MoveUp(MenuState& state) {
  DrawTitleItem(state.cursor, state.cursor - state.top + 1, 0, kListColour);
  if (state.cursor != state.top) {
    --state.cursor;
  } else if (state.cursor != 1) {
    --state.top;
    --state.bottom;
    DrawTitleList(state.top, state.bottom);
    --state.cursor;
  }
}

void MoveDown(MenuState& state) {
  DrawTitleItem(state.cursor, state.cursor - state.top + 1, 0, kListColour);
  if (state.cursor != state.bottom) {
    ++state.cursor;
  } else if (state.cursor != kArticleCount) {
    ++state.top;
    ++state.bottom;
    DrawTitleList(state.top, state.bottom);
    ++state.cursor;
  }
}

void NextTune() {
  if (musicOn != 1) return;
  currentTune = currentTune == kTuneCount ? 1 : currentTune + 1;
  SwitchTune(currentTune);
}

// The menu entry, then passes until a key leaves the menu.
MenuExit RunMenuScreen(MenuState& state) {
  SetForeground(kListColour);
  DrawTitleList(state.top, state.bottom);
  for (;;) {
    DrawTitleItem(state.cursor, state.cursor - state.top + 1, kHighlightBackground,
                  kHighlightForeground);
    DrawMarkers(state);
    savedMenu = state;
    if (!KeyWaiting()) continue;
    const std::uint8_t code = NextKey();
    if (code == kKeyEscape) QuitProgram();
    if (code == kKeyEnter) return MenuExit::kOpenArticle;
    if (code != 0) continue;
    switch (NextKey()) {
      case kScanUp:
        MoveUp(state);
        break;
      case kScanDown:
        MoveDown(state);
        break;
      case kScanF1:
        SetTextMode();
        DrawMainScreen(true);
        return MenuExit::kEnterAgain;
      case kScanF2:
        DrawMainScreen(true);
        LoadFont();
        return MenuExit::kEnterAgain;
      case kScanF3:
        NextTune();
        break;
      default:
        break;
    }
  }
}

}  // namespace

void DrawTitleList(int top, int bottom) {
  SetWindow(kListLeft, kListTop, kListRight, kListBottom);
  for (int k = top; k <= bottom; ++k) {
    PutText(Article(k).title);
    EndLine();
  }
}

void DrawTitleItem(int k, int row, std::uint8_t background, std::uint8_t foreground) {
  SetWindow(kListLeft, kListTop, kListRight, kListBottom);
  MoveCursor(1, row);
  SetBackground(background);
  SetForeground(foreground);
  PutText(Article(k).title);
  SetForeground(kListColour);
  SetBackground(0);
}

void DrawMainScreen(bool withFlash) {
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
  if (withFlash) {
    SetCursorShape(kCursorOff, kCursorOff);
    BackgroundFlash();
  }
  DrawMainImage();
  if (musicOn == 1) ShowTuneTitle(currentTune);
}

void RunMenu(MenuState state) {
  for (;;) {
    if (RunMenuScreen(state) == MenuExit::kOpenArticle) {
      // The viewer returns on Escape, to the main screen drawn again without the flash.
      OpenArticle(state.cursor);
      DrawMainScreen(false);
      state = savedMenu;
    }
  }
}

}  // namespace vornakle
