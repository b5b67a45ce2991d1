// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Test support for the issue data: a temporary current directory, issue files made from plain
// articles, and in-process runs of the program on the headless host.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "pc/machine.h"
#include "support/scratch.h"

namespace testsupport {

// A scratch folder that is the current directory for the life of the object, where the
// program's issue file is one it has not read before.
class TempDir : public WorkDir {
 public:
  TempDir();
};

// Ten articles of the table's line counts, line j of article k holding "k.j" plus filler.
std::vector<std::vector<std::string>> SampleArticles();

// An issue file with the given plain article lines (code page bytes), four leading lines and
// seven modules of the right sizes filled with zeros.
std::vector<std::uint8_t> MakeIssueFile(const std::vector<std::vector<std::string>>& articles);

struct RunResult {
  int exitCode = -1;
  std::string standardOutput;
  std::vector<std::uint8_t> text;  // the 4000 bytes of text memory at the end
};

// Runs the program with args (argv[0] is added) on a fresh machine and headless host.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& keys = "",
                     bool oplPresent = true);

}  // namespace testsupport
