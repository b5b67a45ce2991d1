// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Arbitrary module bytes of a tune's size through the player: InitPlayerState, then two thousand
// PlayerTicks. The module and the work area are blocks of exactly their size, so AddressSanitizer
// catches any read outside them; the chip is present, so every register path runs.
#include <cstdint>
#include <cstring>
#include <memory>

#include "assets/tables.h"
#include "music/player.h"
#include "music/player_state.h"
#include "music/sequencer.h"
#include "pc/machine.h"
#include "reader/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static pc::Machine machine;
  pc::SetCurrent(&machine);
  vornakle::ResetProgram();  // each input starts from a freshly loaded program
  // The module has the size of the smallest tune that holds the input (the largest when none
  // does), so the issue's own modules are their own seeds; the rest is zeros.
  std::size_t moduleSize = 0;
  for (int n = 1; n <= vornakle::kTuneCount; ++n) {
    const std::size_t tuneSize = vornakle::Tune(n).size;
    if (tuneSize >= size && (moduleSize == 0 || tuneSize < moduleSize)) moduleSize = tuneSize;
  }
  if (moduleSize == 0) moduleSize = 5888;
  auto bytes = std::make_unique<std::uint8_t[]>(moduleSize);
  std::memset(bytes.get(), 0, moduleSize);
  std::memcpy(bytes.get(), data, std::min(size, moduleSize));
  auto state = std::make_unique<vornakle::PlayerState>();
  const vornakle::Module module{bytes.get(), static_cast<std::uint16_t>(moduleSize)};

  vornakle::PlayerStart(module, state.get(), 1);  // no timer: the ticks are run here
  for (int tick = 0; tick < 2000; ++tick) vornakle::PlayerTick(module, *state);
  vornakle::PlayerStop();
  return 0;
}
