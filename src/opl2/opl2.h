// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Our YM3812 (OPL2) emulator: registers in, 16-bit samples at 49716 Hz out. It knows nothing of
// ports or time; whoever owns the clock calls Generate.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "opl2/output_stage.h"

namespace opl2 {

struct Tables;

inline constexpr std::uint32_t kSampleRate = 49716;  // 3579545 Hz / 72

// How the chip's output is formed, chosen when the chip is made. Both conventions share the
// die's pipeline: a write applied before sample n reaches the phase and the envelope level from
// sample n + 1 on (TL, KSL, AM, waveform, connection and feedback act at sample n, a tremolo
// depth change at n + 1), and a negative operator output is the bit inverse of its magnitude
// (-m - 1, so a silent operator in the negative half of its wave gives -1).
// Play with kCard: it is the YM3812 as heard from a card; kReference exists to be compared
// sample by sample with the reference renders (the tests use it).
enum class Convention {
  // The reference renders: in FM the carrier is modulated by the modulator's output of the same
  // sample (an additive channel mixes both of the same sample), and the sum of the nine channels
  // is the output, linear, saturated to 16 bits.
  kReference,
  // The chip as it sounds on an AdLib card: the carrier (and the additive mix) takes the
  // modulator's output of the previous sample, each output sample goes through the YM3014B
  // DAC's floating point (10-bit mantissa, 3-bit exponent: the low bits of loud samples are
  // dropped), and then through the card's output stage, whose coupling capacitor blocks DC
  // (a first-order high-pass at 19.9 Hz, see output_stage.h).
  kCard,
};

// The whole YM3812: 18 operators in 9 channels (or 6 and the five rhythm sounds), envelopes on
// the chip's global counter, tremolo and vibrato, the four waveforms behind 01h bit 5, CSM and
// note select, both timers with the status register. Choices where the chip is not pinned down:
// - WSE (01h bit 5) off: every operator plays the sine; E0h values are kept and used again once
//   WSE is set.
// - A masked timer cannot raise its flag; a flag already up stays until an IRQ reset (04h bit 7).
// - CSM: each timer 1 overflow keys every operator for one sample (the envelope then releases).
// - Rhythm: the bass drum is channel 6's voice of which only the carrier is heard; the noise
//   generator (23-bit, x^23 + x^14 + 1) steps once per operator slot, 18 times a sample.
// Generating allocates nothing and takes no lock.
class Chip {
 public:
  explicit Chip(Convention convention = Convention::kReference);

  // Every register to 0, every operator silent in release, phases, LFOs, counters and timers at 0
  // (and the card's output stage at rest).
  void Reset();
  // One write to register reg (00h-FFh); addresses the OPL2 does not decode are ignored.
  void Write(std::uint8_t reg, std::uint8_t value);
  // The status byte: bit 7 IRQ, bit 6 timer 1 flag, bit 5 timer 2 flag, bits 4-0 read 00110b.
  // Written here, so that a caller that polls it (a player's delay loop) reads it at no call.
  std::uint8_t ReadStatus() const {
    const bool irq = (timerFlag_[0] && !timerMask_[0]) || (timerFlag_[1] && !timerMask_[1]);
    return static_cast<std::uint8_t>(0x06 | (irq ? 0x80 : 0) | (timerFlag_[0] ? 0x40 : 0) |
                                     (timerFlag_[1] ? 0x20 : 0));
  }
  // Produces n samples (mono, signed 16-bit); the timers advance with them.
  void Generate(std::int16_t* out, std::size_t n);
  // n samples that nobody will ever hear: the timers, and so the status byte, advance exactly
  // as Generate advances them; the sound (envelopes, phases, LFOs, noise, the card's output
  // stage) stands where it is. Writes go on being decoded as ever. For a chip whose output is
  // gone for good: once skipped, its sound no longer follows the registers' history.
  void Skip(std::size_t n);

  // Samples produced (or skipped) since the last reset.
  std::uint64_t SampleCount() const { return sample_; }

 private:
  static constexpr int kOperators = 18;
  static constexpr int kChannels = 9;

  // Envelope states, also the index of an operator's rate table.
  enum EnvState : std::uint8_t { kAttack, kDecay, kSustain, kRelease };

  struct Operator {
    // Hot state, touched every sample.
    std::uint32_t phase = 0;      // 10 integer and 9 fraction bits, wrapping at 2^19
    std::uint32_t increment = 0;  // per sample, vibrato included
    std::int16_t out = 0;         // 13-bit signed output of the last sample formed
    std::int16_t prevOut = 0;     // the one before (feedback, the card's delayed modulator)
    std::uint16_t level = 511;    // envelope attenuation, 0 loudest .. 511 silent
    std::uint16_t attBase = 0;    // 4 TL + the KSL share, in envelope units
    std::uint16_t phaseOut = 0;   // the 10-bit phase of the last sample (rhythm reads it)
    std::uint8_t state = kRelease;
    std::uint8_t key = 0;         // key sources ORed: channel KON, drum key, CSM pulse
    std::uint8_t amMask = 0;      // 0xff when AM is on: the tremolo amount passes
    std::uint8_t sustain = 0;     // SL compared with level / 16 (SL 15 -> 31)
    std::uint8_t rate[4] = {0, 0, 0, 0};  // envelope rate column per state, 0 = no step
    const std::uint16_t* wave = nullptr;  // 1024 log-domain entries, sign in bit 15
    // Register fields, for recomputing the derived values above.
    std::uint8_t reg20 = 0, reg40 = 0, reg60 = 0, reg80 = 0, ws = 0;
  };

  struct Channel {
    std::uint16_t fnum = 0;  // 10 bits
    std::uint8_t block = 0;
    std::uint8_t fbShift = 0;  // 9 - FB, 0 without feedback
    bool con = false;
  };

  struct Block;
  struct EnvelopeState {
    unsigned level, state;
    bool keyOn;
    const std::uint8_t* rate;
    unsigned sustain;
  };
  // The envelope's rule for one sample of a state (kState, or state as it stands).
  template <unsigned kState>
  static void EnvelopeSample(unsigned& level, unsigned& state, bool keyOn, unsigned step,
                             unsigned column, unsigned sustain);
  static void EnvelopeSample(unsigned& level, unsigned& state, bool keyOn, unsigned step,
                             unsigned column, unsigned sustain);
  static unsigned StepEnvelope(EnvelopeState& e, const std::uint8_t* steps, bool& accepted);
  static bool EnvelopeHeld(const EnvelopeState& e);
  void PrepareOperator(int slot, Block& block);
  static std::uint64_t StepMask(Block& block, unsigned column);
  template <bool kCard, int kFirstChannel, unsigned kSilent>
  void RenderGroup(Block& block);
  template <bool kCard, int kFirstChannel>
  void RenderMelodic(Block& block);
  template <bool kCard>
  void RenderSilentChannel(int c, Block& block);
  template <bool kCard>
  void RenderRhythm(Block& block);
  template <bool kCard>
  void GenerateSamples(std::int16_t* out, std::size_t n);
  std::size_t BlockLength(std::size_t wanted) const;
  unsigned TremoloAmount() const;
  static std::uint32_t StepNoise(std::uint32_t noise);
  static std::uint32_t JumpNoiseBlock(std::uint32_t noise);
  void UpdateChannel(int c);
  void UpdateOperator(Operator& o);
  void UpdateDrumKeys();
  void ClockTimers(std::uint64_t sample);

  Convention convention_;
  const Tables* tables_;
  std::array<Operator, kOperators> op_{};
  std::array<Channel, kChannels> ch_{};
  bool wse_ = false, csm_ = false, nts_ = false;
  std::uint8_t bd_ = 0;  // BDh: depths, rhythm, drum keys
  // Timers and status.
  std::uint8_t timerPreset_[2] = {0, 0};
  std::uint16_t timerCount_[2] = {0, 0};
  bool timerRun_[2] = {false, false}, timerMask_[2] = {false, false};
  bool timerFlag_[2] = {false, false};
  bool csmPulse_ = false;
  // Global counters.
  std::uint64_t sample_ = 0;
  std::uint32_t noise_ = 1;  // 23-bit LFSR of the rhythm sounds, stepped once per slot
  std::uint8_t tremoloPos_ = 0, vibratoPos_ = 0;
  std::uint8_t tremolo_ = 0;  // the tremolo amount latched at the end of the last sample
  OutputStage output_;        // the card's, used in kCard only
};

}  // namespace opl2
