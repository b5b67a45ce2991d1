// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The chip's 49716 Hz to the sound device's rate, with an exact rational step: n output frames
// always take n * inRate / outRate input samples (to the sample), so the device's time and the
// machine's time never drift apart, however long the reader plays. (SDL 2's own audio stream
// resamples in packets and drops the fraction of each: the device then takes 0.02 to 0.16% more
// chip samples than its rate asks, and the machine clock, and the music, run that much fast.)
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class Resampler {
 public:
  Resampler(std::uint32_t inRate, std::uint32_t outRate);

  // Writes `frames` output samples, pulling input as it needs it through
  // source(std::int16_t* buffer, std::uint32_t count), which must fill all count samples.
  template <class Source>
  void Generate(std::int16_t* out, std::size_t frames, Source&& source);

  // Input samples taken from the source and not yet passed by the output position.
  std::size_t Ahead() const { return filled_ - position_; }

  // Half the kernel's width in input samples; the output is this many samples behind the input.
  static constexpr int kHalfWidth = 16;
  // Input samples pulled at a time.
  static constexpr std::uint32_t kPull = 128;

 private:
  static constexpr int kTaps = 2 * kHalfWidth;
  static constexpr int kPhases = 256;  // kernel steps between two input samples
  static constexpr std::size_t kHistory = 4096;

  std::int16_t Next();

  std::uint32_t inRate_;
  std::uint32_t outRate_;
  // The output position: input sample position_ plus fraction_ / outRate_.
  std::size_t position_ = kHalfWidth - 1;
  std::uint32_t fraction_ = 0;
  std::size_t filled_ = kHalfWidth - 1;  // samples in history_ (begins with silence)
  std::array<std::int16_t, kHistory> history_{};
  // kPhases + 1 rows of kTaps weights: row p is the kernel at fraction p / kPhases.
  std::vector<float> kernel_;
};

template <class Source>
void Resampler::Generate(std::int16_t* out, std::size_t frames, Source&& source) {
  for (std::size_t i = 0; i < frames; ++i) {
    // The kernel reaches kHalfWidth samples past the position.
    while (filled_ < position_ + kHalfWidth + 1) {
      if (filled_ + kPull > kHistory) {
        // Keep only what the kernel still reaches behind the position.
        const std::size_t keep = position_ - (kHalfWidth - 1);
        std::copy(history_.begin() + static_cast<std::ptrdiff_t>(keep),
                  history_.begin() + static_cast<std::ptrdiff_t>(filled_), history_.begin());
        filled_ -= keep;
        position_ -= keep;
      }
      source(history_.data() + filled_, kPull);
      filled_ += kPull;
    }
    out[i] = Next();
  }
}

}  // namespace host
