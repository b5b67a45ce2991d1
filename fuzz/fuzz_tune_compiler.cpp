// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary text through the tune compiler. A module it accepts must dump, and the dump must
// compile back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint8_t> module;
  std::string error;
  if (!tune::CompileTune(text, "fuzz.tune", 0, module, error)) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  std::string dumped;
  if (!tune::DumpTune(module, dumped, error)) std::abort();
  std::vector<std::uint8_t> again;
  if (!tune::CompileTune(dumped, "dump.tune", 0, again, error)) std::abort();
  if (again != module) std::abort();
  return 0;
}
