// The YM3812 core: register decoding into per-operator values ready for the sample loop, and the
// per-sample work of the 18 operator slots. A register write recomputes what it changes (rates,
// phase increment, attenuation base, waveform), so a sample only adds, looks up and steps.
#include <algorithm>
#include <bit>

#include "opl2/opl2.h"
#include "opl2/tables.h"

namespace opl2 {
namespace {

// Operator register offset (low five bits of 20h-35h, 40h-55h, ... E0h-F5h) -> slot 0..17,
// or -1 for the offsets the chip leaves unused (06, 07, 0E, 0F, 16-1F).
int SlotOfOffset(unsigned offset) {
  if (offset >= 0x16 || (offset & 7) >= 6) return -1;
  return static_cast<int>((offset >> 3) * 6 + (offset & 7));
}

// Slot order per sample: modulators of channels 0-2, their carriers, channels 3-5 likewise, ...
int ChannelOfSlot(int slot) { return (slot / 6) * 3 + slot % 3; }
constexpr int kModulatorSlot[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};  // carrier = modulator + 3

constexpr std::uint8_t kKeyChannel = 1, kKeyDrum = 2, kKeyCsm = 4;

// Slots of the rhythm sounds (channel 6 both, 7 modulator/carrier, 8 modulator/carrier).
constexpr int kSlotBassModulator = 12, kSlotBassCarrier = 15;
constexpr int kSlotHiHat = 13, kSlotTomTom = 14, kSlotSnare = 16, kSlotCymbal = 17;

// A level this high (top six bits set) outside attack means the operator is off.
constexpr unsigned kLevelOff = 504;
// From this attenuation on the exponent gives 0 for any waveform value (8 x 384 = 12 octaves).
constexpr unsigned kAttenuationSilent = 384;

// Envelope rate column for a 4-bit rate register and the key-scale offset: 4 R + offset, with
// the octave part capped at 15; rate 0 never steps, whatever the key scaling.
std::uint8_t RateColumn(unsigned rateReg, unsigned keyScale) {
  if (rateReg == 0) return 0;
  const unsigned rate = 4 * rateReg + keyScale;
  return static_cast<std::uint8_t>(rate >= 60 ? 60 + (rate & 3) : rate);
}
constexpr unsigned kColumnInstant = 60;  // octave part 15: attack completes on the key-on

// Waveform lookup at phase p, attenuation added in the log domain, exponentiated; a negative
// half gives the bit inverse of the magnitude.
[[gnu::always_inline]] inline std::int16_t OperatorOutput(const std::uint16_t* wave, unsigned p, unsigned attenuation,
                                   const std::uint16_t* exponent) {
  const unsigned w = wave[p & 0x3ff];
  const int negative = -static_cast<int>(w >> 15);
  if (attenuation >= kAttenuationSilent) return static_cast<std::int16_t>(negative);
  const unsigned total = std::min((w & 0x1fffu) + (attenuation << 3), 0x1fffu);
  const int magnitude = exponent[total & 0xff] >> (total >> 8);
  return static_cast<std::int16_t>(magnitude ^ negative);
}

}  // namespace

Chip::Chip(Convention convention) : convention_(convention) { Reset(); }

void Chip::Reset() {
  op_ = {};
  ch_ = {};
  wse_ = csm_ = nts_ = false;
  bd_ = 0;
  timerPreset_[0] = timerPreset_[1] = 0;
  timerCount_[0] = timerCount_[1] = 0;
  timerRun_[0] = timerRun_[1] = false;
  timerMask_[0] = timerMask_[1] = false;
  timerFlag_[0] = timerFlag_[1] = false;
  csmPulse_ = false;
  sample_ = 0;
  noise_ = 1;
  tremoloPos_ = vibratoPos_ = tremolo_ = 0;
  for (int c = 0; c < kChannels; ++c) UpdateChannel(c);
}

std::uint8_t Chip::ReadStatus() const {
  const bool irq = (timerFlag_[0] && !timerMask_[0]) || (timerFlag_[1] && !timerMask_[1]);
  return static_cast<std::uint8_t>(0x06 | (irq ? 0x80 : 0) | (timerFlag_[0] ? 0x40 : 0) |
                                   (timerFlag_[1] ? 0x20 : 0));
}

void Chip::UpdateOperator(Operator& o) {
  const int slot = static_cast<int>(&o - op_.data());
  const Channel& ch = ch_[ChannelOfSlot(slot)];
  const Tables& tables = GetTables();

  o.amMask = (o.reg20 & 0x80) ? 0xff : 0;
  o.wave = tables.waves[wse_ ? o.ws : 0].data();

  // Phase increment: F (with the vibrato offset) shifted by BLOCK and halved, times twice MULT,
  // halved again, truncating each time.
  unsigned fnum = ch.fnum;
  if (o.reg20 & 0x40) {
    // Vibrato: 8 positions of offset 0, d/2, d, d/2, 0, -d/2, -d, -d/2 with d the top three
    // F-number bits, halved again for the shallow depth.
    unsigned range = fnum >> 7;
    if ((vibratoPos_ & 3) == 0) range = 0;
    else if (vibratoPos_ & 1) range >>= 1;
    if (!(bd_ & 0x40)) range >>= 1;
    fnum = (vibratoPos_ & 4) ? fnum - range : fnum + range;
  }
  o.increment = (((fnum << ch.block) >> 1) * kMultTimesTwo[o.reg20 & 0x0f]) >> 1;

  // Rates: the key code (2 BLOCK + one F-number bit chosen by NTS) adds in full with KSR, else
  // a quarter of it.
  const unsigned keyCode = 2u * ch.block + ((ch.fnum >> (nts_ ? 8 : 9)) & 1);
  const unsigned keyScale = (o.reg20 & 0x10) ? keyCode : keyCode >> 2;
  o.rate[kAttack] = RateColumn(o.reg60 >> 4, keyScale);
  o.rate[kDecay] = RateColumn(o.reg60 & 0x0f, keyScale);
  o.rate[kRelease] = RateColumn(o.reg80 & 0x0f, keyScale);
  o.rate[kSustain] = (o.reg20 & 0x20) ? 0 : o.rate[kRelease];  // EGT holds the sustain level
  const unsigned sl = o.reg80 >> 4;
  o.sustain = static_cast<std::uint8_t>(sl == 15 ? 31 : sl);

  // Attenuation base: 4 TL plus the KSL share of the key-scale attenuation of this pitch.
  int ksl = 4 * kKslBase[ch.fnum >> 6] - 32 * (8 - ch.block);
  if (ksl < 0) ksl = 0;
  o.attBase = static_cast<std::uint16_t>(4 * (o.reg40 & 0x3f) + (ksl >> kKslShift[o.reg40 >> 6]));
}

void Chip::UpdateChannel(int c) {
  UpdateOperator(op_[kModulatorSlot[c]]);
  UpdateOperator(op_[kModulatorSlot[c] + 3]);
}

void Chip::UpdateDrumKeys() {
  const bool rhythm = (bd_ & 0x20) != 0;
  auto set = [this](int slot, bool on) {
    op_[slot].key = static_cast<std::uint8_t>((op_[slot].key & ~kKeyDrum) | (on ? kKeyDrum : 0));
  };
  set(kSlotBassModulator, rhythm && (bd_ & 0x10));  // the bass drum keys both of channel 6
  set(kSlotBassCarrier, rhythm && (bd_ & 0x10));
  set(kSlotSnare, rhythm && (bd_ & 0x08));
  set(kSlotTomTom, rhythm && (bd_ & 0x04));
  set(kSlotCymbal, rhythm && (bd_ & 0x02));
  set(kSlotHiHat, rhythm && (bd_ & 0x01));
}

void Chip::Write(std::uint8_t reg, std::uint8_t value) {
  if (reg >= 0x20 && reg < 0xa0) {
    // 20h-35h | AM | VIB | EGT | KSR | MULT 3..0 |
    // 40h-55h | KSL 7..6 | TL 5..0 |
    // 60h-75h | AR 7..4 | DR 3..0 |
    // 80h-95h | SL 7..4 | RR 3..0 |
    const int slot = SlotOfOffset(reg & 0x1f);
    if (slot < 0) return;
    Operator& o = op_[slot];
    switch (reg & 0xe0) {
      case 0x20: o.reg20 = value; break;
      case 0x40: o.reg40 = value; break;
      case 0x60: o.reg60 = value; break;
      default: o.reg80 = value; break;
    }
    UpdateOperator(o);
    return;
  }
  if (reg >= 0xe0) {
    // E0h-F5h | - | WS 1..0 |   kept while WSE is off, used again when it comes back
    const int slot = SlotOfOffset(reg - 0xe0u);
    if (slot < 0) return;
    op_[slot].ws = value & 3;
    UpdateOperator(op_[slot]);
    return;
  }
  const int c = reg & 0x0f;
  switch (reg & 0xf0) {
    case 0xa0:
      // A0h-A8h | FNUM 7..0 |
      if (c >= kChannels) return;
      ch_[c].fnum = static_cast<std::uint16_t>((ch_[c].fnum & 0x300) | value);
      UpdateChannel(c);
      return;
    case 0xb0:
      if (reg == 0xbd) {
        // BDh | AM depth | VIB depth | RHY | BD | SD | TOM | TC | HH |
        bd_ = value;
        UpdateDrumKeys();
        for (Operator& o : op_) UpdateOperator(o);  // vibrato depth
        return;
      }
      // B0h-B8h | - - | KON | BLOCK 4..2 | FNUM 9..8 |
      if (c >= kChannels) return;
      ch_[c].fnum = static_cast<std::uint16_t>((ch_[c].fnum & 0xff) | ((value & 3) << 8));
      ch_[c].block = (value >> 2) & 7;
      for (Operator* o : {&op_[kModulatorSlot[c]], &op_[kModulatorSlot[c] + 3]})
        o->key = static_cast<std::uint8_t>((o->key & ~kKeyChannel) | ((value & 0x20) ? kKeyChannel : 0));
      UpdateChannel(c);
      return;
    case 0xc0: {
      // C0h-C8h | - - - - | FB 3..1 | CON |
      if (c >= kChannels) return;
      const unsigned fb = (value >> 1) & 7;
      ch_[c].fbShift = static_cast<std::uint8_t>(fb ? 9 - fb : 0);
      ch_[c].con = value & 1;
      return;
    }
    default:
      break;
  }
  switch (reg) {
    case 0x01:
      // 01h | - - | WSE | test bits |
      wse_ = value & 0x20;
      for (Operator& o : op_) UpdateOperator(o);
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
      for (Operator& o : op_) UpdateOperator(o);
      return;
    default:
      return;
  }
}

void Chip::ClockTimers(std::uint64_t sample) {
  // At the end of a sample: timer 1 counts every 4 samples (80.5 us), timer 2 every 16 (321.8 us).
  for (int t = 0; t < 2; ++t) {
    const std::uint64_t period = t == 0 ? 4 : 16;
    if (sample % period != period - 1 || !timerRun_[t]) continue;
    if (++timerCount_[t] <= 0xff) continue;
    timerCount_[t] = timerPreset_[t];
    if (!timerMask_[t]) timerFlag_[t] = true;
    if (t == 0 && csm_) csmPulse_ = true;
  }
}

// One operator's running state, held in registers while a block of samples is rendered.
struct Chip::Voice {
  std::uint32_t phase, increment;
  int out, prevOut;
  unsigned level, state, attenuation, sustain, phaseOut;
  bool keyOn;
  const std::uint16_t* wave;
  const std::uint8_t* rate;

  Voice(const Operator& o, unsigned tremolo)
      : phase(o.phase), increment(o.increment), out(o.out), prevOut(o.prevOut), level(o.level),
        state(o.state), attenuation(o.attBase + (tremolo & o.amMask)), sustain(o.sustain),
        phaseOut(o.phaseOut), keyOn(o.key != 0), wave(o.wave), rate(o.rate) {}

  void StoreTo(Operator& o) const {
    o.phase = phase;
    o.out = static_cast<std::int16_t>(out);
    o.prevOut = static_cast<std::int16_t>(prevOut);
    o.level = static_cast<std::uint16_t>(level);
    o.state = static_cast<std::uint8_t>(state);
    o.phaseOut = static_cast<std::uint16_t>(phaseOut);
  }

  // Steps the envelope; returns the attenuation of this sample's output, formed from the level
  // before the step. The order of the checks is the die's: key-on, the off test, the state.
  // Sets accepted when a key-on is taken this sample (the phase then restarts).
  [[gnu::always_inline]] inline unsigned StepEnvelope(const std::uint8_t* steps, bool& accepted) {
    const unsigned before = level;
    if (state == kRelease && !keyOn) {
      // Every silent or releasing operator.
      accepted = false;
      level = before >= kLevelOff ? 511 : before + ((1u << steps[rate[kRelease]]) >> 1);
      return before + attenuation;
    }
    accepted = keyOn && state == kRelease;
    const unsigned column = rate[accepted ? unsigned{kAttack} : state];
    const unsigned step = steps[column];
    unsigned next = before;
    if (accepted && column >= kColumnInstant) next = 0;
    const bool off = before >= kLevelOff;
    if (state != kAttack && !accepted && off) next = 511;
    int inc = 0;
    switch (state) {
      case kAttack:  // exponential approach to 0; stalls at the instant rate outside a key-on
        if (before == 0) {
          state = kDecay;
        } else if (keyOn && step > 0 && column < kColumnInstant) {
          inc = ~static_cast<int>(before) >> (4 - step);
        }
        break;
      case kDecay:  // until level / 16 equals the sustain value exactly
        if ((next >> 4) == sustain) state = kSustain;
        else if (!off && !accepted) inc = static_cast<int>((1u << step) >> 1);
        break;
      default:
        if (!off && !accepted) inc = static_cast<int>((1u << step) >> 1);
        break;
    }
    level = static_cast<unsigned>(static_cast<int>(next) + inc) & 0x1ff;
    if (accepted) state = kAttack;
    if (!keyOn) state = kRelease;  // a key-off acts at the end of the sample
    return before + attenuation;
  }

  // The phase of this sample's output is the accumulator before its increment; an accepted
  // key-on restarts it from 0 after that.
  [[gnu::always_inline]] inline unsigned StepPhase(bool accepted) {
    phaseOut = phase >> 9;
    phase = ((accepted ? 0 : phase) + increment) & 0x7ffff;
    return phaseOut;
  }

  // Envelope, phase and output of one sample, the wave read at phase + modulation.
  [[gnu::always_inline]] inline void Step(const std::uint8_t* steps, int modulation, const std::uint16_t* exponent) {
    bool accepted;
    const unsigned att = StepEnvelope(steps, accepted);
    out = OperatorOutput(wave, StepPhase(accepted) + static_cast<unsigned>(modulation), att, exponent);
  }
};

// What every channel of a block of samples shares: the envelope step row of each sample, the
// tremolo amount (constant within a block) and the mix being summed.
struct Chip::Block {
  static constexpr int kMaxSamples = 64;  // the tremolo period step: blocks never straddle one
  int n = 0;
  unsigned tremolo = 0;
  const std::uint16_t* exponent = nullptr;
  const std::uint8_t* steps[kMaxSamples];
  int mix[kMaxSamples];
};

// One melodic channel over a block: per sample the modulator (with feedback), then the carrier.
// With kCard the carrier and the additive mix take the modulator's previous output.
template <bool kCard, bool kAdditive>
void Chip::RenderChannel(int c, Block& block) {
  Operator& mo = op_[kModulatorSlot[c]];
  Operator& co = op_[kModulatorSlot[c] + 3];
  Voice m(mo, block.tremolo), car(co, block.tremolo);
  const unsigned fbShift = ch_[c].fbShift;
  const std::uint16_t* exponent = block.exponent;
  for (int i = 0; i < block.n; ++i) {
    const std::uint8_t* steps = block.steps[i];
    const int feedback = fbShift ? (m.prevOut + m.out) >> fbShift : 0;
    m.prevOut = m.out;
    m.Step(steps, feedback, exponent);
    const int modOut = kCard ? m.prevOut : m.out;
    car.prevOut = car.out;
    car.Step(steps, kAdditive ? 0 : modOut, exponent);
    block.mix[i] += kAdditive ? modOut + car.out : car.out;
  }
  m.StoreTo(mo);
  car.StoreTo(co);
}

template <bool kCard>
void Chip::RenderMelodic(int c, Block& block) {
  if (ch_[c].con) RenderChannel<kCard, true>(c, block);
  else RenderChannel<kCard, false>(c, block);
}

// Channels 6-8 in rhythm mode over a block: the bass drum (channel 6's voice), hi-hat and snare
// (channel 7), tom-tom and top cymbal (channel 8), each output doubled. The drums of channels 7
// and 8 have no modulation input; hi-hat, snare and cymbal build their phase from bits of the
// hi-hat and cymbal phases and the noise generator, so the three channels run together.
template <bool kCard>
void Chip::RenderRhythm(Block& block) {
  const std::uint16_t* exponent = block.exponent;
  Voice bm(op_[kSlotBassModulator], block.tremolo), bc(op_[kSlotBassCarrier], block.tremolo);
  Voice hh(op_[kSlotHiHat], block.tremolo), tt(op_[kSlotTomTom], block.tremolo);
  Voice sd(op_[kSlotSnare], block.tremolo), tc(op_[kSlotCymbal], block.tremolo);
  const unsigned fbShift = ch_[6].fbShift;
  const bool bassAdditive = ch_[6].con;
  std::uint32_t noise = noise_;
  const auto cymbalMix = [](unsigned hhPhase, unsigned tcPhase) {
    return (((hhPhase >> 2) ^ (hhPhase >> 7)) | ((hhPhase >> 3) ^ (tcPhase >> 5)) |
            ((tcPhase >> 3) ^ (tcPhase >> 5))) & 1;
  };
  for (int i = 0; i < block.n; ++i) {
    const std::uint8_t* steps = block.steps[i];
    bool accepted;
    // Bass drum: a normal two-operator voice, but only the carrier is heard.
    const int feedback = fbShift ? (bm.prevOut + bm.out) >> fbShift : 0;
    bm.prevOut = bm.out;
    bm.Step(steps, feedback, exponent);
    bc.prevOut = bc.out;
    bc.Step(steps, bassAdditive ? 0 : (kCard ? bm.prevOut : bm.out), exponent);

    // The noise generator steps once per slot: hi-hat (slot 13) and snare (slot 16) see the
    // bit that many steps into this sample, which is that bit of the state at its start.
    const unsigned noiseHiHat = (noise >> kSlotHiHat) & 1, noiseSnare = (noise >> kSlotSnare) & 1;

    // Hi-hat: its own phase bits with the cymbal's of the last sample (that slot comes later).
    hh.prevOut = hh.out;
    unsigned att = hh.StepEnvelope(steps, accepted);
    const unsigned hhPhase = hh.StepPhase(accepted);
    const unsigned hhMix = cymbalMix(hhPhase, tc.phaseOut);
    hh.out = OperatorOutput(hh.wave, (hhMix << 9) | ((hhMix ^ noiseHiHat) ? 0xd0u : 0x34u), att, exponent);

    tt.prevOut = tt.out;
    tt.Step(steps, 0, exponent);

    // Snare: hi-hat phase bit 8 and the noise.
    sd.prevOut = sd.out;
    att = sd.StepEnvelope(steps, accepted);
    sd.StepPhase(accepted);
    const unsigned bit8 = (hhPhase >> 8) & 1;
    sd.out = OperatorOutput(sd.wave, (bit8 << 9) | ((bit8 ^ noiseSnare) << 8), att, exponent);

    // Top cymbal: the same phase-bit mix as the hi-hat, of this sample.
    tc.prevOut = tc.out;
    att = tc.StepEnvelope(steps, accepted);
    const unsigned tcMix = cymbalMix(hhPhase, tc.StepPhase(accepted));
    tc.out = OperatorOutput(tc.wave, (tcMix << 9) | 0x80, att, exponent);

    block.mix[i] += 2 * (bc.out + hh.out + sd.out + tt.out + tc.out);
    noise = StepNoise(noise);
  }
  bm.StoreTo(op_[kSlotBassModulator]);
  bc.StoreTo(op_[kSlotBassCarrier]);
  hh.StoreTo(op_[kSlotHiHat]);
  tt.StoreTo(op_[kSlotTomTom]);
  sd.StoreTo(op_[kSlotSnare]);
  tc.StoreTo(op_[kSlotCymbal]);
}

// Samples from the current one that fit in one block: up to the next tremolo step (every 64
// samples, the vibrato steps on those boundaries too), and a single sample when something
// changes from one sample to the next: a CSM key pulse, or a tremolo depth written since the
// amount was latched. In CSM mode a block also ends on the sample where timer 1 overflows.
std::size_t Chip::BlockLength(std::size_t wanted) const {
  std::size_t n = std::min<std::size_t>(wanted, Block::kMaxSamples - (sample_ & 63));
  if (csmPulse_ || TremoloAmount() != tremolo_) return 1;
  if (csm_ && timerRun_[0]) {
    const std::uint64_t firstTick = sample_ + ((3 - (sample_ & 3)) & 3);
    const std::uint64_t overflow = firstTick + 4 * (255u - timerCount_[0]);
    n = std::min<std::size_t>(n, static_cast<std::size_t>(overflow - sample_ + 1));
  }
  return n;
}

unsigned Chip::TremoloAmount() const {
  const unsigned triangle = tremoloPos_ < 105 ? tremoloPos_ : 210u - tremoloPos_;
  return triangle >> ((bd_ & 0x80) ? 2 : 4);
}

std::uint32_t Chip::StepNoise(std::uint32_t noise) {
  // 18 steps of the LFSR (x^23 + x^14 + 1, shifting right), in two runs of nine: the nine new
  // bits of a run depend only on bits that are still the old ones.
  for (int run = 0; run < 2; ++run) {
    const std::uint32_t fresh = (noise ^ (noise >> 14)) & 0x1ff;
    noise = (noise >> 9) | (fresh << 14);
  }
  return noise;
}

template <bool kCard>
void Chip::GenerateSamples(std::int16_t* out, std::size_t n) {
  const Tables& tables = GetTables();
  Block block;
  block.exponent = tables.exponent.data();
  while (n > 0) {
    block.n = static_cast<int>(BlockLength(n));
    block.tremolo = tremolo_;
    for (int i = 0; i < block.n; ++i) {
      // The envelope counter as the envelope logic sees it in this sample (it advances every
      // other sample, one pair late), and its two derived values: Z = 1 + its lowest set bit
      // among the low 13 (0 if none) and Q = its low two bits.
      const std::uint64_t sample = sample_ + static_cast<unsigned>(i);
      const std::uint64_t pair = sample >> 1;
      const std::uint64_t counter = pair > 0 ? pair - 1 : 0;
      const unsigned low13 = static_cast<unsigned>(counter & 0x1fff);
      const unsigned z = low13 ? static_cast<unsigned>(std::countr_zero(low13)) + 1 : 0;
      block.steps[i] = tables.envelopeStep[EnvelopeRow(static_cast<unsigned>(sample & 1), z,
                                                       static_cast<unsigned>(counter & 3))].data();
      block.mix[i] = 0;
    }

    // The CSM pulse keys every operator for this one sample.
    const bool csm = csmPulse_;
    if (csm) {
      for (Operator& o : op_) o.key |= kKeyCsm;
    }
    const bool rhythm = (bd_ & 0x20) != 0;
    for (int c = 0; c < (rhythm ? 6 : kChannels); ++c) RenderMelodic<kCard>(c, block);
    if (rhythm) RenderRhythm<kCard>(block);
    for (int i = 0; i < block.n; ++i) noise_ = StepNoise(noise_);
    if (csm) {
      for (Operator& o : op_) o.key &= static_cast<std::uint8_t>(~kKeyCsm);
      csmPulse_ = false;
    }

    for (int i = 0; i < block.n; ++i) {
      int mix = std::clamp(block.mix[i], -32768, 32767);
      if (kCard) {
        // YM3014B: 10-bit mantissa; every doubling past 512 drops one more low bit (at most 6).
        const unsigned magnitude = static_cast<unsigned>(mix ^ (mix >> 31));
        const int shift = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
        mix = (mix >> shift) * (1 << shift);
      }
      out[i] = static_cast<std::int16_t>(mix);
    }

    // End of the block's samples: timers, then the LFOs.
    if (timerRun_[0] || timerRun_[1]) {
      for (int i = 0; i < block.n; ++i) ClockTimers(sample_ + static_cast<unsigned>(i));
    }
    sample_ += static_cast<unsigned>(block.n);
    if ((sample_ & 63) == 0) {
      tremoloPos_ = static_cast<std::uint8_t>((tremoloPos_ + 1) % 210);
      if ((sample_ & 1023) == 0) {
        vibratoPos_ = static_cast<std::uint8_t>((vibratoPos_ + 1) & 7);
        for (Operator& o : op_)
          if (o.reg20 & 0x40) UpdateOperator(o);
      }
    }
    // The tremolo amount is latched at the end of every sample, with the depth bit of that
    // moment: a depth write acts from the sample after the next one.
    tremolo_ = static_cast<std::uint8_t>(TremoloAmount());
    out += block.n;
    n -= static_cast<std::size_t>(block.n);
  }
}

void Chip::Generate(std::int16_t* out, std::size_t n) {
  if (convention_ == Convention::kCard) GenerateSamples<true>(out, n);
  else GenerateSamples<false>(out, n);
}

}  // namespace opl2
