// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The effect operations and their tables: arpeggio, slides, volume, jumps, speed and tempo, tone
// portamento and command 9's sub-commands.
//
// A channel whose note is still 0 (no note started on it since the tune began) has no pitch for
// NoteToPitch; there the pitch effects (arpeggio step, slides, portamento step) do nothing at
// all: no register write and no change of arpPhase or slideOffset. PortaStart still records the
// target of an event that carries a note.
#include "music/effects.h"

#include <algorithm>

#include "music/instruments.h"
#include "music/player.h"

namespace vornakle {
namespace {

constexpr std::uint8_t kMaxVolume = 63;

std::uint8_t Tens(std::uint8_t param) { return param / 10; }
std::uint8_t Ones(std::uint8_t param) { return param % 10; }

}  // namespace

void ArpeggioReset(int ch, std::uint8_t, const Module&, PlayerState& state) {
  state.chan[ch].arpPhase = 0;
}

void ArpeggioStep(int ch, std::uint8_t param, const Module&, PlayerState& state) {
  ChannelState& chan = state.chan[ch];
  if (param == 0 || chan.note == 0) return;
  const std::uint8_t phase = chan.arpPhase;
  chan.arpPhase = phase + 1 == 3 ? 0 : static_cast<std::uint8_t>(phase + 1);
  int n = chan.note + (phase == 1 ? Tens(param) : phase == 2 ? Ones(param) : 0);
  int o = chan.octave;
  if (n > 12) {
    n -= 12;
    o += 1;
  }
  if (o >= 8) {  // past the top: the highest note
    o = 7;
    n = 12;
  }
  const int pitch = NoteToPitch(static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(o)) +
                    chan.slideOffset;
  SetChannelPitch(ch, static_cast<std::int16_t>(pitch));
}

void SlideUp(int ch, std::uint8_t param, const Module&, PlayerState& state) {
  ChannelState& chan = state.chan[ch];
  if (chan.note == 0) return;
  const int base = NoteToPitch(chan.note, chan.octave);
  int offset = chan.slideOffset + param;
  int p = base + offset;
  if (p >= kHighestPitch) {
    offset = kHighestPitch - base;
    p = kHighestPitch;
  }
  chan.slideOffset = static_cast<std::int16_t>(offset);
  SetChannelPitch(ch, static_cast<std::int16_t>(p));
}

void SlideDown(int ch, std::uint8_t param, const Module&, PlayerState& state) {
  ChannelState& chan = state.chan[ch];
  if (chan.note == 0) return;
  const int base = NoteToPitch(chan.note, chan.octave);
  int offset = chan.slideOffset - param;
  int p = base + offset;
  if (p < 0) {
    offset = -base;
    p = 0;
  }
  chan.slideOffset = static_cast<std::int16_t>(offset);
  SetChannelPitch(ch, static_cast<std::int16_t>(p));
}

void SetVolume(int ch, std::uint8_t param, const Module& module, PlayerState& state) {
  state.chan[ch].volume = param;  // not limited; UpdateLevels reads 64..127 as 63
  UpdateLevels(module, state, ch);
}

void PositionJump(int, std::uint8_t param, const Module&, PlayerState&) {
  jumpOrder = param;
  jumpRow = 0;
  jumpPending = 1;
}

void PatternBreak(int, std::uint8_t param, const Module&, PlayerState& state) {
  jumpOrder = static_cast<std::uint8_t>(state.orderPos + 1);
  jumpRow = param & 0x3F;
  jumpPending = 1;
}

void SetSpeedOrTempo(int, std::uint8_t param, const Module&, PlayerState& state) {
  if (param == 0) {
    WriteTimerCount(kStoppedTimerCount);  // about 18.2 ticks a second, in the no-timer mode too
  } else if (param <= 31) {
    // Takes hold on the current row, which then lasts param ticks in all.
    state.speed = param;
    state.tickCount = param;
  } else if (noTimer != 1) {
    WriteTimerCount(static_cast<std::uint16_t>(kTempoDividend / param));
  }
}

void PortaStart(int ch, std::uint8_t param, const Module& module, PlayerState& state) {
  // The event's note only sets the target; the sounding note stays and no key-on follows.
  if (state.event.note == 0) return;
  state.chan[ch].portaTarget = NoteToPitch(state.event.note, state.event.octave);
  PortaStep(ch, param, module, state);
}

void PortaStep(int ch, std::uint8_t, const Module&, PlayerState& state) {
  ChannelState& chan = state.chan[ch];
  if (chan.note == 0) return;
  const int base = NoteToPitch(chan.note, chan.octave);
  const int target = chan.portaTarget;
  const int step = chan.portaSpeed;  // the last non-zero parameter, not this event's
  int cur = base + chan.slideOffset;
  if (cur < target) {
    cur = std::min(cur + step, target);
  } else if (cur > target) {
    cur = std::max(cur - step, target);
  }
  chan.slideOffset = static_cast<std::int16_t>(cur - base);
  SetChannelPitch(ch, static_cast<std::int16_t>(cur));  // also once the target is reached
}

void ExtendedRow(int ch, std::uint8_t param, const Module& module, PlayerState& state) {
  const std::uint8_t t = Tens(param);
  if (t < extRowTable.size() && extRowTable[t]) extRowTable[t](ch, param, module, state);
}

void ExtendedTick(int ch, std::uint8_t param, const Module& module, PlayerState& state) {
  const std::uint8_t t = Tens(param);
  if (t < extTickTable.size() && extTickTable[t]) extTickTable[t](ch, param, module, state);
}

// BDh | DEPTH-AM | DEPTH-VIB | RHY | BD SD TOM CYM HH |; only the two depth bits are touched,
// and the other one goes back as an earlier write left it.
void SetTremoloDepth(int, std::uint8_t param, const Module&, PlayerState&) {
  depthFlags = Ones(param) != 0 ? static_cast<std::uint8_t>(depthFlags | 0x80)
                                : static_cast<std::uint8_t>(depthFlags & 0x7F);
  WriteOpl(0xBD, depthFlags);
}

void SetVibratoDepth(int, std::uint8_t param, const Module&, PlayerState&) {
  depthFlags = Ones(param) != 0 ? static_cast<std::uint8_t>(depthFlags | 0x40)
                                : static_cast<std::uint8_t>(depthFlags & 0xBF);
  WriteOpl(0xBD, depthFlags);
}

void VolumeUp(int ch, std::uint8_t param, const Module& module, PlayerState& state) {
  ChannelState& chan = state.chan[ch];
  chan.volume = static_cast<std::uint8_t>(std::min(chan.volume + Ones(param), int{kMaxVolume}));
  UpdateLevels(module, state, ch);
}

void VolumeDown(int ch, std::uint8_t param, const Module& module, PlayerState& state) {
  ChannelState& chan = state.chan[ch];
  chan.volume = static_cast<std::uint8_t>(std::max(chan.volume - Ones(param), 0));
  UpdateLevels(module, state, ch);
}

const std::array<EffectOperation, 16> rowEffectTable = {
    &ArpeggioReset, &SlideUp,         &SlideDown,  nullptr,      &SetVolume, &PositionJump,
    &PatternBreak,  &SetSpeedOrTempo, &PortaStart, &ExtendedRow, nullptr,    nullptr,
    nullptr,        nullptr,          nullptr,     nullptr};

const std::array<EffectOperation, 16> tickEffectTable = {
    &ArpeggioStep, &SlideUp, &SlideDown, nullptr,       nullptr, nullptr, nullptr, nullptr,
    &PortaStep,    &ExtendedTick, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Sub-commands 2 and 3 change the volume on every tick of the row, 4 and 5 once per row.
const std::array<EffectOperation, 10> extRowTable = {
    &SetTremoloDepth, &SetVibratoDepth, &VolumeUp, &VolumeDown, &VolumeUp, &VolumeDown,
    nullptr,          nullptr,          nullptr,   nullptr};

const std::array<EffectOperation, 10> extTickTable = {
    nullptr, nullptr, &VolumeUp, &VolumeDown, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr};

}  // namespace vornakle
