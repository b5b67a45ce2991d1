// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The include check: every #include of the tree against the layer rules that
// docs/ARCHITECTURE.md writes down, so an arrow that runs up is named by file and line.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace include_check {

// A folder (or a single header) of the tree and what its files may include besides its own.
struct Layer {
  std::string folder;                // "src/music", relative to the tree's top, '/'-separated
  std::vector<std::string> allowed;  // folders or headers, each with everything below it
};

struct Rules {
  std::vector<Layer> layers;
  std::vector<std::string> roots;            // where an include is looked for, in order
  std::vector<std::string> scanned;          // the folders whose files are read
  std::vector<std::string> platformHeaders;  // system headers of a platform ("SDL*" a prefix)
  std::vector<std::string> platformFolders;  // the only folders that may include them
};

// Reads the rules from the block fenced as ```rules in a Markdown text. Throws
// std::runtime_error naming the line when a line means nothing or no block is there.
Rules ParseRules(std::string_view markdown);

struct Violation {
  std::string file;  // relative to the tree's top
  int line;
  std::string message;
};

struct Report {
  int files = 0;
  int includes = 0;
  std::vector<Violation> violations;
};

// Reads every source file (.h, .hpp, .c, .cc, .cpp) under the scanned folders of top and checks
// each #include: a header of ours is found as the compiler would (the including file's folder
// first for quotes, then the roots) and must be in the file's own layer or one it may include;
// a header of ours that cannot be found, a file in no layer and a platform header outside the
// platform folders are violations too.
Report Check(const std::filesystem::path& top, const Rules& rules);

}  // namespace include_check
