// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The player's work area: the 1314-byte PlayerState with its track index, the per-channel
// ChannelState records and the shared NoteEvent, laid out byte for byte; InitPlayerState.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "music/module.h"

namespace vornakle {

// A 16-bit field kept as two bytes, low byte first, so that the work area has its documented
// layout (no padding, fields at odd offsets) on any host.
struct Word16 {
  std::uint8_t bytes[2];
  constexpr operator std::uint16_t() const {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  }
  constexpr Word16& operator=(std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
    return *this;
  }
};

// The same for a signed 16-bit field (two's complement).
struct SignedWord16 {
  std::uint8_t bytes[2];
  constexpr operator std::int16_t() const {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
  }
  constexpr SignedWord16& operator=(std::int16_t value) {
    auto raw = static_cast<std::uint16_t>(value);
    bytes[0] = static_cast<std::uint8_t>(raw & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(raw >> 8);
    return *this;
  }
};

// The event item being handled on a row tick, unpacked; shared by all channels.
struct NoteEvent {
  std::uint8_t note;        // 0 = no note, 1..12
  std::uint8_t octave;      // 0..7, the OPL2 block
  std::uint8_t instrument;  // 0 = none, 1..26
  std::uint8_t command;     // 0..15
  std::uint8_t param;       // 0..127
};

struct ChannelState {
  std::uint8_t note;         // last note started (command 8 excepted), 0 before the first
  std::uint8_t octave;
  std::uint8_t instrument;   // last instrument named, 0 = none yet
  std::uint8_t command;      // of the channel's last event
  std::uint8_t param;
  std::uint8_t volume;       // 0..63 (command 4 may store up to 127)
  std::uint8_t arpPhase;     // 0..2
  SignedWord16 slideOffset;  // pitch positions added to the note's own
  Word16 portaTarget;        // pitch position a tone portamento moves toward
  std::uint8_t portaSpeed;   // last non-zero parameter on the channel
};

inline constexpr std::size_t kPlayerStateSize = 1314;

struct PlayerState {
  // Module offset of each track's first item; 0 = no record with that number.
  std::array<Word16, kTrackNumbers> trackIndex;
  // Module offset of each channel's next item; 0 = the channel has no track.
  std::array<Word16, kChannels> chanTrackPos;
  // Bits 0-6: rows to pass before the next item; bit 7: inside a run of empty rows.
  std::array<std::uint8_t, kChannels> chanSkip;
  std::uint8_t orderPos;
  std::uint8_t row;
  std::uint8_t tickCount;  // ticks left until the next row is read
  std::uint8_t speed;      // ticks per row
  NoteEvent event;
  std::array<ChannelState, kChannels> chan;
  std::array<std::uint8_t, kChannels> carLevel;  // carrier total level of the last note start
  std::array<std::uint8_t, kChannels> modLevel;  // modulator total level, likewise
};

static_assert(sizeof(Word16) == 2 && alignof(Word16) == 1);
static_assert(sizeof(NoteEvent) == 5);
static_assert(sizeof(ChannelState) == 12 && alignof(ChannelState) == 1);
static_assert(offsetof(ChannelState, note) == 0);
static_assert(offsetof(ChannelState, octave) == 1);
static_assert(offsetof(ChannelState, instrument) == 2);
static_assert(offsetof(ChannelState, command) == 3);
static_assert(offsetof(ChannelState, param) == 4);
static_assert(offsetof(ChannelState, volume) == 5);
static_assert(offsetof(ChannelState, arpPhase) == 6);
static_assert(offsetof(ChannelState, slideOffset) == 7);
static_assert(offsetof(ChannelState, portaTarget) == 9);
static_assert(offsetof(ChannelState, portaSpeed) == 11);
static_assert(sizeof(PlayerState) == kPlayerStateSize && alignof(PlayerState) == 1);
static_assert(offsetof(PlayerState, trackIndex) == 0);
static_assert(offsetof(PlayerState, chanTrackPos) == 1152);
static_assert(offsetof(PlayerState, chanSkip) == 1170);
static_assert(offsetof(PlayerState, orderPos) == 1179);
static_assert(offsetof(PlayerState, row) == 1180);
static_assert(offsetof(PlayerState, tickCount) == 1181);
static_assert(offsetof(PlayerState, speed) == 1182);
static_assert(offsetof(PlayerState, event) == 1183);
static_assert(offsetof(PlayerState, chan) == 1188);
static_assert(offsetof(PlayerState, carLevel) == 1296);
static_assert(offsetof(PlayerState, modLevel) == 1305);

// Clears the work area, indexes the module's track records and sets speed and tickCount to 6.
void InitPlayerState(const Module& module, PlayerState& state);

}  // namespace vornakle
