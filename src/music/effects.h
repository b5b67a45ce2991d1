// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The effect commands: what each of the 16 commands does on the row tick and on each effect tick,
// reached through two constant tables indexed by the command.
#pragma once
#include <array>
#include <cstdint>

#include "music/module.h"
#include "music/player_state.h"

namespace vornakle {

// An effect operation for channel ch. On the row tick param is the event's parameter, on effect
// ticks the channel's own (the same value, stored from the event).
using EffectOperation = void (*)(int ch, std::uint8_t param, const Module& module,
                                 PlayerState& state);

void ArpeggioReset(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void ArpeggioStep(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void SlideUp(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void SlideDown(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void SetVolume(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void PositionJump(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void PatternBreak(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void SetSpeedOrTempo(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void PortaStart(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void PortaStep(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void ExtendedRow(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void ExtendedTick(int ch, std::uint8_t param, const Module& module, PlayerState& state);
// Command 9's sub-commands, chosen by the parameter's tens digit.
void SetTremoloDepth(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void SetVibratoDepth(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void VolumeUp(int ch, std::uint8_t param, const Module& module, PlayerState& state);
void VolumeDown(int ch, std::uint8_t param, const Module& module, PlayerState& state);

// Command 0..15 -> operation; nullptr = nothing is called.
extern const std::array<EffectOperation, 16> rowEffectTable;
extern const std::array<EffectOperation, 16> tickEffectTable;
// Command 9's tens digit 0..9 -> operation; a tens digit of 10..12 (parameters 100..127) has no
// entry and does nothing, as digits 6..9 do.
extern const std::array<EffectOperation, 10> extRowTable;
extern const std::array<EffectOperation, 10> extTickTable;

// 1193180 / ticks a second: the divisor SetSpeedOrTempo writes for a tempo of 32..127.
inline constexpr std::uint32_t kTempoDividend = 1193180;

}  // namespace vornakle
