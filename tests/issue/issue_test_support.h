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

namespace testsupport {

// Makes a fresh directory the current one for the life of the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  void Write(const std::string& name, const std::string& text) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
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
