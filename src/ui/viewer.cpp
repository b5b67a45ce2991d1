// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Each move redraws the whole text area (a clear, two markers, 18 direct line writes); a key
// that changes nothing draws nothing.
#include "ui/viewer.h"

#include "assets/tables.h"
#include "issue/article.h"
#include "shell/console.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace vornakle {

namespace {

constexpr int kTextBottom = 19;       // screen rows 1-19: markers row, 18 lines
constexpr int kMarkerColumn = 40;
constexpr int kUpMarkerRow = 1;
constexpr int kDownMarkerRow = 20;    // inside the panel's blank cell
constexpr int kPanelRow = 19;
constexpr std::uint8_t kMarkerColour = 14;

// The lines fade towards both edges of the window.
std::uint8_t RowColour(int offset) {
  // The 18 offsets split evenly about the middle: 0 and 17 take colour 8, then 1, 2, 15 and 16
  // take 7, and 3 to 14 take 15.
  if (offset == 0 || offset == kViewLines - 1) return 8;
  if (offset <= 2 || offset >= kViewLines - 3) return 7;
  return 15;
}

bool SamePosition(const ViewerState& a, const ViewerState& b) {
  return a.firstLine == b.firstLine && a.lastLine == b.lastLine;
}

// Derives lastLine from firstLine, so the 18-line span survives every move; the caller keeps
// firstLine within 1 to lineCount - 17.
ViewerState At(const ViewerState& view, int firstLine) {
  return {static_cast<std::int16_t>(firstLine),
          static_cast<std::int16_t>(firstLine + kViewLines - 1), view.lineCount};
}

}  // namespace

ViewerState MoveView(const ViewerState& view, std::uint8_t scan) {
  const int n = view.lineCount;
  const int firstPage = 1;
  // With 100 lines this is 83; with exactly 18 it is 1, and a shorter article would put it below
  // 1.
  const int lastPage = n - kViewLines + 1;
  switch (scan) {
    case kScanUp:
      return view.firstLine != 1 ? At(view, view.firstLine - 1) : view;
    case kScanDown:
      return view.lastLine < n ? At(view, view.firstLine + 1) : view;
    case kScanPgUp:
      if (view.firstLine == 1) return view;
      return view.firstLine > kPageMove ? At(view, view.firstLine - kPageMove) : At(view, firstPage);
    case kScanPgDn:
      // Not the mirror of PgUp: with exactly 18 lines below, PgDn goes to the last page, a
      // move of 18.
      if (view.lastLine == n) return view;
      // With 100 lines, lastLine 81 moves to 98, while lastLine 82 goes straight to 100.
      return view.lastLine < n - kViewLines ? At(view, view.firstLine + kPageMove)
                                            : At(view, lastPage);
    case kScanHome:
    case kScanLeft:
      return At(view, firstPage);
    case kScanEnd:
    case kScanRight:
      return At(view, lastPage);
    default:
      return view;
  }
}

void DrawPage(const ViewerState& view) {
  SetWindow(1, 1, 80, kTextBottom);
  ClearWindow();
  SetForeground(kMarkerColour);
  // Row 20 lies below the window just cleared, so an old arrow there goes away only because a
  // blank is written over it.
  PokeText(view.lastLine != view.lineCount ? kDownArrow : kBlank, kMarkerColumn, kDownMarkerRow);
  PokeText(view.firstLine != 1 ? kUpArrow : kBlank, kMarkerColumn, kUpMarkerRow);
  for (int i = view.firstLine; i <= view.lastLine; ++i) {
    const int offset = i - view.firstLine;
    SetForeground(RowColour(offset));
    // Line numbers count from 1; the offset plus 2 leaves row 1 to the up marker and puts the
    // eighteenth line on row 19.
    PokeText(lineBuffer[static_cast<std::size_t>(i)], 1, offset + 2);
  }
}

void RunViewer(std::int16_t firstLine, std::int16_t lastLine, std::int16_t lineCount) {
  ViewerState view{firstLine, lastLine, lineCount};
  DrawPage(view);
  for (;;) {
    while (!KeyWaiting()) {
    }
    const std::uint8_t code = NextKey();
    if (code == kKeyEscape) break;
    if (code != 0) continue;
    const ViewerState next = MoveView(view, NextKey());
    if (SamePosition(next, view)) continue;
    view = next;
    DrawPage(view);
  }
}

void OpenArticle(int k) {
  if (k < 1 || k > kArticleCount) return;
  LoadArticle(k);
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  // The panel needs the whole-screen window for its wrap at column 80, and must come before
  // DrawPage, which blanks its first row, 19, for the last text line.
  MoveCursor(1, kPanelRow);
  DrawPanelImage();
  MoveCursor(1, 1);
  RunViewer(1, kViewLines, Article(k).lineCount);
}

}  // namespace vornakle
