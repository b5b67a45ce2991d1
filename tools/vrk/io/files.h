// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// How vrk reads and writes files: inputs bounded by what their format allows, outputs written
// whole or not at all, and standard output checked like any other file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/placed_file.h"

namespace vrk_io {

// A file that cannot be read or written; what() names the file and the reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes each kind of input may hold.
inline constexpr std::size_t kMaxModuleBytes = 65535;          // a 16-bit size in the tables
inline constexpr std::size_t kMaxTuneSourceBytes = 4u << 20;   // a 64 KB module is ~1 MB of text
inline constexpr std::size_t kMaxRegStreamBytes = 256u << 20;  // hours of chip writes as text

// The whole of a regular file of at most maxBytes bytes. A fifo, a device or a directory is
// refused before anything is read (opening never blocks), so is a longer file; `what` says what
// the file should be, for the message ("a module", "a tune source").
std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t maxBytes,
                                    std::string_view what);

// The size of a regular file, refused as ReadInput refuses what is not one.
std::uint64_t InputSize(const std::string& path, std::string_view what);

// `count` bytes from `offset` of a regular file (read where they lie, however long the file);
// FileError when the file is not regular or ends before them.
std::vector<std::uint8_t> ReadInputRange(const std::string& path, std::uint64_t offset,
                                         std::size_t count, std::string_view what);

// One output of vrk. A regular or missing file is written to a new file beside it (anonymous
// where the file system allows, else created exclusively under a hidden name; never through a
// link) that takes the name once everything has been written, flushed and closed, and the folder
// is synced; until Commit nothing is seen at the path, and a failure or an object dropped
// without Commit leaves the old file as it was. A device or a fifo is written directly, once it
// is the file that was looked at; "-" is standard output.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, std::size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  void Write(const std::vector<std::uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  // Makes the written bytes the file at the path. FileError when any step fails; the file is
  // then as before.
  void Commit();

  // Whether bytes already written can be written again (a new file; not standard output, a
  // fifo or a device), and doing so: offset + size must lie within what was written.
  bool CanPatch() const { return !standardOutput_ && !file_.direct; }
  void Patch(std::uint64_t offset, const void* data, std::size_t size);

  const std::string& Path() const { return path_; }
  bool IsStandardOutput() const { return standardOutput_; }

 private:
  [[noreturn]] void Fail(const std::string& reason, int error);
  void Flush();
  void Discard();

  std::string path_;
  bool standardOutput_ = false;
  platform::PlacedFile file_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  bool committed_ = false;
};

// Flushes and closes standard output; FileError when anything written to it was lost (a full
// disk, a closed pipe, /dev/full).
void FinishStandardOutput();
// FileError once a write to standard output has failed, so that a long run stops early.
void CheckStandardOutput();

}  // namespace vrk_io
