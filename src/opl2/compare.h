// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Sample-by-sample comparison of a render with a reference render, and reading bare .raw files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace opl2 {

struct CompareStats {
  std::size_t samples = 0;         // compared: the shorter of the two lengths
  bool lengthsDiffer = false;      // a failure in itself
  std::size_t identical = 0;
  int maxAbsDiff = 0;
  std::size_t maxAbsDiffIndex = 0;  // first index where maxAbsDiff occurs
  std::optional<std::size_t> firstDiff;
  double diffEnergy = 0;    // sum of (out - ref)^2
  double signalEnergy = 0;  // sum of ref^2

  bool BitIdentical() const { return !lengthsDiffer && !firstDiff; }
  double IdenticalPercent() const;
  // 10 log10(diff energy / signal energy); -infinity when identical.
  double DiffToSignalDb() const;
};

CompareStats CompareSamples(std::span<const std::int16_t> out, std::span<const std::int16_t> ref);

// Bare signed 16-bit little-endian samples; std::nullopt if the file cannot be read or has an
// odd size.
std::optional<std::vector<std::int16_t>> ReadRawSamples(const std::string& path);

}  // namespace opl2
