// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The one tune slot and playback control: the tune's two blocks, LoadTune, StartTune,
// FreeTuneSlot, StopMusic and SwitchTune.
#pragma once
#include <cstdint>

#include "music/player_state.h"

namespace vornakle {

extern std::uint8_t musicOn;  // 1 when the music was started at start-up
extern int currentTune;       // 1..7, the tune that plays
inline constexpr int kStartTune = 6;  // the tune the reader opens with

// The module bytes and the work area of the tune that plays. The slot owns both blocks from
// their allocation until FreeTuneSlot; the player only borrows them.
struct TuneSlot {
  std::uint16_t moduleSize;  // 0 when the slot is empty
  std::uint8_t loaded;       // 1 once the tune's bytes have been read
  std::uint8_t* module;      // moduleSize bytes
  PlayerState* workArea;     // 1314 bytes
};

extern TuneSlot tuneSlot;

// Reads tune n (1..7) from the issue file into the slot; loaded stays 0 when the file does not
// open. A seek or read that fails ends the program with "zly plik m-vrk00h.dat.... ".
void LoadTune(TuneSlot& slot, int n);
// Loads tune n and starts the player on it; every failure ends the program.
void StartTune(int n);
// Releases what the slot holds; a second call releases nothing.
void FreeTuneSlot(TuneSlot& slot);
// With music on: stops the player, then empties the slot. musicOn is not changed.
void StopMusic();
// F3 in the main menu: stops the tune, shows tune n's title, starts tune n.
void SwitchTune(int n);

}  // namespace vornakle
