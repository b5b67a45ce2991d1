// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Instruments, levels and pitch: the player's per-channel state turned into OPL2 register writes.
#pragma once
#include <array>
#include <cstdint>

#include "music/module.h"
#include "music/player_state.h"

namespace vornakle {

// The register of each channel's modulator in the 20h group; +20h, +40h, +60h, +C0h give its
// 40h, 60h, 80h and E0h registers, and 3 more the carrier's.
inline constexpr std::array<std::uint8_t, kChannels> operatorBase = {
    0x20, 0x21, 0x22, 0x28, 0x29, 0x2A, 0x30, 0x31, 0x32};

// F-numbers of the notes 1..12 (C .. B); the octave is the chip's block.
inline constexpr std::array<std::uint16_t, 12> fnumTable = {343, 363, 385, 408, 432, 458,
                                                            485, 514, 544, 577, 611, 647};

// Loudness of each channel volume 0..63; a volume adds 63 minus this to an operator's level.
inline constexpr std::array<std::uint8_t, 64> volumeCurve = {
    0,  3,  5,  8,  10, 13, 15, 17, 18, 20, 22, 23, 25, 26, 28, 29,
    30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 43, 44, 45,
    46, 47, 47, 48, 49, 49, 50, 51, 51, 52, 53, 53, 54, 54, 55, 56,
    56, 57, 57, 58, 58, 59, 59, 60, 60, 61, 61, 62, 62, 63, 63, 63};

// Pitch positions: 344 a block, position p is block p / 344 with F-number p % 344 + 342.
inline constexpr int kPitchPerBlock = 344;
inline constexpr int kLowestFnum = 342;
inline constexpr int kHighestPitch = 2713;  // note 12 of octave 7

struct FnumBlock {
  std::uint16_t fnum;  // 342..685
  std::uint8_t block;  // 0..7
};

// The pitch position of note 1..12 in octave 0..7. Only called for a note that is there: the
// player reads notes 13-15 as no note and runs no pitch effect before a channel's first note.
std::uint16_t NoteToPitch(std::uint8_t note, std::uint8_t octave);
// Clamps a position to 0..2713 and gives its F-number and block.
FnumBlock PitchToFnum(std::int16_t pitch);
// Writes A0h+ch and B0h+ch for the position, key-on set and no key-off before it.
void SetChannelPitch(int ch, std::int16_t pitch);

// Loads the event's instrument into channel ch and keys the event's note on.
void ProgramInstrument(const Module& module, PlayerState& state, int ch);
// Writes channel ch's two total levels from its volume and level state.
void UpdateLevels(const Module& module, PlayerState& state, int ch);
// Command 3's rule: the event's parameter digits set the carrier and modulator levels.
void SetLevelsFromParam(PlayerState& state, int ch);

// Register byte i (0..10) of instrument k (1..26); a byte past the module's end reads as 0.
std::uint8_t InstrumentByte(const Module& module, std::uint8_t k, int i);

}  // namespace vornakle
