// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The flash reprograms DAC entry 0 (the colour that black shows as) once a millisecond. The
// timer interrupt stays masked meanwhile, so the music stands still; the keyboard line stays
// open and keys pressed now wait in the BIOS buffer.
#include "video/flash.h"

#include "pc/pc.h"
#include "pc/ports.h"
#include "shell/console.h"

namespace vornakle {

std::array<DacTriple, kRampEntries + 1> rampTable{};
std::uint8_t rampIndex = 1;
std::uint8_t holdCount = 1;
DacTriple flashColour{};

namespace {
constexpr std::uint8_t kMaskTimerOnly = 0x01;  // IRQ 0 blocked, every other line open
constexpr std::uint8_t kMaskNone = 0x00;
constexpr int kHoldSteps = 6;  // holdCount runs 1..5 between moves, after a first run of 6

void WriteDacEntry0(const DacTriple& colour) {
  pc::Out(pc::kPortDacWriteIndex, 0);
  pc::Out(pc::kPortDacData, colour.red);
  pc::Out(pc::kPortDacData, colour.green);
  pc::Out(pc::kPortDacData, colour.blue);
}
}  // namespace

void BuildRamp() {
  for (int i = 1; i <= 63; ++i) {
    const auto up = static_cast<std::uint8_t>(i);
    const auto down = static_cast<std::uint8_t>(63 - i);
    rampTable[static_cast<std::size_t>(i)] = {up, up, up};
    rampTable[static_cast<std::size_t>(63 + i)] = {down, down, down};
  }
}

void EndFlash() {
  WriteDacEntry0({0, 0, 0});
  // The mask that was there before is not put back: every line is opened.
  pc::Out(pc::kPortPicMask, kMaskNone);
}

void BackgroundFlash() {
  ClearWindow();
  pc::Out(pc::kPortPicMask, kMaskTimerOnly);
  BuildRamp();
  rampIndex = 1;
  holdCount = 1;
  for (int step = 1; step <= kFlashSteps; ++step) {
    if (rampIndex > kRampEntries) rampIndex = 1;
    // The colour is taken before the index moves on, so entry 1 shows for six steps and every
    // later entry for five.
    flashColour = rampTable[rampIndex];
    if (holdCount == kHoldSteps) {
      ++rampIndex;
      holdCount = 1;
    }
    ++holdCount;
    WriteDacEntry0(flashColour);
    // A busy wait that does not need the (masked) timer interrupt.
    PauseMs(1);
  }
  EndFlash();
}

}  // namespace vornakle
