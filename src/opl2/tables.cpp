// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The chip's tables, computed once: the ROM contents from the formulas that reproduce the die's,
// the waveforms spread over the whole phase, and the envelope step sizes of every rate.
#include "opl2/tables.h"

#include <cmath>
#include <numbers>

namespace opl2 {
namespace {

// Step size for an effective rate (column 4 H + Lo) in a sample of the given parity whose
// envelope counter gives Z and Q. Rates below 48 (H <= 11) step by one on odd samples only,
// when H + Z lands on 12, 13 or 14 as the two Lo bits allow; faster rates step every sample by
// H - 12 plus an extra unit in the Q positions that Lo selects.
std::uint8_t EnvelopeStep(unsigned column, unsigned parity, unsigned z, unsigned q) {
  if (column == 0) return 0;
  const unsigned hi = column >> 2, lo = column & 3;
  if (hi <= 11) {
    if (!parity) return 0;
    const unsigned sum = hi + z;
    if (sum == 12) return 1;
    if (sum == 13) return (lo >> 1) & 1;
    if (sum == 14) return lo & 1;
    return 0;
  }
  static constexpr std::uint8_t kExtraInQ[4] = {0x0, 0x1, 0x5, 0x7};  // bit q: one more
  unsigned step = hi - 12 + ((kExtraInQ[lo] >> q) & 1);
  if (step > 3) step = 3;
  if (step == 0) step = parity;
  return static_cast<std::uint8_t>(step);
}

Tables BuildTables() {
  Tables t{};
  for (int i = 0; i < 256; ++i) {
    const double angle = (i + 0.5) * std::numbers::pi / 512.0;
    t.logSine[i] = static_cast<std::uint16_t>(std::lround(-std::log2(std::sin(angle)) * 256.0));
    t.exponent[i] = static_cast<std::uint16_t>(2 * std::lround(1024.0 * std::exp2((255 - i) / 256.0)));
  }
  for (unsigned total = 0; total < kMagnitudeEntries; ++total)
    t.magnitude[total] = static_cast<std::uint16_t>(total < 3072 ? t.exponent[total & 0xff] >> (total >> 8) : 0);
  for (unsigned p = 0; p < 1024; ++p) {
    const bool secondHalf = p & 0x200, oddQuarter = p & 0x100;
    const std::uint16_t rising = t.logSine[p & 0xff];
    const std::uint16_t sine = oddQuarter ? t.logSine[~p & 0xff] : rising;
    t.waves[0][p] = static_cast<std::uint16_t>(sine | (secondHalf ? kWaveNegative : 0));  // sine
    t.waves[1][p] = secondHalf ? kWaveZero : sine;                                        // half
    t.waves[2][p] = sine;                                                                 // absolute
    t.waves[3][p] = oddQuarter ? kWaveZero : rising;                                      // pulses
  }
  for (unsigned parity = 0; parity < 2; ++parity)
    for (unsigned z = 0; z <= 13; ++z)
      for (unsigned q = 0; q < 4; ++q)
        for (unsigned column = 0; column < kEnvelopeColumns; ++column)
          t.envelopeStep[EnvelopeRow(parity, z, q)][column] = EnvelopeStep(column, parity, z, q);
  return t;
}

}  // namespace

const Tables& GetTables() {
  static const Tables tables = BuildTables();
  return tables;
}

}  // namespace opl2
