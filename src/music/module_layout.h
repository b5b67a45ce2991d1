// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The packed module's byte layout: where each field lies and how large it is. The one statement
// of the layout, read by the player (music/module.h) and written by the tune compiler
// (tools/vrk/tune); offsets count from the module's first byte, 16-bit values are little-endian.
//
//   0      48        not read by the player (the compiler keeps its signature and title here)
//   48     26 x 34   instrument records: 23 bytes of name (not read), 11 register bytes
//   932    1         songLength: order positions played (at most 128)
//   933    1         lastPattern: patterns minus one
//   934    128       orderList: the pattern of each order position
//   1062   10        not read by the player (the compiler keeps its speed and tempo here)
//   1072   18 x patternCount   trackTable: nine 16-bit track numbers per pattern, channel 0 first
//   then   2         trackCount, followed by the track records (16-bit number, items)
#pragma once
#include <array>
#include <cstdint>

namespace vornakle {

inline constexpr std::uint32_t kInstrumentTableOffset = 48;  // instrument 1's record
inline constexpr std::uint32_t kInstrumentRecordSize = 34;
inline constexpr std::uint32_t kInstrumentNameSize = 23;
inline constexpr std::uint32_t kInstrumentRegisterCount = 11;
inline constexpr std::uint8_t kInstrumentCount = 26;
// Instrument 1's eleven register bytes, behind its name.
inline constexpr std::uint32_t kInstrumentRegistersOffset = kInstrumentTableOffset + kInstrumentNameSize;
inline constexpr std::uint32_t kSongLengthOffset = 932;
inline constexpr std::uint32_t kLastPatternOffset = 933;
inline constexpr std::uint32_t kOrderListOffset = 934;
inline constexpr std::uint8_t kOrderListLength = 128;
inline constexpr std::uint32_t kTuneInfoOffset = 1062;  // 10 bytes the player never reads
inline constexpr std::uint32_t kTuneInfoSize = 10;
inline constexpr std::uint32_t kTrackTableOffset = 1072;
inline constexpr std::uint32_t kTrackTableBytesPerPattern = 18;  // nine 16-bit track numbers
inline constexpr int kMaxPatterns = 255;   // lastPattern written at most 254
inline constexpr int kTrackNumbers = 576;  // track numbers 0..575 have a record
inline constexpr int kChannels = 9;
inline constexpr int kRowsPerPattern = 64;

static_assert(kInstrumentRecordSize == kInstrumentNameSize + kInstrumentRegisterCount);
static_assert(kInstrumentTableOffset + kInstrumentCount * kInstrumentRecordSize == kSongLengthOffset);
static_assert(kOrderListOffset + kOrderListLength == kTuneInfoOffset);
static_assert(kTuneInfoOffset + kTuneInfoSize == kTrackTableOffset);
static_assert(kTrackTableBytesPerPattern == 2 * kChannels);

// A track item is a run of empty rows (one byte, bit 7 set: the row count in bits 6-0) or an
// event of three bytes:
//  byte 0 | 7 | 6 5 4 3 2 1 0 |     byte 1 | 7 6 5 4    | 3 2 1 0 |
//         | 0 | param         |            | instr 3..0 | command |
//  byte 2 | 7 6 5 4 | 3 2 1  | 0        |
//         | note    | octave | instr 4  |
inline constexpr std::uint8_t kRunItem = 0x80;
inline constexpr std::uint8_t kRunLengthMask = 0x7F;
inline constexpr int kEventItemSize = 3;

// An event's fields as the bytes hold them: note 0..15 (1..12 are C..B), octave 0..7,
// instrument 0..31, command 0..15, param 0..127. What the player makes of values outside its
// tables (notes 13..15, instruments past 26) is the player's own rule, not the layout's.
struct EventFields {
  std::uint8_t note = 0;
  std::uint8_t octave = 0;
  std::uint8_t instrument = 0;
  std::uint8_t command = 0;
  std::uint8_t param = 0;
};

constexpr std::array<std::uint8_t, kEventItemSize> PackEvent(const EventFields& e) {
  return {static_cast<std::uint8_t>(e.param & 0x7F),
          static_cast<std::uint8_t>((e.command & 0x0F) | (e.instrument & 0x0F) << 4),
          static_cast<std::uint8_t>((e.instrument >> 4 & 0x01) | (e.octave & 0x07) << 1 |
                                    (e.note & 0x0F) << 4)};
}

constexpr EventFields UnpackEvent(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  EventFields e;
  e.param = static_cast<std::uint8_t>(b0 & 0x7F);
  e.command = static_cast<std::uint8_t>(b1 & 0x0F);
  e.instrument = static_cast<std::uint8_t>(b1 >> 4 | (b2 & 0x01) << 4);
  e.octave = static_cast<std::uint8_t>(b2 >> 1 & 0x07);
  e.note = static_cast<std::uint8_t>(b2 >> 4);
  return e;
}

static_assert(UnpackEvent(0x35, 0xA9, 0xC7).instrument == 26);
static_assert(PackEvent(UnpackEvent(0x35, 0xA9, 0xC7)) == std::array<std::uint8_t, 3>{0x35, 0xA9, 0xC7});

// The event commands: what the player does with an event's command nibble. 10 to 15 do nothing.
enum Command : std::uint8_t {
  kCommandArpeggio = 0,
  kCommandSlideUp = 1,
  kCommandSlideDown = 2,
  kCommandLevels = 3,          // acts inside the note start it comes with
  kCommandVolume = 4,
  kCommandPositionJump = 5,
  kCommandPatternBreak = 6,
  kCommandSpeedOrTempo = 7,
  kCommandTonePortamento = 8,  // its note is only the slide's target
  kCommandExtended = 9,        // sub-command in the tens digit
};

}  // namespace vornakle
