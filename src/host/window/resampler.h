// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The chip's 49716 Hz to the sound device's rate, through libsoxr's streaming resampler at its
// very high quality (flat to 91% of the lower Nyquist frequency, so to 20 kHz at 44.1 kHz, with
// aliases and images below what 16 bits can show), the filter of sox's `rate -v`. It works in
// blocks and reaches ahead by up to 20 ms of chip samples at 48 kHz and 40 ms at 44.1 kHz (its
// high quality: 21 ms at both, equally clean at 16 bits, but shaped unlike sox's between 20 and
// 22 kHz). The output is pulled: each output frame takes exactly inRate / outRate input
// samples on average, so the device's time and the machine's never drift apart, however long
// the reader plays. (SDL 2's own audio stream resamples in packets and drops the fraction of
// each: the device then takes 0.02 to 0.16% more chip samples than its rate asks, and the
// machine clock, and the music, run that much fast. It is only used at one rate, to convert.)
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct soxr;

namespace host {

class Resampler {
 public:
  // Fills count input samples; called from within Generate.
  using Source = void (*)(void* context, std::int16_t* samples, std::uint32_t count);

  // All memory is taken here and in the first Generate; none afterwards.
  Resampler(std::uint32_t inRate, std::uint32_t outRate, Source source, void* context);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // libsoxr's message when the resampler could not be made (then Generate gives silence).
  const std::string& error() const { return error_; }

  // Writes `frames` output samples (full scale +-1), pulling input through the source as the
  // filter needs it.
  void Generate(float* out, std::size_t frames);

  // Input samples taken from the source, and output frames written, since construction.
  std::uint64_t pulled() const { return pulled_; }
  std::uint64_t produced() const { return produced_; }
  // Input samples taken and not yet passed by the output position (the filter's reach ahead
  // and what it buffers), at the end of the latest Generate.
  double Ahead() const;

  // Input samples pulled at a time, at most.
  static constexpr std::uint32_t kPull = 128;

 private:
  static std::size_t Input(void* self, const void** data, std::size_t requested);

  std::uint32_t inRate_;
  std::uint32_t outRate_;
  Source source_;
  void* context_;
  soxr* soxr_ = nullptr;
  std::string error_;
  std::uint64_t pulled_ = 0;
  std::uint64_t produced_ = 0;
  std::array<std::int16_t, kPull> input_{};
};

}  // namespace host
