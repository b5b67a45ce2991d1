// A tune's packed module as the player sees it: its bytes and their number, the offsets of the
// fields the player reads, and reads that never leave the module.
//
// A module comes from the issue file, which anyone can hand a user, so every byte the player
// takes from it goes through the reads below. What a malformed module is read as is listed in
// docs/player.md and beside each read.
#pragma once
#include <cstdint>

namespace vornakle {

// The module bytes of the running tune and how many there are. The player never writes them.
struct Module {
  const std::uint8_t* bytes = nullptr;
  std::uint16_t size = 0;
};

// Offsets from the module's first byte; 16-bit values are little-endian.
inline constexpr std::uint32_t kInstrumentRegistersOffset = 71;  // instrument 1's 11 bytes
inline constexpr std::uint32_t kInstrumentRecordSize = 34;       // 23 bytes of name, 11 registers
inline constexpr std::uint8_t kInstrumentCount = 26;
inline constexpr std::uint32_t kSongLengthOffset = 932;
inline constexpr std::uint32_t kLastPatternOffset = 933;
inline constexpr std::uint32_t kOrderListOffset = 934;
inline constexpr std::uint8_t kOrderListLength = 128;
inline constexpr std::uint32_t kTrackTableOffset = 1072;
inline constexpr std::uint32_t kTrackTableBytesPerPattern = 18;  // nine 16-bit track numbers
inline constexpr int kChannels = 9;
inline constexpr int kRowsPerPattern = 64;

// A byte of the module; a byte past its end reads as 0.
inline std::uint8_t ModuleByte(const Module& module, std::uint32_t offset) {
  return offset < module.size ? module.bytes[offset] : std::uint8_t{0};
}

// A 16-bit word of the module; a word that does not lie wholly inside it reads as 0.
inline std::uint16_t ModuleWord(const Module& module, std::uint32_t offset) {
  if (offset + 1 >= module.size) return 0;
  return static_cast<std::uint16_t>(module.bytes[offset] | module.bytes[offset + 1] << 8);
}

// The order positions played. A song length above the order list's 128 entries is read as 128,
// so an order position never reaches past the list.
inline std::uint8_t SongLength(const Module& module) {
  std::uint8_t length = ModuleByte(module, kSongLengthOffset);
  return length > kOrderListLength ? kOrderListLength : length;
}

// lastPattern + 1, counted in 16 bits: lastPattern 255 gives 256 patterns.
inline std::uint16_t PatternCount(const Module& module) {
  return static_cast<std::uint16_t>(ModuleByte(module, kLastPatternOffset) + 1);
}

// One item of a track as the sequencer reads it.
struct TrackItem {
  std::uint8_t bytes[3];  // bytes[0] bit 7 set: a run of (bytes[0] & 7Fh) rows; else an event
  std::uint16_t next;     // position of the item after it
};

// A run of 127 empty rows: what a channel reads where its track has no data. 127 rows outlast
// the pattern, and every pattern change reloads the tracks.
inline constexpr std::uint8_t kNoDataRun = 0xFF;

// The item at position pos. Position 0 stands for a track without a record; there, past the
// module's end, and for an event item cut off by the end, the channel reads kNoDataRun and stays
// where it is. A run byte 80h (a run of no rows) covers no row: it is passed over and the item
// after it is read in the same row, as the walk of InitPlayerState counts it.
inline TrackItem ReadTrackItem(const Module& module, std::uint16_t pos) {
  TrackItem item{{kNoDataRun, 0, 0}, pos};
  if (pos == 0) return item;
  std::uint32_t p = pos;
  while (p < module.size && module.bytes[p] == 0x80) ++p;
  if (p >= module.size) return item;
  const std::uint8_t first = module.bytes[p];
  if (first & 0x80) {
    item.bytes[0] = first;
    item.next = static_cast<std::uint16_t>(p + 1);
  } else if (p + 2 < module.size) {
    item.bytes[0] = first;
    item.bytes[1] = module.bytes[p + 1];
    item.bytes[2] = module.bytes[p + 2];
    item.next = static_cast<std::uint16_t>(p + 3);
  }
  return item;
}

}  // namespace vornakle
