// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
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

// Envelope rate column for a 4-bit rate register and the key-scale offset: 4 R + offset, with
// the octave part capped at 15; rate 0 never steps, whatever the key scaling.
std::uint8_t RateColumn(unsigned rateReg, unsigned keyScale) {
  if (rateReg == 0) return 0;
  const unsigned rate = 4 * rateReg + keyScale;
  return static_cast<std::uint8_t>(rate >= 60 ? 60 + (rate & 3) : rate);
}
constexpr unsigned kColumnInstant = 60;  // octave part 15: attack completes on the key-on

// An attenuation in envelope units as the output stage adds it: times 8 (log units). From 384
// on (12 octaves down) every waveform value gives 0, so it is capped there, which keeps the
// total log value inside the magnitude table without a test per sample.
constexpr unsigned kAttenuationSilent = 384;
[[gnu::always_inline]] inline std::uint16_t Att8(unsigned attenuation) {
  return static_cast<std::uint16_t>(std::min(attenuation, kAttenuationSilent) << 3);
}

// Waveform lookup at phase p, the attenuation (given as 8 x envelope units, i.e. in log units)
// added in the log domain, exponentiated; a negative half gives the bit inverse of the magnitude.
[[gnu::always_inline]] inline std::int16_t OperatorOutput(const std::uint16_t* wave, unsigned p,
                                                          unsigned att8,
                                                          const std::uint16_t* magnitude) {
  const unsigned w = wave[p & 0x3ff];
  const int negative = -static_cast<int>(w >> 15);
  const unsigned total = (w & 0x1fffu) + att8;  // < kMagnitudeEntries, see Att8
  return static_cast<std::int16_t>(magnitude[total] ^ negative);
}

}  // namespace

Chip::Chip(Convention convention) : convention_(convention), tables_(&GetTables()) { Reset(); }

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
  output_.Reset();
  for (int c = 0; c < kChannels; ++c) UpdateChannel(c);
}

void Chip::UpdateOperator(Operator& o) {
  const int slot = static_cast<int>(&o - op_.data());
  const Channel& ch = ch_[ChannelOfSlot(slot)];
  const Tables& tables = *tables_;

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
        for (Operator& o : op_)
          if (o.reg20 & 0x40) UpdateOperator(o);  // the vibrato depth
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

// What the channels of a block of samples share, and what the operator pass leaves for the
// output pass: per operator and sample the 10-bit phase and 8 x the attenuation.
struct Chip::Block {
  static constexpr int kMaxSamples = 64;  // the tremolo period step: blocks never straddle one
  int n = 0;
  unsigned tremolo = 0;
  const std::uint16_t* magnitude = nullptr;
  const std::uint8_t* steps[kMaxSamples];  // envelope step-table row of each sample
  std::uint32_t noise[kMaxSamples];        // the noise LFSR at the start of each sample
  std::uint16_t phase[kOperators][kMaxSamples];
  std::uint16_t att8[kOperators][kMaxSamples];
  int mix[kMaxSamples];
  unsigned cymbalPhaseBefore = 0;  // the cymbal's phase of the sample before the block
  std::uint32_t held = 0;    // per slot: the envelope neither moves nor changes state
  std::uint32_t silent = 0;  // per slot: held at an attenuation where every output is 0 or -1
  std::uint32_t silentChannels = 0;  // per channel: both operators silent, not in rhythm mode
  std::uint64_t stepMask[kEnvelopeColumns];  // per rate column: the samples whose step is not 0
  std::uint64_t stepMaskKnown = 0;           // the columns whose mask is formed for this block
  const std::uint64_t* wholeBlockMasks = nullptr;  // a whole block's masks, from the table
};

namespace {

// The envelope counter as the envelope logic sees it in a sample (it advances every other
// sample, one pair late), and its two derived values: Z = 1 + its lowest set bit among the low
// 13 (0 if none) and Q = its low two bits; with the sample's parity, the step-table row.
int EnvelopeRowOfSample(std::uint64_t sample) {
  const std::uint64_t pair = sample >> 1;
  const std::uint64_t counter = pair > 0 ? pair - 1 : 0;
  const unsigned low13 = static_cast<unsigned>(counter & 0x1fff);
  const unsigned z = low13 ? static_cast<unsigned>(std::countr_zero(low13)) + 1 : 0;
  return EnvelopeRow(static_cast<unsigned>(sample & 1), z, static_cast<unsigned>(counter & 3));
}

// A whole block from sample 64 k (k > 0) sees the counters 32 k - 1 .. 32 k + 30, whose rows are
// the same in every such block but for the counter 32 k, whose Z is 0 or 6..13. So the samples
// that step, per rate column, are one of 14 sets, indexed by that Z.
struct BlockStepMasks {
  std::uint64_t mask[14][kEnvelopeColumns];
};
unsigned BlockZ(std::uint64_t firstSample) {
  const unsigned low13 = static_cast<unsigned>((firstSample >> 1) & 0x1fff);
  return low13 ? static_cast<unsigned>(std::countr_zero(low13)) + 1 : 0;
}
const BlockStepMasks& GetBlockStepMasks() {
  static const BlockStepMasks masks = [] {
    const Tables& tables = GetTables();
    BlockStepMasks m{};
    for (unsigned k = 1; k <= 256; k *= 2) {  // Z of 32 k: 6, 7, .. 13, then 0 at k = 256
      const std::uint64_t first = 64 * std::uint64_t{k};
      for (unsigned column = 0; column < kEnvelopeColumns; ++column) {
        std::uint64_t mask = 0;
        for (unsigned i = 0; i < 64; ++i)
          mask |= static_cast<std::uint64_t>(tables.envelopeStep[EnvelopeRowOfSample(first + i)][column] != 0) << i;
        m.mask[BlockZ(first)][column] = mask;
      }
    }
    return m;
  }();
  return masks;
}

}  // namespace

// The samples of the block on which a rate column steps: a whole block's from the table of
// sets, any other formed from its rows on first use.
std::uint64_t Chip::StepMask(Block& block, unsigned column) {
  if (block.wholeBlockMasks) return block.wholeBlockMasks[column];
  if (!(block.stepMaskKnown >> column & 1)) {
    std::uint64_t mask = 0;
    for (int i = 0; i < block.n; ++i) mask |= static_cast<std::uint64_t>(block.steps[i][column] != 0) << i;
    block.stepMask[column] = mask;
    block.stepMaskKnown |= std::uint64_t{1} << column;
  }
  return block.stepMask[column];
}

// The envelope's rule for one sample of one state, with no key-on to take: the one statement of
// it. StepEnvelope (a block's first sample), EnvelopeHeld and the per-state loops of
// PrepareOperator are all made of it. step is the sample's step size for the state's rate
// column (0..3; always 0 for column 0, a rate of 0).
//   attack   exponential approach to 0, while the key is on and the rate is below the instant
//            one (there it stalls: only a key-on completes it); at 0 it hands over to decay
//   decay    rises until level / 16 equals the sustain value exactly (no step that sample)
//   sustain, release  the level rises by the step
// Outside attack a level at kLevelOff or above is off and goes to the bottom (511) at once.
// The level stays within 9 bits by itself: an attack step (step 1..3) never passes 0, and a rise
// of at most 4 from below kLevelOff ends below 512.
template <unsigned kState>
[[gnu::always_inline]] inline void Chip::EnvelopeSample(unsigned& level, unsigned& state, bool keyOn,
                                                        unsigned step, unsigned column,
                                                        unsigned sustain) {
  if constexpr (kState == kAttack) {
    if (level == 0) {
      state = kDecay;
    } else if (keyOn && step > 0 && column < kColumnInstant) {
      level = static_cast<unsigned>(static_cast<int>(level) + (~static_cast<int>(level) >> (4 - step)));
    }
  } else {
    const bool off = level >= kLevelOff;
    if (off) level = 511;
    if (kState == kDecay && (level >> 4) == sustain) {
      state = kSustain;
    } else if (!off) {
      level += (1u << step) >> 1;
    }
  }
}

[[gnu::always_inline]] inline void Chip::EnvelopeSample(unsigned& level, unsigned& state, bool keyOn,
                                                        unsigned step, unsigned column,
                                                        unsigned sustain) {
  switch (state) {
    case kAttack: return EnvelopeSample<kAttack>(level, state, keyOn, step, column, sustain);
    case kDecay: return EnvelopeSample<kDecay>(level, state, keyOn, step, column, sustain);
    case kSustain: return EnvelopeSample<kSustain>(level, state, keyOn, step, column, sustain);
    default: return EnvelopeSample<kRelease>(level, state, keyOn, step, column, sustain);
  }
}

// Steps one operator's envelope; returns the level of this sample's output (the one before the
// step). The order is the die's: a key-on is taken first (in release with the key on: attack,
// at 0 at once with the instant rate), else the state's rule; a key-off acts at the end of the
// sample. Sets accepted when a key-on is taken this sample (the phase then restarts).
[[gnu::always_inline]] inline unsigned Chip::StepEnvelope(EnvelopeState& e, const std::uint8_t* steps,
                                                          bool& accepted) {
  const unsigned before = e.level;
  accepted = e.keyOn && e.state == kRelease;
  if (accepted) {
    if (e.rate[kAttack] >= kColumnInstant) e.level = 0;
    e.state = kAttack;
    return before;
  }
  const unsigned column = e.rate[e.state];
  EnvelopeSample(e.level, e.state, e.keyOn, steps[column], column, e.sustain);
  if (!e.keyOn) e.state = kRelease;
  return before;
}

// True when no sample of a block changes level or state: the key stands as the state wants it
// (no key-on to take, no key-off to act on), and the state's rule leaves both as they are for
// every step size its rate column can give (a silent released operator, a held sustain, any
// rate 0, an attack stalled at the instant rate).
bool Chip::EnvelopeHeld(const EnvelopeState& e) {
  if (e.keyOn == (e.state == kRelease)) return false;
  if (e.state == kRelease && e.level == 511) return true;  // released to the bottom: the usual rest
  const unsigned column = e.rate[e.state];
  const unsigned largestStep = column == 0 ? 0 : kLargestEnvelopeStep;
  // Largest first: a state that moves mostly shows it at once.
  for (unsigned step = largestStep + 1; step-- > 0;) {
    unsigned level = e.level, state = e.state;
    EnvelopeSample(level, state, e.keyOn, step, column, e.sustain);
    if (level != e.level || state != e.state) return false;
  }
  return true;
}

// The operator pass: one operator's envelope and phase over the block, into att8 and phase.
// Keys do not change within a block, so a key-on can only be accepted on its first sample.
void Chip::PrepareOperator(int slot, Block& block) {
  Operator& o = op_[slot];
  const int n = block.n;
  const unsigned attConst = o.attBase + (block.tremolo & o.amMask);
  std::uint16_t* att8 = block.att8[slot];
  EnvelopeState e{o.level, o.state, o.key != 0, o.rate, o.sustain};
  bool restart = false;
  if (block.held & (1u << slot)) {
    // Whole rows, a fixed count: the compiler turns such loops into vector stores.
    const std::uint16_t att = Att8(e.level + attConst);
    for (int i = 0; i < Block::kMaxSamples; ++i) att8[i] = att;
  } else {
    // The first sample by the full rules (a key-on is taken there or not at all); from then
    // on the key is on in attack, decay and sustain and off in release, so each state runs
    // its own loop until it hands over to the next.
    att8[0] = Att8(StepEnvelope(e, block.steps[0], restart) + attConst);
    unsigned level = e.level, state = e.state;
    int i = 1;
    // Each state in a loop of its own, until its rule hands over to the next.
    const auto run = [&]<unsigned kState>() {
      const unsigned column = e.rate[kState];
      if constexpr (kState != kAttack) {
        // A slow rate steps on few samples of a block; between them the level stands, unless
        // the rule acts without a step (an off level goes to the bottom, decay meets the
        // sustain level), so those samples are filled and only the stepping ones run the rule.
        // (i may already stand at n, where a state's loop handed over on the block's last
        // sample; a 64-bit shift by 64 is undefined, so the mask is only read before the end.)
        const std::uint64_t mask = StepMask(block, column);
        if (i < n && 4 * std::popcount(mask >> i) < n - i) {
          while (i < n && state == kState) {
            att8[i] = Att8(level + attConst);
            EnvelopeSample<kState>(level, state, e.keyOn, block.steps[i][column], column, e.sustain);
            ++i;
            if (i >= n || state != kState) break;
            if ((level >= kLevelOff && level != 511) || (kState == kDecay && (level >> 4) == e.sustain)) continue;
            const std::uint64_t ahead = mask >> i;
            const int next = ahead ? std::min(n, i + std::countr_zero(ahead)) : n;
            const std::uint16_t att = Att8(level + attConst);
            for (; i < next; ++i) att8[i] = att;
          }
          return;
        }
      }
      for (; i < n && state == kState; ++i) {
        att8[i] = Att8(level + attConst);
        EnvelopeSample<kState>(level, state, e.keyOn, block.steps[i][column], column, e.sustain);
      }
    };
    if (state == kAttack) run.template operator()<kAttack>();
    if (state == kDecay) run.template operator()<kDecay>();
    if (state == kSustain) run.template operator()<kSustain>();
    if (state == kRelease) run.template operator()<kRelease>();
    e.state = state;
    o.level = static_cast<std::uint16_t>(level);
    o.state = static_cast<std::uint8_t>(e.state);
  }
  // Phase: each sample shows the accumulator before its increment; a restart sets it to 0
  // after the first sample's output.
  std::uint16_t* phase = block.phase[slot];
  const std::uint32_t increment = o.increment;
  const std::uint32_t base = restart ? 0 : o.phase;
  std::uint32_t accumulator = base;
  for (int i = 0; i < Block::kMaxSamples; ++i) {
    phase[i] = static_cast<std::uint16_t>((accumulator >> 9) & 0x3ff);
    accumulator += increment;
  }
  phase[0] = static_cast<std::uint16_t>(o.phase >> 9);
  o.phase = (base + static_cast<std::uint32_t>(n) * increment) & 0x7ffff;
  o.phaseOut = phase[n - 1];
}

// The output pass of three melodic channels, side by side so that their feedback chains overlap.
// Per sample and channel: the modulator (with feedback), then the carrier, modulated in FM; an
// additive channel mixes both. With kCard the carrier and the mix take the modulator's previous
// output.
template <bool kCard, int kFirstChannel, unsigned kSilent>
void Chip::RenderGroup(Block& block) {
  for (int k = 0; k < 3; ++k)
    if (kSilent & (1u << k)) RenderSilentChannel<kCard>(kFirstChannel + k, block);
  if constexpr (kSilent == 7) return;
  // The group's modulators are slots 6g..6g+2 and its carriers 6g+3..6g+5, so every row of the
  // block it reads lies at a fixed offset from the block itself.
  constexpr int kFirstSlot = kModulatorSlot[kFirstChannel];
  struct Lane {
    const std::uint16_t *modWave, *carWave;
    int modOut, modPrev, carOut;
    unsigned fbShift;
    int fbMask, fmMask, addMask;
  };
  Lane lanes[3];
  for (int k = 0; k < 3; ++k) {
    const int ms = kFirstSlot + k, cs = ms + 3;
    const Channel& ch = ch_[kFirstChannel + k];
    lanes[k] = Lane{op_[ms].wave, op_[cs].wave, op_[ms].out, op_[ms].prevOut, op_[cs].out,
                    ch.fbShift, ch.fbShift ? -1 : 0, ch.con ? 0 : -1, ch.con ? -1 : 0};
  }
  const std::uint16_t* magnitude = block.magnitude;
  const auto step = [magnitude, &block](Lane& l, int k, int i) {
    const int ms = kFirstSlot + k, cs = ms + 3;
    const int feedback = ((l.modPrev + l.modOut) >> l.fbShift) & l.fbMask;
    l.modPrev = l.modOut;
    l.modOut = OperatorOutput(l.modWave, block.phase[ms][i] + static_cast<unsigned>(feedback),
                              block.att8[ms][i], magnitude);
    const int modOut = kCard ? l.modPrev : l.modOut;
    l.carOut = OperatorOutput(l.carWave, block.phase[cs][i] + static_cast<unsigned>(modOut & l.fmMask),
                              block.att8[cs][i], magnitude);
    return l.carOut + (modOut & l.addMask);
  };
  for (int i = 0; i < block.n; ++i) {
    int sum = 0;
    if constexpr (!(kSilent & 1)) sum += step(lanes[0], 0, i);
    if constexpr (!(kSilent & 2)) sum += step(lanes[1], 1, i);
    if constexpr (!(kSilent & 4)) sum += step(lanes[2], 2, i);
    block.mix[i] += sum;
  }
  for (int k = 0; k < 3; ++k) {
    if (kSilent & (1u << k)) continue;
    const int ms = kFirstSlot + k;
    op_[ms].out = static_cast<std::int16_t>(lanes[k].modOut);
    op_[ms].prevOut = static_cast<std::int16_t>(lanes[k].modPrev);
    op_[ms + 3].out = static_cast<std::int16_t>(lanes[k].carOut);
  }
}

// A channel whose two operators are both silent for the whole block (held at an attenuation
// where the exponent gives 0): each output is then 0 or, on a negative half of the waveform,
// the bit inverse of 0, which is -1. Only the sine has a negative half, its second (phase bit 9);
// the other three never do. So the channel's share of the mix is a chain of signs, and its
// operators need neither attenuations nor magnitudes, only their phases.
template <bool kCard>
void Chip::RenderSilentChannel(int c, Block& block) {
  Operator& mo = op_[kModulatorSlot[c]];
  Operator& co = op_[kModulatorSlot[c] + 3];
  const Channel& ch = ch_[c];
  const int n = block.n;
  const std::uint16_t* sine = tables_->waves[0].data();
  const unsigned modSign = mo.wave == sine ? 1 : 0, carSign = co.wave == sine ? 1 : 0;
  const int fmMask = ch.con ? 0 : -1, addMask = ch.con ? -1 : 0;
  const unsigned fbShift = ch.fbShift;
  const int fbMask = fbShift ? -1 : 0;

  // The modulator's outputs, modOut[i + 1] for sample i (modOut[0] the last of the block before).
  // Phases run as PrepareOperator forms them (no restart: a held envelope takes no key-on);
  // bit 18 of the accumulator is the phase's bit 9, the sine's sign.
  // Loop values held in locals: the mix is written through a pointer the compiler cannot tell
  // apart from the operators.
  const std::uint32_t modPhase = mo.phase, modIncrement = mo.increment;
  const std::uint32_t carPhase = co.phase, carIncrement = co.increment;
  int* __restrict mix = block.mix;
  int modOut[Block::kMaxSamples + 1];
  modOut[0] = mo.out;
  std::uint32_t accumulator = modPhase;
  for (int i = 0; i < Block::kMaxSamples; ++i) {
    modOut[i + 1] = static_cast<int>(0u - ((accumulator >> 18) & modSign));
    accumulator += modIncrement;
  }
  // A modulator phase on a half's first step, where a feedback of -1 crosses into the other half.
  std::uint32_t edge = 0;
  if (modSign && fbMask) {
    accumulator = modPhase;
    for (int i = 0; i < Block::kMaxSamples; ++i) {
      edge |= (((accumulator >> 9) & 0x1ff) - 1u) >> 31;
      accumulator += modIncrement;
    }
  }
  const int prevOut = mo.prevOut;
  const bool smallFeedback = (modOut[0] == 0 || modOut[0] == -1) && (prevOut == 0 || prevOut == -1);
  if (modSign && fbMask && !(smallFeedback && !edge)) {
    // Feedback of 0 or -1 moves the phase into the other half only from a half's first step; with
    // such a step in the block, or a larger feedback from the block before, the chain in full.
    int prev = prevOut;
    accumulator = modPhase;
    for (int i = 0; i < n; ++i) {
      const int feedback = ((prev + modOut[i]) >> fbShift) & fbMask;
      prev = modOut[i];
      modOut[i + 1] = -static_cast<int>((((accumulator >> 9) + static_cast<unsigned>(feedback)) >> 9) & 1);
      accumulator += modIncrement;
    }
  }
  accumulator = carPhase;
  int lastCarOut = 0;
  for (int i = 0; i < Block::kMaxSamples; ++i) {
    const int modIn = kCard ? modOut[i] : modOut[i + 1];
    const int carOut = -static_cast<int>((((accumulator >> 9) + static_cast<unsigned>(modIn & fmMask)) >> 9) & carSign);
    mix[i] += carOut + (modIn & addMask);
    accumulator += carIncrement;
  }
  {
    const int modIn = kCard ? modOut[n - 1] : modOut[n];
    const std::uint32_t last = carPhase + static_cast<std::uint32_t>(n - 1) * carIncrement;
    lastCarOut = -static_cast<int>((((last >> 9) + static_cast<unsigned>(modIn & fmMask)) >> 9) & carSign);
  }

  mo.prevOut = static_cast<std::int16_t>(modOut[n - 1]);
  mo.out = static_cast<std::int16_t>(modOut[n]);
  co.out = static_cast<std::int16_t>(lastCarOut);
  for (Operator* o : {&mo, &co}) {
    o->phaseOut = static_cast<std::uint16_t>(((o->phase + static_cast<std::uint32_t>(n - 1) * o->increment) >> 9) & 0x3ff);
    o->phase = (o->phase + static_cast<std::uint32_t>(n) * o->increment) & 0x7ffff;
  }
}

// The output pass of a group of three melodic channels, with the silent ones by their sign chains.
template <bool kCard, int kFirstChannel>
void Chip::RenderMelodic(Block& block) {
  switch ((block.silentChannels >> kFirstChannel) & 7) {
    case 0: return RenderGroup<kCard, kFirstChannel, 0>(block);
    case 1: return RenderGroup<kCard, kFirstChannel, 1>(block);
    case 2: return RenderGroup<kCard, kFirstChannel, 2>(block);
    case 3: return RenderGroup<kCard, kFirstChannel, 3>(block);
    case 4: return RenderGroup<kCard, kFirstChannel, 4>(block);
    case 5: return RenderGroup<kCard, kFirstChannel, 5>(block);
    case 6: return RenderGroup<kCard, kFirstChannel, 6>(block);
    default: return RenderGroup<kCard, kFirstChannel, 7>(block);
  }
}

// Channels 6-8 in rhythm mode: the bass drum (channel 6's voice), hi-hat and snare (channel 7),
// tom-tom and top cymbal (channel 8), each output doubled. The drums of channels 7 and 8 have
// no modulation input; hi-hat, snare and cymbal build their phase from bits of the hi-hat and
// cymbal phases and the noise generator.
template <bool kCard>
void Chip::RenderRhythm(Block& block) {
  const std::uint16_t* magnitude = block.magnitude;
  Operator &bm = op_[kSlotBassModulator], &bc = op_[kSlotBassCarrier];
  Operator &hh = op_[kSlotHiHat], &tt = op_[kSlotTomTom], &sd = op_[kSlotSnare], &tc = op_[kSlotCymbal];
  const unsigned fbShift = ch_[6].fbShift;
  const int fbMask = fbShift ? -1 : 0;
  const bool bassAdditive = ch_[6].con;
  int bmOut = bm.out, bmPrev = bm.prevOut, bcOut = bc.out;
  int hhOut = hh.out, hhPrev = hh.prevOut, ttOut = tt.out, ttPrev = tt.prevOut;
  int sdOut = sd.out, tcOut = tc.out;
  const std::uint16_t* hhPhase = block.phase[kSlotHiHat];
  const std::uint16_t* tcPhase = block.phase[kSlotCymbal];
  // The hi-hat reads the cymbal's phase of the sample before (the cymbal slot comes later).
  unsigned tcPhaseBefore = block.cymbalPhaseBefore;
  const auto cymbalMix = [](unsigned hhp, unsigned tcp) {
    return (((hhp >> 2) ^ (hhp >> 7)) | ((hhp >> 3) ^ (tcp >> 5)) | ((tcp >> 3) ^ (tcp >> 5))) & 1;
  };
  for (int i = 0; i < block.n; ++i) {
    // Bass drum: a normal two-operator voice, but only the carrier is heard.
    const int feedback = ((bmPrev + bmOut) >> fbShift) & fbMask;
    bmPrev = bmOut;
    bmOut = OperatorOutput(bm.wave, block.phase[kSlotBassModulator][i] + static_cast<unsigned>(feedback),
                           block.att8[kSlotBassModulator][i], magnitude);
    const int modOut = bassAdditive ? 0 : (kCard ? bmPrev : bmOut);
    bcOut = OperatorOutput(bc.wave, block.phase[kSlotBassCarrier][i] + static_cast<unsigned>(modOut),
                           block.att8[kSlotBassCarrier][i], magnitude);

    // The noise generator steps once per slot: hi-hat (slot 13) and snare (slot 16) see the
    // bit that many steps into this sample, which is that bit of the state at its start.
    const std::uint32_t noise = block.noise[i];
    const unsigned noiseHiHat = (noise >> kSlotHiHat) & 1, noiseSnare = (noise >> kSlotSnare) & 1;
    const unsigned hhp = hhPhase[i];
    const unsigned hhMix = cymbalMix(hhp, tcPhaseBefore);
    hhPrev = hhOut;
    hhOut = OperatorOutput(hh.wave, (hhMix << 9) | ((hhMix ^ noiseHiHat) ? 0xd0u : 0x34u),
                           block.att8[kSlotHiHat][i], magnitude);
    ttPrev = ttOut;
    ttOut = OperatorOutput(tt.wave, block.phase[kSlotTomTom][i], block.att8[kSlotTomTom][i], magnitude);
    const unsigned bit8 = (hhp >> 8) & 1;
    sdOut = OperatorOutput(sd.wave, (bit8 << 9) | ((bit8 ^ noiseSnare) << 8), block.att8[kSlotSnare][i],
                           magnitude);
    const unsigned tcMix = cymbalMix(hhp, tcPhase[i]);
    tcOut = OperatorOutput(tc.wave, (tcMix << 9) | 0x80, block.att8[kSlotCymbal][i], magnitude);
    tcPhaseBefore = tcPhase[i];
    block.mix[i] += 2 * (bcOut + hhOut + sdOut + ttOut + tcOut);
  }
  // Outputs kept for feedback and for the card's delayed modulator once rhythm mode ends.
  bm.prevOut = static_cast<std::int16_t>(bmPrev);
  bm.out = static_cast<std::int16_t>(bmOut);
  bc.out = static_cast<std::int16_t>(bcOut);
  hh.prevOut = static_cast<std::int16_t>(hhPrev);
  hh.out = static_cast<std::int16_t>(hhOut);
  tt.prevOut = static_cast<std::int16_t>(ttPrev);
  tt.out = static_cast<std::int16_t>(ttOut);
  sd.out = static_cast<std::int16_t>(sdOut);
  tc.out = static_cast<std::int16_t>(tcOut);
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

// The LFSR is linear: a whole block of 64 samples (18 x 64 steps) is one 23 x 23 bit matrix,
// its columns the states that each single set bit steps to, worked out at compile time.
namespace {
constexpr std::uint32_t StepNoiseRun(std::uint32_t noise) {
  const std::uint32_t fresh = (noise ^ (noise >> 14)) & 0x1ff;
  return (noise >> 9) | (fresh << 14);
}
struct NoiseJump {
  std::uint32_t column[23];
};
constexpr NoiseJump MakeNoiseJump(int samples) {
  NoiseJump jump{};
  for (int bit = 0; bit < 23; ++bit) {
    std::uint32_t noise = 1u << bit;
    for (int run = 0; run < 2 * samples; ++run) noise = StepNoiseRun(noise);
    jump.column[bit] = noise;
  }
  return jump;
}
constexpr NoiseJump kNoiseBlockJump = MakeNoiseJump(64);
}  // namespace

std::uint32_t Chip::JumpNoiseBlock(std::uint32_t noise) {
  std::uint32_t out = 0;
  for (int bit = 0; bit < 23; ++bit) out ^= kNoiseBlockJump.column[bit] & (0u - ((noise >> bit) & 1));
  return out;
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
  const Tables& tables = *tables_;
  const BlockStepMasks& stepMasks = GetBlockStepMasks();
  Block block;
  block.magnitude = tables.magnitude.data();
  while (n > 0) {
    block.n = static_cast<int>(BlockLength(n));
    block.tremolo = tremolo_;
    const bool rhythm = (bd_ & 0x20) != 0;
    for (int i = 0; i < Block::kMaxSamples; ++i) block.mix[i] = 0;
    if (rhythm) {
      for (int i = 0; i < block.n; ++i) {
        block.noise[i] = noise_;
        noise_ = StepNoise(noise_);
      }
    } else {
      if (block.n == Block::kMaxSamples) {
        noise_ = JumpNoiseBlock(noise_);
      } else {
        for (int i = 0; i < block.n; ++i) noise_ = StepNoise(noise_);
      }
    }

    // The CSM pulse keys every operator for this one sample.
    const bool csm = csmPulse_;
    if (csm) {
      for (Operator& o : op_) o.key |= kKeyCsm;
    }

    // Which envelopes stand still over the block, and which of those are silent.
    block.held = block.silent = 0;
    for (int slot = 0; slot < kOperators; ++slot) {
      const Operator& o = op_[slot];
      if (!EnvelopeHeld(EnvelopeState{o.level, o.state, o.key != 0, o.rate, o.sustain})) continue;
      block.held |= 1u << slot;
      if (o.level + o.attBase + (block.tremolo & o.amMask) >= kAttenuationSilent) block.silent |= 1u << slot;
    }
    block.silentChannels = 0;
    for (int c = 0; c < (rhythm ? 6 : kChannels); ++c) {
      const std::uint32_t both = (1u << kModulatorSlot[c]) | (1u << (kModulatorSlot[c] + 3));
      if ((block.silent & both) == both) block.silentChannels |= 1u << c;
    }
    block.stepMaskKnown = 0;
    block.wholeBlockMasks = block.n == Block::kMaxSamples && sample_ >= Block::kMaxSamples
                                ? stepMasks.mask[BlockZ(sample_)]
                                : nullptr;
    if (block.held != (1u << kOperators) - 1) {
      for (int i = 0; i < block.n; ++i) {
        block.steps[i] = tables.envelopeStep[EnvelopeRowOfSample(sample_ + static_cast<unsigned>(i))].data();
      }
    }

    block.cymbalPhaseBefore = op_[kSlotCymbal].phaseOut;
    for (int slot = 0; slot < kOperators; ++slot)
      if (!(block.silentChannels & (1u << ChannelOfSlot(slot)))) PrepareOperator(slot, block);
    RenderMelodic<kCard, 0>(block);
    RenderMelodic<kCard, 3>(block);
    if (rhythm) RenderRhythm<kCard>(block);
    else RenderMelodic<kCard, 6>(block);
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
    if (kCard) output_.Process(out, static_cast<std::size_t>(block.n));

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

void Chip::Skip(std::size_t n) {
  // Generate clocks the timers at the end of each sample, with the sample's own number; a
  // stopped timer neither counts nor raises its flag, so only running ones need the samples.
  if (timerRun_[0] || timerRun_[1]) {
    for (std::size_t i = 0; i < n; ++i) ClockTimers(sample_ + i);
  }
  sample_ += n;
}

void Chip::Generate(std::int16_t* out, std::size_t n) {
  if (convention_ == Convention::kCard) GenerateSamples<true>(out, n);
  else GenerateSamples<false>(out, n);
}

}  // namespace opl2
