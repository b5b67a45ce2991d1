// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary module bytes of a tune's size through the player: InitPlayerState, then two thousand
// PlayerTicks. The module is a block of exactly its size, so AddressSanitizer catches any read
// outside it; the chip is present, so every register path runs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/tables.h"
#include "music/play/module_player.h"
#include "reader/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornakle::ResetProgram();  // each input starts from a freshly loaded program
  // The module has the size of the smallest tune that holds the input (the largest when none
  // does), so the issue's own modules are their own seeds; the rest is zeros.
  std::size_t moduleSize = 0;
  for (int n = 1; n <= vornakle::kTuneCount; ++n) {
    const std::size_t tuneSize = vornakle::Tune(n).size;
    if (tuneSize >= size && (moduleSize == 0 || tuneSize < moduleSize)) moduleSize = tuneSize;
  }
  if (moduleSize == 0) moduleSize = 5888;
  std::vector<std::uint8_t> bytes(moduleSize, 0);
  std::memcpy(bytes.data(), data, std::min(size, moduleSize));
  // The player keeps the module in a block of exactly its size; no timer: the ticks are run here.
  play::ModulePlayer player(bytes, 1);
  for (int tick = 0; tick < 2000; ++tick) player.Tick();
  return 0;
}
