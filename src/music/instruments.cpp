// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// ProgramInstrument, UpdateLevels, SetLevelsFromParam and the pitch scale.
//
// Registers written here (YM3812):
//   20h+m | AM | VIB | EGT | KSR | MULT 3..0 |      40h+m | KSL 1..0 | TL 5..0 |
//   A0h+ch | FNUM 7..0 |                            B0h+ch | - - | KON | BLOCK 2..0 | FNUM 9..8 |
//   C0h+ch | - - - - | FB 2..0 | CON |
#include "music/instruments.h"

#include <algorithm>

#include "music/player.h"

namespace vornakle {
namespace {

constexpr std::uint8_t kKeyOn = 0x20;
constexpr std::uint8_t kLevelMask = 0x3F;
constexpr std::uint8_t kKeyScaleMask = 0xC0;
constexpr std::uint8_t kMaxLevel = 63;

}  // namespace

std::uint8_t InstrumentByte(const Module& module, std::uint8_t k, int i) {
  return ModuleByte(module, kInstrumentRegistersOffset + kInstrumentRecordSize * (k - 1u) +
                                static_cast<std::uint32_t>(i));
}

std::uint16_t NoteToPitch(std::uint8_t note, std::uint8_t octave) {
  if (note < 1 || note > 12) return 0;  // never asked for; keeps the table read inside it
  return static_cast<std::uint16_t>(kPitchPerBlock * octave + fnumTable[note - 1u] - kLowestFnum);
}

FnumBlock PitchToFnum(std::int16_t pitch) {
  const int p = std::clamp<int>(pitch, 0, kHighestPitch);
  return {static_cast<std::uint16_t>(p % kPitchPerBlock + kLowestFnum),
          static_cast<std::uint8_t>(p / kPitchPerBlock)};
}

void SetChannelPitch(int ch, std::int16_t pitch) {
  const FnumBlock f = PitchToFnum(pitch);
  const auto chan = static_cast<std::uint8_t>(ch);
  WriteOpl(static_cast<std::uint8_t>(0xA0 + chan), static_cast<std::uint8_t>(f.fnum & 0xFF));
  // Key-on with no key-off before it: the note moves without restarting its envelope.
  WriteOpl(static_cast<std::uint8_t>(0xB0 + chan),
           static_cast<std::uint8_t>(kKeyOn | f.block << 2 | f.fnum >> 8));
}

void SetLevelsFromParam(PlayerState& state, int ch) {
  const std::uint8_t tens = state.event.param / 10;
  const std::uint8_t ones = state.event.param % 10;
  // 63 - 7t for t = 1..9; parameters 100..127 give t = 10..12 and store (7t) XOR 3Fh, of which
  // UpdateLevels uses the low six bits. For t <= 9 both forms are the same number.
  if (tens != 0) state.carLevel[ch] = static_cast<std::uint8_t>((7 * tens) ^ 0x3F);
  if (ones != 0) state.modLevel[ch] = static_cast<std::uint8_t>(kMaxLevel - 7 * ones);
}

void UpdateLevels(const Module& module, PlayerState& state, int ch) {
  const ChannelState& chan = state.chan[ch];
  const std::uint8_t k = chan.instrument;
  if (k == 0) return;
  const std::uint8_t r1 = InstrumentByte(module, k, 1);
  const std::uint8_t r6 = InstrumentByte(module, k, 6);
  const std::uint8_t r10 = InstrumentByte(module, k, 10);
  // Command 4 can store volumes up to 127; the curve ends at 63, and above it they sound as 63.
  const int add = kMaxLevel - volumeCurve[std::min<std::uint8_t>(chan.volume, kMaxLevel)];
  const std::uint8_t base = operatorBase[ch];

  const int carrier = std::min((state.carLevel[ch] & kLevelMask) + add, int{kMaxLevel});
  WriteOpl(static_cast<std::uint8_t>(base + 0x23),
           static_cast<std::uint8_t>(carrier | (r6 & kKeyScaleMask)));
  if (r10 & 0x01) {
    // Both operators sound: the volume attenuates the modulator too.
    const int modulator = std::min((state.modLevel[ch] & kLevelMask) + add, int{kMaxLevel});
    WriteOpl(static_cast<std::uint8_t>(base + 0x20),
             static_cast<std::uint8_t>(modulator | (r1 & kKeyScaleMask)));
  } else {
    // The modulator only shapes the tone; the volume leaves it alone.
    WriteOpl(static_cast<std::uint8_t>(base + 0x20),
             static_cast<std::uint8_t>((r1 & kKeyScaleMask) | state.modLevel[ch]));
  }
}

void ProgramInstrument(const Module& module, PlayerState& state, int ch) {
  const NoteEvent& event = state.event;
  const std::uint8_t k = event.instrument;  // the event's own, not the channel's remembered one
  if (k == 0 || event.note < 1 || event.note > 12) return;
  std::uint8_t r[11];
  for (int i = 0; i < 11; ++i) r[i] = InstrumentByte(module, k, i);

  state.modLevel[ch] = r[1] & kLevelMask;
  state.carLevel[ch] = r[6] & kLevelMask;
  if (event.command == kCommandLevels) SetLevelsFromParam(state, ch);

  const std::uint8_t base = operatorBase[ch];
  const auto at = [base](int offset) { return static_cast<std::uint8_t>(base + offset); };
  WriteOpl(at(0x00), r[0]);
  WriteOpl(at(0x03), r[5]);
  // The total levels get the instrument's own bytes here and their computed values just below.
  WriteOpl(at(0x20), r[1]);
  WriteOpl(at(0x23), r[6]);
  WriteOpl(at(0x40), r[2]);
  WriteOpl(at(0x43), r[7]);
  WriteOpl(at(0x60), r[3]);
  WriteOpl(at(0x63), r[8]);
  WriteOpl(at(0xC0), r[4]);
  WriteOpl(at(0xC3), r[9]);
  UpdateLevels(module, state, ch);
  const auto chan = static_cast<std::uint8_t>(ch);
  WriteOpl(static_cast<std::uint8_t>(0xC0 + chan), r[10]);

  // Key-off and key-on back to back: the previous note sounds on while the registers load and is
  // cut only by this retrigger. The note starts at its table F-number; slideOffset plays no part.
  const std::uint16_t fnum = fnumTable[event.note - 1u];
  WriteOpl(static_cast<std::uint8_t>(0xA0 + chan), static_cast<std::uint8_t>(fnum & 0xFF));
  WriteOpl(static_cast<std::uint8_t>(0xB0 + chan), static_cast<std::uint8_t>(fnum >> 8));
  WriteOpl(static_cast<std::uint8_t>(0xB0 + chan),
           static_cast<std::uint8_t>(fnum >> 8 | event.octave << 2 | kKeyOn));
}

}  // namespace vornakle
