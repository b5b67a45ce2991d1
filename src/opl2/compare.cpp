// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Comparison figures of two renders: identical share, largest difference, difference energy.
#include "opl2/compare.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace opl2 {

// The share counts only the compared samples, so a length mismatch does not lower it: 3 equal out
// of 4 compared gives 75. Nothing compared gives 100 instead of 0 / 0.
double CompareStats::IdenticalPercent() const {
  return samples == 0 ? 100.0 : 100.0 * static_cast<double>(identical) / static_cast<double>(samples);
}

// The zero difference is tested first, so two silent renders give -infinity rather than 0 / 0.
// Energies 1 and 100 give -20 dB.
double CompareStats::DiffToSignalDb() const {
  if (diffEnergy == 0) return -std::numeric_limits<double>::infinity();
  if (signalEnergy == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(diffEnergy / signalEnergy);
}

CompareStats CompareSamples(std::span<const std::int16_t> out, std::span<const std::int16_t> ref) {
  CompareStats stats;
  stats.lengthsDiffer = out.size() != ref.size();
  stats.samples = std::min(out.size(), ref.size());
  for (std::size_t i = 0; i < stats.samples; ++i) {
    // The subtraction is done in int, since the difference can reach 32767 - (-32768) = 65535.
    const int diff = out[i] - ref[i];
    const double r = ref[i];
    stats.signalEnergy += r * r;
    if (diff == 0) {
      ++stats.identical;
      continue;
    }
    if (!stats.firstDiff) stats.firstDiff = i;
    // Widened before the multiplication, because 65535 squared does not fit a 32-bit int.
    stats.diffEnergy += static_cast<double>(diff) * diff;
    // Strictly greater, so a later equal difference leaves the first index in place.
    if (std::abs(diff) > stats.maxAbsDiff) {
      stats.maxAbsDiff = std::abs(diff);
      stats.maxAbsDiffIndex = i;
    }
  }
  return stats;
}

std::optional<std::vector<std::int16_t>> ReadRawSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad() || bytes.size() % 2 != 0) return std::nullopt;
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    // Unsigned bytes keep lo from sign-extending over hi: FE FF becomes 0xFFFE, which is -2.
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  return samples;
}

}  // namespace opl2
