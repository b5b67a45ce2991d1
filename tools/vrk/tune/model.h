// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The tune in memory, between the text format and the packed module: instruments, patterns of
// cells, the order list, and the packing and unpacking of the module bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/module_layout.h"

namespace tune {

// The module's layout is the player's own (music/module_layout.h).
using vornakle::kChannels;
using vornakle::kInstrumentCount;
using vornakle::kInstrumentNameSize;
using vornakle::kInstrumentRecordSize;
using vornakle::kInstrumentRegisterCount;
using vornakle::kInstrumentTableOffset;
using vornakle::kLastPatternOffset;
using vornakle::kMaxPatterns;
using vornakle::kOrderListLength;
using vornakle::kOrderListOffset;
using vornakle::kRowsPerPattern;
using vornakle::kSongLengthOffset;
using vornakle::kTrackNumbers;
using vornakle::kTrackTableBytesPerPattern;
using vornakle::kTrackTableOffset;
using vornakle::kTuneInfoOffset;

inline constexpr int kTitleBytes = 40;  // of the 48 bytes in front of the instruments

// The player's state at start: a row every 6 ticks, 50 ticks a second.
inline constexpr int kStartSpeed = 6;
inline constexpr int kStartTempo = 50;
// The cells in row 0 of the first pattern that carry the tune's own speed and tempo.
inline constexpr int kSpeedChannel = 8;
inline constexpr int kTempoChannel = 7;

// Where a piece of the source was written, for messages.
struct SourcePos {
  int line = 0;
  int column = 0;
};

// One row of one channel. An absent cell is an empty row; a present one is an event, even when
// all its fields are 0.
struct Cell {
  bool present = false;
  std::uint8_t note = 0;  // 0 none, 1..12 = C..B
  std::uint8_t octave = 0;
  std::uint8_t instrument = 0;
  std::uint8_t command = 0;
  std::uint8_t param = 0;
  SourcePos pos;  // of the cell's first character; not part of the music
};

bool SameEvent(const Cell& a, const Cell& b);

using Track = std::array<Cell, kRowsPerPattern>;

struct Pattern {
  std::array<Track, kChannels> tracks{};
  bool defined = false;
};

// The eleven register bytes, in module order: modulator 20h 40h 60h 80h E0h, carrier the same,
// then C0h.
struct Instrument {
  std::string name;
  std::array<std::uint8_t, kInstrumentRegisterCount> regs{};
};

struct Tune {
  std::string title;
  int speed = kStartSpeed;
  int tempo = kStartTempo;  // ticks a second; 0 = the timer's slowest rate, 18.2 Hz
  std::array<Instrument, kInstrumentCount> instruments{};
  std::vector<Pattern> patterns;
  std::vector<std::uint8_t> order;
  SourcePos orderPos;
};

// Packs a parsed tune. exactSize > 0 pads to that size or refuses. Errors as "file:l:c: what".
bool PackTune(const Tune& tune, const std::string& fileName, std::size_t exactSize,
              std::vector<std::uint8_t>& module, std::string& error);

// Reads a module back into a tune, undoing the compiler's speed and tempo cells when the module
// carries the compiler's signature.
bool UnpackModule(std::span<const std::uint8_t> module, Tune& tune, std::string& error);

// The three bytes of an event item.
std::array<std::uint8_t, 3> EncodeEvent(const Cell& cell);
Cell DecodeEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

// Run and event items of one channel's 64 rows (without the track number).
std::vector<std::uint8_t> PackTrack(const Track& track);

bool ParseTune(std::string_view source, const std::string& fileName, Tune& tune,
               std::string& error);
std::string PrintTune(const Tune& tune);

}  // namespace tune
