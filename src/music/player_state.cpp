// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// InitPlayerState: a cleared work area and the index from track numbers to their first items,
// built once when a tune starts so that the timer interrupt never walks the module.
#include "music/player_state.h"

#include <cstring>

namespace vornakle {
namespace {

// Walks the track records that follow the track table and stores where each one's items begin.
void IndexTracks(const Module& module, PlayerState& state) {
  // Positions are counted in 32 bits; every index entry stored is at most the module's size,
  // which fits the 16-bit entry.
  std::uint32_t p = kTrackTableOffset + kTrackTableBytesPerPattern * PatternCount(module);
  const std::uint16_t trackCount = ModuleWord(module, p);
  p += 2;
  const std::uint32_t size = module.size;
  for (std::uint32_t record = 0; record < trackCount; ++record) {
    // The walk ends where the module does: a record whose number is cut off is not indexed, one
    // whose items are cut off is (its channel reads no data past the end).
    if (p + 2 > size) break;
    const std::uint16_t number = ModuleWord(module, p);
    p += 2;
    // A record numbered 576 or more has no index entry: it is walked over and not stored.
    if (number < kTrackNumbers) state.trackIndex[number] = static_cast<std::uint16_t>(p);
    int covered = 0;
    while (covered < kRowsPerPattern) {
      if (p >= size) return;
      const std::uint8_t b = module.bytes[p];
      p += 1;
      if (b & 0x80) {
        covered += b & 0x7F;  // a run byte 80h covers no row
      } else {
        if (p + 2 > size) return;
        p += 2;
        covered += 1;
      }
    }
  }
}

}  // namespace

void InitPlayerState(const Module& module, PlayerState& state) {
  std::memset(&state, 0, sizeof state);
  IndexTracks(module, state);
  state.tickCount = 6;
  state.speed = 6;
}

}  // namespace vornakle
