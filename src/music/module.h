// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A tune's packed module as the player sees it: its bytes and their number, and reads that never
// leave the module. Where the fields lie: music/module_layout.h.
//
// A module comes from the issue file, which anyone can hand a user, so every byte the player
// takes from it goes through the reads below, and nothing is read outside the module or the
// work area. A well-formed module plays exactly as its format says; what a malformed one is
// read as (the same table is in docs/player.md):
//
//   module ends early             a byte past the end reads 0, a word not wholly inside reads 0;
//                                 the track walk stops at the end (a record whose number is cut
//                                 off is not indexed); a track item past the end, or an event
//                                 cut off by it, is read as a run of 127 empty rows
//   track record numbered >= 576  walked over and not indexed
//   track table entry >= 576      that channel has no track
//   order entry > lastPattern     all nine channels of that position have no track
//   no record for a track number  no track: the channel reads 127 empty rows (bit 7 set, so no
//                                 per-tick effects), i.e. 64 empty rows, its note sounds on
//   run item 80h                  covers no row: the walk adds 0 rows as written, and play and
//                                 the fast-forward pass over it to the next item in the same row
//   notes 13..15                  read as no note (0)
//   instruments 27..31            read as no instrument (0)
//   volume 64..127 (command 4)    stored as given; UpdateLevels takes the curve at 63
//   pitch effect, channel note 0  arpeggio step, slides and portamento step do nothing (no write,
//                                 no state change); PortaStart still records the target
//   command 9, tens digit 10..12  no sub-command: nothing happens
//   lastPattern 255               256 patterns, counted in 16 bits
//   songLength above 128          read as 128, so an order position stays inside the order list
#pragma once
#include <cstdint>

#include "music/module_layout.h"

namespace vornakle {

// The module bytes of the running tune and how many there are. The player never writes them.
struct Module {
  const std::uint8_t* bytes = nullptr;
  std::uint16_t size = 0;
};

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
  while (p < module.size && module.bytes[p] == kRunItem) ++p;
  if (p >= module.size) return item;
  const std::uint8_t first = module.bytes[p];
  if (first & kRunItem) {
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
