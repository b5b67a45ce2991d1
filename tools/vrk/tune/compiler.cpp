// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tune compiler and dumper: text to module bytes and back, for vrk compile-tune, dump and
// build-issue.
#include "compiler.h"

#include "model.h"
#include "utf8.h"

namespace tune {

bool CompileTune(std::string_view source, const std::string& fileName, std::size_t exactSize,
                 std::vector<std::uint8_t>& module, std::string& error) {
  // Comments may hold any character, but only as UTF-8.
  error = vrk_io::Utf8Refusal(source, fileName);
  if (!error.empty()) return false;
  Tune parsed;
  std::vector<std::uint8_t> bytes;
  if (!ParseTune(source, fileName, parsed, error)) return false;
  if (!PackTune(parsed, fileName, exactSize, bytes, error)) return false;
  module = std::move(bytes);
  return true;
}

bool DumpTune(std::span<const std::uint8_t> module, std::string& text, std::string& error) {
  Tune unpacked;
  if (!UnpackModule(module, unpacked, error)) return false;
  text = PrintTune(unpacked);
  return true;
}

}  // namespace tune
