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

}  // namespace vornakle
