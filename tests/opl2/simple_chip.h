// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A direct model of the YM3812 for the tests: every operator stepped sample by sample in slot
// order, with nothing precomputed. The fast chip in src/opl2 is held to it on streams that the
// reference set does not cover (rhythm, CSM, timers, waveform select off, note select).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "opl2/opl2.h"

namespace opl2test {

class SimpleChip {
 public:
  explicit SimpleChip(opl2::Convention convention = opl2::Convention::kReference);

  // Every register to 0, every operator silent in release, phases, LFOs, counters and timers at 0.
  void Reset();
  // One write to register reg (00h-FFh); addresses the OPL2 does not decode are ignored.
  void Write(std::uint8_t reg, std::uint8_t value);
  // The status byte: bit 7 IRQ, bit 6 timer 1 flag, bit 5 timer 2 flag, bits 4-0 read 00110b.
  std::uint8_t ReadStatus() const;
  // Produces n samples (mono, signed 16-bit); the timers advance with them.
  void Generate(std::int16_t* out, std::size_t n);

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

  opl2::Convention convention_;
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
  opl2::OutputStage output_;  // in the card convention, after the DAC
};

}  // namespace opl2test
