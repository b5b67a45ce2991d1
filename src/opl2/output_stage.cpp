// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
#include "opl2/output_stage.h"

#include <algorithm>

#include "opl2/opl2.h"

namespace opl2 {
namespace {

constexpr int kStateBits = 12;   // fraction bits of the stored output
constexpr int kFactorBits = 28;  // fraction bits of a
// a = RC / (RC + T), T the sample period; rounded once, at compile time.
constexpr std::int64_t kFactor = static_cast<std::int64_t>(
    OutputStage::kTimeConstant / (OutputStage::kTimeConstant + 1.0 / kSampleRate) *
        double(std::int64_t{1} << kFactorBits) +
    0.5);
static_assert(kFactor > 0 && kFactor < (std::int64_t{1} << kFactorBits));

}  // namespace

void OutputStage::Process(std::int16_t* samples, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t in = samples[i];
    // |out_| stays under 2^30 (a 16-bit swing, twice over, in 12 fraction bits), so the product
    // stays far inside 64 bits.
    const std::int64_t sum = out_ + std::int64_t{in - lastIn_} * (std::int64_t{1} << kStateBits);
    out_ = (sum * kFactor + (std::int64_t{1} << (kFactorBits - 1))) >> kFactorBits;
    lastIn_ = in;
    const std::int64_t rounded = (out_ + (std::int64_t{1} << (kStateBits - 1))) >> kStateBits;
    samples[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(rounded, -32768, 32767));
  }
}

}  // namespace opl2
