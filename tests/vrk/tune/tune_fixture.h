// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Small tune sources for the tests: a header, one instrument and rows written cell by cell.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tune::testing {

// A row line with the given cells filled (channel 0-based, text) and the rest empty.
inline std::string Row(int row, const std::vector<std::pair<int, std::string>>& cells) {
  std::string line = (row < 10 ? "0" : "") + std::to_string(row);
  for (int c = 0; c < 9; ++c) {
    std::string text = "...";
    for (const auto& [ch, cell] : cells)
      if (ch == c) text = cell;
    line += " | " + text;
  }
  return line + "\n";
}
inline std::string Row(int row, int ch, const std::string& cell) { return Row(row, {{ch, cell}}); }

inline std::string Header(const std::string& extra = "") {
  return "title \"Fixture\"\n" + extra +
         "instrument 1 \"Lead\" feedback=3 connection=fm\n"
         "  modulator mult=2 tl=30 ar=15 dr=2 sl=4 rr=5\n"
         "  carrier mult=1 tl=0 ar=14 dr=3 sl=5 rr=6 egt=1\n";
}

}  // namespace tune::testing
