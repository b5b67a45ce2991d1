// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The background flash that opens the main screen: DAC entry 0 ramps from dark grey to white
// and part of the way back in 400 steps of 1 ms, with the timer interrupt masked, then black.
#pragma once
#include <array>
#include <cstdint>

namespace vornakle {

inline constexpr int kRampEntries = 126;
inline constexpr int kFlashSteps = 400;

// One DAC entry: red, green, blue as 6-bit levels.
struct DacTriple {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// Entries 1..126 (index 0 is not used): greys 1..63 rising, then 62..0 falling.
extern std::array<DacTriple, kRampEntries + 1> rampTable;
extern std::uint8_t rampIndex;
extern std::uint8_t holdCount;
extern DacTriple flashColour;

// Clears the whole-screen window, masks IRQ 0, runs the 400 steps, then EndFlash.
void BackgroundFlash();
// Fills rampTable anew.
void BuildRamp();
// DAC entry 0 to black, then every interrupt line unmasked.
void EndFlash();

}  // namespace vornakle
