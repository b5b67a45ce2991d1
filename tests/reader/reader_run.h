// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Runs the whole reader on a headless machine in a scratch directory with a key script, the
// way a user would, and hands back the screen and what the program left behind.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "reader/menu.h"

namespace vornakle::testing {

// Plain text of line j of article k in the test issue: says which line it is.
std::string TestArticleLine(int k, int j);

// A complete issue file (91763 bytes) whose articles hold TestArticleLine and whose tunes are
// silent one-pattern modules.
const std::vector<std::uint8_t>& TestIssueFile();

struct ReaderOptions {
  std::vector<std::string> args;  // the reader's arguments after argv[0]
  std::string keys;               // key names, as vrk screen takes them
  bool withIssueFile = true;
  // Called with the machine before the program starts (set up the screen it finds, observers).
  std::function<void(pc::Machine&)> beforeStart;
  // Called before key number i (from 0) is fed, once the program has used all earlier keys.
  // After the last key, i is the number of keys.
  std::function<void(std::size_t, pc::Machine&)> beforeKey;
};

struct ReaderResult {
  bool scriptEnded = false;  // the program waited for a key after the script
  int exitCode = -1;         // when it ended by itself
  pc::Vga vga;               // the adapter as the program left it
  MenuState savedMenu{};
  std::string standardOutput;
  std::uint64_t timerInterrupts = 0;

  // Character and attribute of screen cell (column, row), 1-based.
  std::uint8_t Char(int column, int row) const;
  std::uint8_t Attr(int column, int row) const;
  // Characters of row `row` from column `column`, `count` of them.
  std::string Text(int column, int row, int count) const;
};

ReaderResult RunReader(const ReaderOptions& options);

}  // namespace vornakle::testing
