// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary text through the .regs register-stream parser, and what it accepts played into the
// chip for a while: every refusal names its line, and nothing reads outside a buffer.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "opl2/opl2.h"
#include "opl2/regstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  opl2::RegStream stream;
  try {
    stream = opl2::ParseRegStream(text);
  } catch (const opl2::RegStreamError& error) {
    if (std::string_view(error.what()).empty()) std::abort();
    return 0;
  }
  opl2::Chip chip(opl2::Convention::kCard);
  opl2::StreamPlayer player(stream, chip);
  std::vector<std::int16_t> out(512);
  for (int block = 0; block < 8 && !player.Done(); ++block) player.Render(out.data(), out.size());
  return 0;
}
