// Our YM3812 (OPL2) emulator: registers in, 16-bit samples at 49716 Hz out. It knows nothing of
// ports or time; whoever owns the clock calls Generate.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace opl2 {

inline constexpr std::uint32_t kSampleRate = 49716;  // 3579545 Hz / 72

// How the chip's output is formed. Both conventions share the die's pipeline: a write applied
// before sample n reaches the phase and the envelope level from sample n + 1 on, and a negative
// operator output is the bit inverse of its magnitude (-m - 1, so a silent operator in the
// negative half of its wave gives -1).
enum class Convention {
  // The reference renders: in FM the carrier is modulated by the modulator's output of the same
  // sample (an additive channel mixes both of the same sample), and the sum of the nine channels
  // is the output, linear, saturated to 16 bits.
  kReference,
  // The chip as it sounds on an AdLib card: the carrier (and the additive mix) takes the
  // modulator's output of the previous sample, and each output sample goes through the
  // YM3014B DAC's floating point (10-bit mantissa, 3-bit exponent: the low bits of loud samples
  // are dropped).
  kCard,
};

class Chip {
 public:
  explicit Chip(Convention convention = Convention::kReference);

  // Every register to 0, every operator silent in release, phases, LFOs, counters and timers at 0.
  void Reset();
  // One write to register reg (00h-FFh); addresses the OPL2 does not decode are ignored.
  void Write(std::uint8_t reg, std::uint8_t value);
  // The status byte: bit 7 IRQ, bit 6 timer 1 flag, bit 5 timer 2 flag, bits 4-0 read 00110b.
  std::uint8_t ReadStatus() const;
  // Produces n samples (mono, signed 16-bit); the timers advance with them.
  void Generate(std::int16_t* out, std::size_t n);

  Convention GetConvention() const { return convention_; }
  // Samples produced since the last reset.
  std::uint64_t SampleCount() const { return sample_; }

 private:
  static constexpr int kOperators = 18;
  static constexpr int kChannels = 9;

  enum class EnvState : std::uint8_t { kAttack, kDecay, kSustain, kRelease };

  struct Operator {
    // Register fields.
    bool am = false, vib = false, egt = false, ksr = false;
    std::uint8_t mult = 0, ksl = 0, tl = 0, ar = 0, dr = 0, sl = 0, rr = 0, ws = 0;
    // Envelope.
    EnvState state = EnvState::kRelease;
    std::uint16_t level = 511;  // attenuation, 0 loudest .. 511 silent, 3/16 dB per unit
    // Phase: 10 integer and 9 fraction bits, wrapping at 2^19.
    std::uint32_t phase = 0;
    // The last two outputs (13-bit signed), out of this sample once it is formed.
    std::int16_t out = 0, prevOut = 0;
    // Key sources, ORed: bit 0 the channel's KON, bit 1 a drum key, bit 2 the CSM pulse.
    std::uint8_t key = 0;
    // The channel this operator belongs to and whether it is the carrier.
    std::uint8_t channel = 0;
    bool carrier = false;
  };

  struct Channel {
    std::uint16_t fnum = 0;  // 10 bits
    std::uint8_t block = 0, fb = 0;
    bool con = false;
    std::uint16_t phaseOut[2] = {0, 0};  // phase outputs of this sample (rhythm reads them)
  };

  void StepSample(std::int16_t* out);
  void ProcessOperator(int slot, int envRowP, unsigned envZ, unsigned envQ, int tremolo);
  void UpdateDrumKeys();
  void ClockTimers();

  Convention convention_;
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
  std::uint32_t noise_ = 1;  // 23-bit LFSR for the rhythm sounds
  std::uint8_t tremoloPos_ = 0, vibratoPos_ = 0, tremolo_ = 0;
};

}  // namespace opl2
