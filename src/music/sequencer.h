// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The sequencer: one PlayerTick per timer tick, reading rows, patterns and order positions.
#pragma once
#include "music/module.h"
#include "music/player_state.h"

namespace vornakle {

// One tick: a row tick every speed-th tick, effect ticks in between. Only TimerHandler calls it.
void PlayerTick(const Module& module, PlayerState& state);
// Points the nine channels at the first items of the tracks of the pattern at orderPos.
void LoadChannelTracks(const Module& module, PlayerState& state);

}  // namespace vornakle
