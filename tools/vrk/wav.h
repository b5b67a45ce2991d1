// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The 16-bit mono WAV files of vrk render and vrk opl, written as the samples come: the length
// is known before the first sample, so the header goes first and nothing is held back.
#pragma once
#include <cstdint>
#include <vector>

#include "files.h"

namespace vrk {

// The most samples a WAV file's 32-bit sizes can describe.
inline constexpr std::uint64_t kMaxWavSamples = (0xFFFFFFFFull - 36) / 2;

class WavWriter {
 public:
  // Writes the header of sampleCount samples at rate; headerless samples when raw.
  WavWriter(vrk_io::OutputFile& out, std::uint32_t rate, std::uint64_t sampleCount, bool raw = false);
  void Add(const std::int16_t* samples, std::size_t n);
  // Checks that exactly sampleCount samples came, then commits the file.
  void Finish();

 private:
  vrk_io::OutputFile& out_;
  std::uint64_t expected_;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vrk
