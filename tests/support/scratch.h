// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Scratch folders: a fresh folder of a test's own under the system's temporary folder, removed
// with everything in it when the test is done, so tests running side by side never meet.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class ScratchDir {
 public:
  ScratchDir();  // throws std::runtime_error when no folder can be made
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the folder, as a string for command lines and C calls.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

  void Write(const std::string& name, std::string_view bytes) const;
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;
  std::string ReadText(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// A scratch folder that is the current directory for its life (the reader finds its issue
// file in the current directory and writes its text edition there).
class WorkDir : public ScratchDir {
 public:
  WorkDir();
  ~WorkDir();

 private:
  std::filesystem::path previous_;
};

}  // namespace testsupport
