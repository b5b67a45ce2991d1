// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The article viewer: 18 lines above the bottom panel, the edge lines dimmed, scroll markers.
#pragma once
#include <cstdint>

namespace vornakle {

inline constexpr int kViewLines = 18;
inline constexpr int kPageMove = 17;  // one line of the old page stays in view

// lastLine = firstLine + 17, firstLine >= 1, lastLine <= lineCount.
struct ViewerState {
  std::int16_t firstLine;
  std::int16_t lastLine;
  std::int16_t lineCount;
};

// Loads article k (1..10; any other k does nothing), draws the panel and runs the viewer from
// its first page. Returns on Escape; the caller draws the main screen again.
void OpenArticle(int k);

// Blanks screen rows 1-19, writes both markers and the 18 lines in their row colours.
void DrawPage(const ViewerState& view);

// The new position for a scan code; unknown codes leave it as it is.
ViewerState MoveView(const ViewerState& view, std::uint8_t scan);

// Shows the lines until Escape.
void RunViewer(std::int16_t firstLine, std::int16_t lastLine, std::int16_t lineCount);

}  // namespace vornakle
