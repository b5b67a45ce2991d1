// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A windowed-sinc kernel (Kaiser window) in a table of phases, interpolated between them.
#include "host/window/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {
namespace {

// The zeroth-order modified Bessel function of the first kind, for the Kaiser window.
double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

Resampler::Resampler(std::uint32_t inRate, std::uint32_t outRate)
    : inRate_(inRate), outRate_(outRate), kernel_((kPhases + 1) * kTaps) {
  // Cut off a little below the lower of the two Nyquist frequencies, in cycles per input sample.
  const double cutoff = 0.5 * std::min(1.0, static_cast<double>(outRate) / inRate) * 0.95;
  constexpr double kBeta = 8.0;
  const double norm = BesselI0(kBeta);
  for (int p = 0; p <= kPhases; ++p) {
    float* row = &kernel_[static_cast<std::size_t>(p) * kTaps];
    double sum = 0;
    for (int j = 0; j < kTaps; ++j) {
      // Tap j weighs input sample position + (j - kHalfWidth + 1); the output lies p / kPhases
      // past the position.
      const double x = (j - kHalfWidth + 1) - static_cast<double>(p) / kPhases;
      const double arg = 2 * cutoff * x;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
      const double w = x / kHalfWidth;
      const double window = std::abs(w) >= 1 ? 0 : BesselI0(kBeta * std::sqrt(1 - w * w)) / norm;
      row[j] = static_cast<float>(sinc * window);
      sum += sinc * window;
    }
    // Each phase passes a constant level unchanged.
    for (int j = 0; j < kTaps; ++j) row[j] = static_cast<float>(row[j] / sum);
  }
}

std::int16_t Resampler::Next() {
  const double phase = static_cast<double>(fraction_) * kPhases / outRate_;
  const int p = std::min(static_cast<int>(phase), kPhases - 1);
  const auto blend = static_cast<float>(phase - p);
  const float* a = &kernel_[static_cast<std::size_t>(p) * kTaps];
  const float* b = a + kTaps;
  const std::int16_t* in = history_.data() + position_ - (kHalfWidth - 1);
  float sum = 0;
  for (int j = 0; j < kTaps; ++j) sum += in[j] * (a[j] + blend * (b[j] - a[j]));
  // The exact step: inRate_ / outRate_ input samples an output frame.
  fraction_ += inRate_;
  position_ += fraction_ / outRate_;
  fraction_ %= outRate_;
  return static_cast<std::int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
}

}  // namespace host
