// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The player's hardware layer: WriteOpl, OplReset, PlayerStart, PlayerStop and TimerHandler.
#include "music/player.h"
#include "music/sequencer.h"
#include "pc/ports.h"

namespace vornakle {

std::uint8_t oplPresent = 0;
pc::InterruptHandler oldTimerVector = nullptr;
Module moduleRef;
PlayerState* stateRef = nullptr;
std::uint8_t noTimer = 0;
std::uint8_t jumpPending = 0;
std::uint8_t jumpRow = 0;
std::uint8_t jumpOrder = 0;
std::uint8_t depthFlags = 0;

namespace {
// The chip needs time after each access; a status read takes a fixed ISA bus time, so reads of
// 388h are the delay: 6 after the register number, 22 after the value.
constexpr std::uint32_t kReadsAfterIndex = 6;
constexpr std::uint32_t kReadsAfterData = 22;
constexpr std::uint8_t kStatusTimer1Flag = 0x40;
}  // namespace

void WriteOpl(std::uint8_t reg, std::uint8_t value) {
  pc::Out(pc::kPortOplIndex, reg);
  pc::InRepeated(pc::kPortOplIndex, kReadsAfterIndex);
  pc::Out(pc::kPortOplData, value);
  pc::InRepeated(pc::kPortOplIndex, kReadsAfterData);
}

void OplReset() {
  // Timer 1's count := 1 without starting the timer: a chip keeps its flag clear, while an empty
  // bus reads FFh, bit 6 included. The three accesses follow each other without delays.
  pc::Out(pc::kPortOplIndex, 0x02);
  pc::Out(pc::kPortOplData, 0x01);
  if (pc::In(pc::kPortOplIndex) & kStatusTimer1Flag) return;
  oplPresent = 1;
  // 40h-5Fh are the operators' key scale and total levels: 3Fh is the greatest attenuation.
  // Everything else 0: every channel keyed off, both chip timers stopped, BDh cleared.
  for (int r = 0x01; r <= 0xFF; ++r) {
    WriteOpl(static_cast<std::uint8_t>(r), r >= 0x40 && r <= 0x5F ? 0x3F : 0x00);
  }
  WriteOpl(0x01, 0x20);  // waveform select on, so the instruments' E0h bytes take effect
}

void WriteTimerCount(std::uint16_t count) {
  // Channel 0 keeps the mode and low/high access the BIOS set up; no control word to 43h.
  pc::Out(pc::kPortPitCounter0, static_cast<std::uint8_t>(count & 0xFF));
  pc::Out(pc::kPortPitCounter0, static_cast<std::uint8_t>(count >> 8));
}

void PlayerStart(const Module& module, PlayerState* state, std::uint8_t noTimerMode) {
  moduleRef = module;
  stateRef = state;
  OplReset();
  InitPlayerState(module, *state);
  noTimer = noTimerMode;
  if (noTimer == 1) return;
  // Everything the tick uses is ready before the handler goes in.
  pc::DisableInterrupts();
  oldTimerVector = pc::GetVector(pc::kTimerVector);
  pc::SetVector(pc::kTimerVector, &TimerHandler);
  WriteTimerCount(kPlayerTimerCount);
  pc::EnableInterrupts();
}

void PlayerStop() {
  if (noTimer != 1) {
    pc::DisableInterrupts();
    WriteTimerCount(kStoppedTimerCount);
    pc::SetVector(pc::kTimerVector, oldTimerVector);
    pc::EnableInterrupts();
  }
  OplReset();
}

void TimerHandler() {
  // Entered with interrupts disabled; the previous INT 8 handler is not called while ours is in.
  PlayerTick(moduleRef, *stateRef);
  pc::Out(pc::kPortPicCommand, pc::kEndOfInterrupt);
}

}  // namespace vornakle
