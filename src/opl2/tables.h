// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The chip's fixed tables: its two ROMs (log-sine, exponent) spread out for direct lookup, the
// envelope step sizes, and the small tables of the register decoding (multiplier, key scaling).
#pragma once
#include <array>
#include <cstdint>

namespace opl2 {

// A waveform entry: bits 12-0 the log-domain value, bit 15 set for a negative half.
inline constexpr std::uint16_t kWaveNegative = 0x8000;
// Log value of a silent stretch: large enough that the exponent gives 0 at any attenuation.
inline constexpr std::uint16_t kWaveZero = 0x1000;

// Envelope step-table rows: sample parity, counter Z (0..13) and Q (0..3) packed.
inline constexpr int EnvelopeRow(unsigned parity, unsigned z, unsigned q) {
  return static_cast<int>(parity | (z << 1) | (q << 5));
}
inline constexpr int kEnvelopeRows = 128;
// Columns: an effective rate as 4 H + Lo (H capped at 15), 0 = no step.
inline constexpr int kEnvelopeColumns = 64;
// The largest step size in the table; column 0 (a rate of 0) steps by 0 in every row.
inline constexpr unsigned kLargestEnvelopeStep = 3;

// Log-sine values reach 4096 (kWaveZero) and capped attenuations 8 x 384 = 3072.
inline constexpr unsigned kMagnitudeEntries = 8192;

struct Tables {
  // Quarter wave of -log2(sin) in 1/256 units: entry i = round(-log2(sin((i + 0.5) pi / 512)) 256).
  std::array<std::uint16_t, 256> logSine;
  // Twice 2^x with its leading one: entry j = 2 round(1024 * 2^((255 - j) / 256)), 4084 .. 2048.
  std::array<std::uint16_t, 256> exponent;
  // The exponent applied to a total log value T (log-sine entry + 8 x attenuation):
  // exponent[T mod 256] shifted right by T / 256; 0 from T = 3072 on.
  std::array<std::uint16_t, kMagnitudeEntries> magnitude;
  // The four waveforms over the full 10-bit phase.
  std::array<std::array<std::uint16_t, 1024>, 4> waves;
  // Envelope step size s (0..3) of each rate column in each counter state.
  std::array<std::array<std::uint8_t, kEnvelopeColumns>, kEnvelopeRows> envelopeStep;
};

// Built once, on first use.
const Tables& GetTables();

// MULT register value -> twice the frequency factor (0 stands for one half).
inline constexpr std::array<std::uint8_t, 16> kMultTimesTwo = {1,  2,  4,  6,  8,  10, 12, 14,
                                                               16, 18, 20, 20, 24, 24, 30, 30};

// Key-scale level of the top four F-number bits, block 8 equivalent, in 0.75 dB steps.
inline constexpr std::array<std::uint8_t, 16> kKslBase = {0,  32, 40, 45, 48, 51, 53, 55,
                                                          56, 58, 59, 60, 61, 62, 63, 64};

// The KSL field's bit order: the right shift of the base attenuation for KSL 0..3 (8 = none).
inline constexpr std::array<std::uint8_t, 4> kKslShift = {8, 1, 2, 0};

}  // namespace opl2
