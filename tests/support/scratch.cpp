// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
#include "support/scratch.h"

#include <stdlib.h>

#include <stdexcept>

#include "support/files.h"

namespace testsupport {

namespace fs = std::filesystem;

// Gives a test a folder of its own and, for WorkDir, makes it the current directory. The
// constructors and destructors nest: the folder exists before WorkDir enters it, and WorkDir
// leaves before the base class removes it.
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "vornakle-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real folder name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder in " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, std::string_view bytes) const {
  WriteFile(path_ / name, bytes);
}

void ScratchDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  WriteFile(path_ / name, bytes);
}

std::vector<std::uint8_t> ScratchDir::Read(const std::string& name) const { return ReadBytes(path_ / name); }

std::string ScratchDir::ReadText(const std::string& name) const { return ReadFile(path_ / name); }

WorkDir::WorkDir() : previous_(fs::current_path()) { fs::current_path(path()); }

WorkDir::~WorkDir() {
  // Taking the error code keeps a vanished directory from throwing out of a destructor.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace testsupport
