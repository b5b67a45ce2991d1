// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// PlayerTick: ticks, rows, patterns, order positions, the jumps that commands ask for.
#include "music/sequencer.h"

#include "music/effects.h"
#include "music/instruments.h"
#include "music/player.h"

namespace vornakle {
namespace {

constexpr std::uint8_t kInRun = 0x80;  // chanSkip bit 7: inside a run of empty rows
constexpr std::uint8_t kRowsLeft = 0x7F;

// Unpacks an event item. Notes 13..15 have no F-number and are read as no note; instruments
// 27..31 have no record and are read as no instrument.
NoteEvent ReadEvent(const TrackItem& item) {
  const EventFields fields = UnpackEvent(item.bytes[0], item.bytes[1], item.bytes[2]);
  NoteEvent event;
  event.param = fields.param;
  event.command = fields.command;
  event.instrument = fields.instrument <= kInstrumentCount ? fields.instrument : std::uint8_t{0};
  event.octave = fields.octave;
  event.note = fields.note <= 12 ? fields.note : std::uint8_t{0};
  return event;
}

void ReadChannelRow(const Module& module, PlayerState& state, int ch) {
  if (state.chanSkip[ch] & kRowsLeft) {
    state.chanSkip[ch] = static_cast<std::uint8_t>(state.chanSkip[ch] - 1);  // bit 7 kept
    return;
  }
  state.chanSkip[ch] = 0;
  const TrackItem item = ReadTrackItem(module, state.chanTrackPos[ch]);
  state.chanTrackPos[ch] = item.next;
  if (item.bytes[0] & kRunItem) {
    // n rows: this one and n - 1 more; bit 7 stays set, stopping the per-tick effects.
    state.chanSkip[ch] = static_cast<std::uint8_t>(item.bytes[0] - 1);
    return;
  }
  state.event = ReadEvent(item);
  const NoteEvent& event = state.event;
  ChannelState& chan = state.chan[ch];
  if (event.instrument != 0) {
    chan.instrument = event.instrument;
    chan.volume = 63;
  }
  if (event.note != 0 && event.command != kCommandTonePortamento) {
    chan.note = event.note;
    chan.octave = event.octave;
    chan.slideOffset = 0;
  } else {
    // No note, or a tone portamento whose note is only its target.
    UpdateLevels(module, state, ch);
  }
  chan.command = event.command;
  chan.param = event.param;
  if (event.param != 0) chan.portaSpeed = event.param;
  // The row's operation runs before the note is sounded.
  if (EffectOperation op = rowEffectTable[event.command]) op(ch, event.param, module, state);
  if (event.command != kCommandTonePortamento && event.note != 0) ProgramInstrument(module, state, ch);
}

void EffectTick(const Module& module, PlayerState& state) {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (state.chanSkip[ch] & kInRun) continue;
    const ChannelState& chan = state.chan[ch];
    if (EffectOperation op = tickEffectTable[chan.command]) op(ch, chan.param, module, state);
  }
}

// After a jump to row r of a valid position: every channel passes over r rows of its track, so
// the next row tick reads row r as if the pattern had been played from row 0, silently.
void FastForward(const Module& module, PlayerState& state, std::uint8_t rows) {
  for (int ch = 0; ch < kChannels; ++ch) {
    std::uint16_t pos = state.chanTrackPos[ch];
    std::uint8_t left = 0;
    for (int i = 0; i < rows; ++i) {
      if (left != 0) {
        --left;
        continue;
      }
      const TrackItem item = ReadTrackItem(module, pos);
      pos = item.next;
      left = item.bytes[0] & kRunItem ? static_cast<std::uint8_t>((item.bytes[0] & kRowsLeft) - 1)
                                  : std::uint8_t{0};
    }
    state.chanTrackPos[ch] = pos;
    state.chanSkip[ch] = static_cast<std::uint8_t>(left | kInRun);
  }
}

void Jump(const Module& module, PlayerState& state) {
  const std::uint8_t songLength = SongLength(module);
  state.orderPos = jumpOrder;
  state.row = jumpRow;
  if (state.row != 0) {
    if (state.orderPos < songLength) {
      LoadChannelTracks(module, state);
      FastForward(module, state, state.row);
    } else {
      for (std::uint8_t& skip : state.chanSkip) skip = kInRun;
    }
  }
  if (state.orderPos >= songLength) {
    state.orderPos = 0;
    state.row = 0;
  }
}

}  // namespace

void LoadChannelTracks(const Module& module, PlayerState& state) {
  // orderPos is below the song length here, which is at most 128: inside the order list.
  const std::uint8_t pattern = ModuleByte(module, kOrderListOffset + state.orderPos);
  // A pattern at or past the pattern count has no track table entry: its nine channels have no
  // track, and a track number of 576 or more has no index entry: that channel has none either.
  const bool known = pattern < PatternCount(module);
  for (int ch = 0; ch < kChannels; ++ch) {
    std::uint16_t pos = 0;
    if (known) {
      const std::uint16_t w = ModuleWord(
          module, kTrackTableOffset + kTrackTableBytesPerPattern * pattern + 2u * ch);
      if (w < kTrackNumbers) pos = state.trackIndex[w];
    }
    state.chanTrackPos[ch] = pos;
    state.chanSkip[ch] = 0;
  }
}

void PlayerTick(const Module& module, PlayerState& state) {
  if (oplPresent == 0) return;  // without a chip nothing advances
  const auto t = static_cast<std::uint8_t>(state.tickCount - 1);
  if (t != 0) {
    state.tickCount = t;
    EffectTick(module, state);
    return;
  }
  state.tickCount = state.speed;
  if (state.row == 0) LoadChannelTracks(module, state);
  jumpPending = 0;
  for (int ch = 0; ch < kChannels; ++ch) ReadChannelRow(module, state, ch);
  if (jumpPending != 0) {
    Jump(module, state);
    return;
  }
  state.row = static_cast<std::uint8_t>(state.row + 1);
  if (state.row < kRowsPerPattern) return;
  state.row = 0;
  state.orderPos = static_cast<std::uint8_t>(state.orderPos + 1);
  if (state.orderPos >= SongLength(module)) {
    state.orderPos = 0;
    state.row = 0;
  }
}

}  // namespace vornakle
