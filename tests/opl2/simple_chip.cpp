// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The direct model of the chip used as an oracle by the tests: the rules taken one by one.
#include <algorithm>
#include <bit>

#include "simple_chip.h"

#include <cmath>
#include <numbers>

namespace opl2test {
namespace {

using opl2::Convention;

struct Roms {
  std::array<std::uint16_t, 256> logSine, exponent;
};

const Roms& GetRoms() {
  static const Roms roms = [] {
    Roms r{};
    for (int i = 0; i < 256; ++i) {
      r.logSine[i] = static_cast<std::uint16_t>(
          std::lround(-std::log2(std::sin((i + 0.5) * std::numbers::pi / 512.0)) * 256.0));
      r.exponent[i] = static_cast<std::uint16_t>(std::lround(1024.0 * std::exp2((255 - i) / 256.0)));
    }
    return r;
  }();
  return roms;
}

constexpr std::uint8_t kMultTimesTwo[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
constexpr std::uint8_t kKslBase[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
constexpr std::uint8_t kKslShift[4] = {8, 1, 2, 0};

// Operator register offset (low five bits of 20h-35h, 40h-55h, ... E0h-F5h) -> slot 0..17,
// or -1 for the offsets the chip leaves unused (06, 07, 0E, 0F, 16-1F).
int SlotOfOffset(unsigned offset) {
  if (offset >= 0x16 || (offset & 7) >= 6) return -1;
  return static_cast<int>((offset >> 3) * 6 + (offset & 7));
}

constexpr std::uint8_t kKeyChannel = 1, kKeyDrum = 2, kKeyCsm = 4;

// Slots of the rhythm sounds (channel 7 modulator/carrier, channel 8 modulator/carrier).
constexpr int kSlotHiHat = 13, kSlotTomTom = 14, kSlotSnare = 16, kSlotCymbal = 17;

}  // namespace

SimpleChip::SimpleChip(Convention convention) : convention_(convention) { Reset(); }

void SimpleChip::Reset() {
  op_ = {};
  ch_ = {};
  for (int slot = 0; slot < kOperators; ++slot) {
    const int group = slot / 6, inGroup = slot % 6;
    op_[slot].channel = static_cast<std::uint8_t>(group * 3 + inGroup % 3);
    op_[slot].carrier = inGroup >= 3;
  }
  wse_ = csm_ = nts_ = false;
  bd_ = 0;
  timerPreset_[0] = timerPreset_[1] = 0;
  timerCount_[0] = timerCount_[1] = 0;
  timerRun_[0] = timerRun_[1] = false;
  timerMask_[0] = timerMask_[1] = false;
  timerFlag_[0] = timerFlag_[1] = false;
  csmPulse_ = false;
  sample_ = 0;
  output_.Reset();
  noise_ = 1;
  tremoloPos_ = vibratoPos_ = tremolo_ = 0;
}

std::uint8_t SimpleChip::ReadStatus() const {
  const bool irq = (timerFlag_[0] && !timerMask_[0]) || (timerFlag_[1] && !timerMask_[1]);
  return static_cast<std::uint8_t>(0x06 | (irq ? 0x80 : 0) | (timerFlag_[0] ? 0x40 : 0) |
                                   (timerFlag_[1] ? 0x20 : 0));
}

void SimpleChip::UpdateDrumKeys() {
  const bool rhythm = (bd_ & 0x20) != 0;
  auto set = [this](int slot, bool on) {
    op_[slot].key = static_cast<std::uint8_t>((op_[slot].key & ~kKeyDrum) | (on ? kKeyDrum : 0));
  };
  set(12, rhythm && (bd_ & 0x10));  // bass drum: both operators of channel 6
  set(15, rhythm && (bd_ & 0x10));
  set(kSlotSnare, rhythm && (bd_ & 0x08));
  set(kSlotTomTom, rhythm && (bd_ & 0x04));
  set(kSlotCymbal, rhythm && (bd_ & 0x02));
  set(kSlotHiHat, rhythm && (bd_ & 0x01));
}

void SimpleChip::Write(std::uint8_t reg, std::uint8_t value) {
  if (reg >= 0x20 && reg < 0xA0) {
    // 20h-35h | AM | VIB | EGT | KSR | MULT 3..0 |
    // 40h-55h | KSL 7..6 | TL 5..0 |
    // 60h-75h | AR 7..4 | DR 3..0 |
    // 80h-95h | SL 7..4 | RR 3..0 |
    const int slot = SlotOfOffset(reg & 0x1f);
    if (slot < 0) return;
    Operator& o = op_[slot];
    switch (reg & 0xe0) {
      case 0x20:
        o.am = value & 0x80;
        o.vib = value & 0x40;
        o.egt = value & 0x20;
        o.ksr = value & 0x10;
        o.mult = value & 0x0f;
        break;
      case 0x40:
        o.ksl = static_cast<std::uint8_t>(value >> 6);
        o.tl = value & 0x3f;
        break;
      case 0x60:
        o.ar = static_cast<std::uint8_t>(value >> 4);
        o.dr = value & 0x0f;
        break;
      default:
        o.sl = static_cast<std::uint8_t>(value >> 4);
        o.rr = value & 0x0f;
        break;
    }
    return;
  }
  if (reg >= 0xe0) {
    // E0h-F5h | - | WS 1..0 |
    const int slot = SlotOfOffset(reg - 0xe0u);
    if (slot >= 0) op_[slot].ws = value & 3;
    return;
  }
  const unsigned c = reg & 0x0f;
  switch (reg & 0xf0) {
    case 0xa0:
      // A0h-A8h | FNUM 7..0 |
      if (c < kChannels) ch_[c].fnum = static_cast<std::uint16_t>((ch_[c].fnum & 0x300) | value);
      return;
    case 0xb0:
      if (reg == 0xbd) {
        // BDh | AM depth | VIB depth | RHY | BD | SD | TOM | TC | HH |
        bd_ = value;
        UpdateDrumKeys();
        return;
      }
      // B0h-B8h | - - | KON | BLOCK 4..2 | FNUM 9..8 |
      if (c < kChannels) {
        Channel& ch = ch_[c];
        ch.fnum = static_cast<std::uint16_t>((ch.fnum & 0xff) | ((value & 3) << 8));
        ch.block = (value >> 2) & 7;
        for (Operator& o : op_) {
          if (o.channel != c) continue;
          o.key = static_cast<std::uint8_t>((o.key & ~kKeyChannel) | ((value & 0x20) ? kKeyChannel : 0));
        }
      }
      return;
    case 0xc0:
      // C0h-C8h | - - - - | FB 3..1 | CON |
      if (c < kChannels) {
        ch_[c].fb = (value >> 1) & 7;
        ch_[c].con = value & 1;
      }
      return;
    default:
      break;
  }
  switch (reg) {
    case 0x01:
      // 01h | - - | WSE | test bits |
      wse_ = value & 0x20;
      return;
    case 0x02:
      timerPreset_[0] = value;
      return;
    case 0x03:
      timerPreset_[1] = value;
      return;
    case 0x04:
      // 04h | IRQ-RESET | MASK T1 | MASK T2 | - - - | ST2 | ST1 |
      if (value & 0x80) {
        timerFlag_[0] = timerFlag_[1] = false;
        return;
      }
      timerMask_[0] = value & 0x40;
      timerMask_[1] = value & 0x20;
      for (int t = 0; t < 2; ++t) {
        const bool run = value & (1 << t);
        if (run && !timerRun_[t]) timerCount_[t] = timerPreset_[t];
        timerRun_[t] = run;
      }
      return;
    case 0x08:
      // 08h | CSM | NTS | - - - - - - |
      csm_ = value & 0x80;
      nts_ = value & 0x40;
      return;
    default:
      return;
  }
}

void SimpleChip::ClockTimers() {
  // Timer 1 counts every 4 samples (80.5 us), timer 2 every 16 (321.8 us).
  for (int t = 0; t < 2; ++t) {
    const std::uint64_t period = t == 0 ? 4 : 16;
    if (sample_ % period != period - 1 || !timerRun_[t]) continue;
    if (++timerCount_[t] <= 0xff) continue;
    timerCount_[t] = timerPreset_[t];
    if (!timerMask_[t]) timerFlag_[t] = true;
    if (t == 0 && csm_) csmPulse_ = true;
  }
}

void SimpleChip::ProcessOperator(int slot, int parity, unsigned envZ, unsigned envQ, int tremolo) {
  const Roms& roms = GetRoms();
  Operator& o = op_[slot];
  Channel& ch = ch_[o.channel];
  const bool rhythm = (bd_ & 0x20) != 0;
  const bool drumChannel = rhythm && o.channel >= 7;

  // 1. Feedback from the operator's own last two outputs (modulators of melodic channels).
  int fbMod = 0;
  if (!o.carrier && !drumChannel && ch.fb != 0) fbMod = (o.prevOut + o.out) >> (9 - ch.fb);
  o.prevOut = o.out;

  // 2. Envelope. The attenuation of this output comes from the level before this step.
  const unsigned keyCode = 2u * ch.block + ((ch.fnum >> (nts_ ? 8 : 9)) & 1);
  int kslAtt = 4 * kKslBase[ch.fnum >> 6] - 32 * (8 - ch.block);
  if (kslAtt < 0) kslAtt = 0;
  const int attenuation =
      o.level + 4 * o.tl + (kslAtt >> kKslShift[o.ksl]) + (o.am ? tremolo : 0);

  const bool keyOn = o.key != 0;
  const bool accepted = keyOn && o.state == EnvState::kRelease;
  unsigned rateReg;
  if (accepted) {
    rateReg = o.ar;
  } else {
    switch (o.state) {
      case EnvState::kAttack: rateReg = o.ar; break;
      case EnvState::kDecay: rateReg = o.dr; break;
      case EnvState::kSustain: rateReg = o.egt ? 0 : o.rr; break;
      default: rateReg = o.rr; break;
    }
  }
  unsigned step = 0, rateHi = 0;
  if (rateReg != 0) {
    const unsigned rate = 4 * rateReg + (o.ksr ? keyCode : keyCode >> 2);
    rateHi = std::min(rate >> 2, 15u);
    const unsigned rateLo = rate & 3;
    if (rateHi <= 11) {
      if (parity) {
        const unsigned sum = rateHi + envZ;
        if (sum == 12) step = 1;
        else if (sum == 13) step = (rateLo >> 1) & 1;
        else if (sum == 14) step = rateLo & 1;
      }
    } else {
      static constexpr std::uint8_t kExtra[4] = {0x0, 0x1, 0x5, 0x7};  // bit Q set: one more
      step = rateHi - 12 + ((kExtra[rateLo] >> envQ) & 1);
      if (step > 3) step = 3;
      if (step == 0) step = static_cast<unsigned>(parity);
    }
  }
  int level = o.level;
  if (accepted && rateHi == 15) level = 0;
  const bool off = (o.level & 0x1f8) == 0x1f8;
  if (o.state != EnvState::kAttack && !accepted && off) level = 511;
  int inc = 0;
  const unsigned sustain = o.sl == 15 ? 31u : o.sl;
  switch (o.state) {
    case EnvState::kAttack:
      if (o.level == 0) o.state = EnvState::kDecay;
      else if (keyOn && step > 0 && rateHi != 15) inc = (~o.level) >> (4 - step);
      break;
    case EnvState::kDecay:
      if (static_cast<unsigned>(level >> 4) == sustain) o.state = EnvState::kSustain;
      else if (!off && !accepted && step > 0) inc = 1 << (step - 1);
      break;
    default:
      if (!off && !accepted && step > 0) inc = 1 << (step - 1);
      break;
  }
  o.level = static_cast<std::uint16_t>((level + inc) & 0x1ff);
  if (accepted) o.state = EnvState::kAttack;
  if (!keyOn) o.state = EnvState::kRelease;

  // 3. Phase: this output uses the accumulator before its increment.
  unsigned fnum = ch.fnum;
  if (o.vib) {
    unsigned range = fnum >> 7;
    if ((vibratoPos_ & 3) == 0) range = 0;
    else if (vibratoPos_ & 1) range >>= 1;
    if (!(bd_ & 0x40)) range >>= 1;
    fnum = (vibratoPos_ & 4) ? fnum - range : fnum + range;
  }
  const unsigned increment = ((((fnum << ch.block) >> 1) * kMultTimesTwo[o.mult]) >> 1);
  unsigned phaseOut = (o.phase >> 9) & 0x3ff;
  if (accepted) o.phase = 0;
  o.phase = (o.phase + increment) & 0x7ffff;

  if (rhythm && (slot == kSlotHiHat || slot == kSlotSnare || slot == kSlotCymbal)) {
    const unsigned hh = slot == kSlotHiHat ? phaseOut : ch_[7].phaseOut[0];
    const unsigned tc = slot == kSlotCymbal ? phaseOut : ch_[8].phaseOut[1];
    const unsigned noiseBit = noise_ & 1;
    const unsigned mix = (((hh >> 2) ^ (hh >> 7)) | ((hh >> 3) ^ (tc >> 5)) | ((tc >> 3) ^ (tc >> 5))) & 1;
    ch.phaseOut[o.carrier ? 1 : 0] = static_cast<std::uint16_t>(phaseOut);
    if (slot == kSlotHiHat) phaseOut = (mix << 9) | ((mix ^ noiseBit) ? 0xd0u : 0x34u);
    else if (slot == kSlotSnare) phaseOut = (((hh >> 8) & 1) << 9) | ((((hh >> 8) ^ noiseBit) & 1) << 8);
    else phaseOut = (mix << 9) | 0x80;
  } else {
    ch.phaseOut[o.carrier ? 1 : 0] = static_cast<std::uint16_t>(phaseOut);
  }
  // The noise LFSR steps once per slot.
  const std::uint32_t noiseIn = (noise_ ^ (noise_ >> 14)) & 1;
  noise_ = (noise_ >> 1) | (noiseIn << 22);

  // 4. Output: waveform lookup at phase + modulation, attenuate in the log domain, exponentiate.
  int modulation = fbMod;
  if (o.carrier && !drumChannel && !ch.con) {
    const Operator& m = op_[slot - 3];
    modulation = convention_ == Convention::kCard ? m.prevOut : m.out;
  }
  const unsigned p = (phaseOut + static_cast<unsigned>(modulation)) & 0x3ff;
  const unsigned wave = wse_ ? o.ws : 0;
  unsigned logValue;
  bool negative = false;
  const unsigned quarter = (p & 0x100) ? (~p & 0xff) : (p & 0xff);
  switch (wave) {
    case 0:
      logValue = roms.logSine[quarter];
      negative = p & 0x200;
      break;
    case 1:
      logValue = (p & 0x200) ? 0x1000 : roms.logSine[quarter];
      break;
    case 2:
      logValue = roms.logSine[quarter];
      break;
    default:
      logValue = (p & 0x100) ? 0x1000 : roms.logSine[p & 0xff];
      break;
  }
  unsigned total = logValue + 8u * static_cast<unsigned>(attenuation);
  if (total > 0x1fff) total = 0x1fff;
  const int magnitude = (2 * roms.exponent[total & 0xff]) >> (total >> 8);
  o.out = static_cast<std::int16_t>(negative ? ~magnitude : magnitude);
}

void SimpleChip::StepSample(std::int16_t* out) {
  // The envelope counter as the envelope logic sees it in this sample, and its two derived
  // values: Z (1 + lowest set bit of the low 13 bits, 0 if none) and Q (its low two bits).
  const int parity = static_cast<int>(sample_ & 1);
  const std::uint64_t half = sample_ >> 1;
  const std::uint64_t counter = half > 0 ? half - 1 : 0;
  const unsigned low13 = static_cast<unsigned>(counter & 0x1fff);
  const unsigned envZ = low13 ? static_cast<unsigned>(std::countr_zero(low13)) + 1 : 0;
  const unsigned envQ = static_cast<unsigned>(counter & 3);
  const int tremolo = tremolo_;

  // The CSM pulse keys every operator for this one sample.
  if (csmPulse_) {
    for (Operator& o : op_) o.key |= kKeyCsm;
  }
  for (int slot = 0; slot < kOperators; ++slot) ProcessOperator(slot, parity, envZ, envQ, tremolo);
  if (csmPulse_) {
    for (Operator& o : op_) o.key &= static_cast<std::uint8_t>(~kKeyCsm);
    csmPulse_ = false;
  }

  const bool rhythm = (bd_ & 0x20) != 0;
  int mix = 0;
  for (int c = 0; c < kChannels; ++c) {
    const int modSlot = (c / 3) * 6 + c % 3;
    const Operator& m = op_[modSlot];
    const Operator& car = op_[modSlot + 3];
    if (rhythm && c >= 6) {
      mix += c == 6 ? 2 * car.out : 2 * (m.out + car.out);
      continue;
    }
    const int modOut = convention_ == Convention::kCard ? m.prevOut : m.out;
    mix += ch_[c].con ? modOut + car.out : car.out;
  }
  mix = std::clamp(mix, -32768, 32767);
  if (convention_ == Convention::kCard) {
    // YM3014B: 10-bit mantissa, the exponent drops one more low bit for every doubling past 512.
    int shift = 0;
    while (shift < 6 && ((mix >> shift) < -512 || (mix >> shift) > 511)) ++shift;
    mix = (mix >> shift) * (1 << shift);
  }
  *out = static_cast<std::int16_t>(mix);

  if ((sample_ & 63) == 63) tremoloPos_ = static_cast<std::uint8_t>((tremoloPos_ + 1) % 210);
  { const int triangle = tremoloPos_ < 105 ? tremoloPos_ : 210 - tremoloPos_;
  tremolo_ = static_cast<std::uint8_t>(triangle >> ((bd_ & 0x80) ? 2 : 4)); }
  // The tremolo amount is latched here, with the depth bit of this moment: a depth write acts
  // from the sample after the next one, like a phase or level change.
  const int triangle = tremoloPos_ < 105 ? tremoloPos_ : 210 - tremoloPos_;
  tremolo_ = static_cast<std::uint8_t>(triangle >> ((bd_ & 0x80) ? 2 : 4));
  if ((sample_ & 1023) == 1023) vibratoPos_ = static_cast<std::uint8_t>((vibratoPos_ + 1) & 7);
  ClockTimers();
  ++sample_;
}

void SimpleChip::Generate(std::int16_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) StepSample(out + i);
  // The card's output stage follows the DAC; it is the chip library's own, tested on its own.
  if (convention_ == Convention::kCard) output_.Process(out, n);
}

}  // namespace opl2test
