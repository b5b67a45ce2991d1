// The chip's fixed tables: its two ROMs (log-sine, exponent) and the small tables of the
// register decoding (multiplier, key-scale level).
#pragma once
#include <array>
#include <cstdint>

namespace opl2 {

struct RomTables {
  // Quarter wave of -log2(sin) in 1/256 units: entry i = round(-log2(sin((i + 0.5) pi / 512)) 256).
  std::array<std::uint16_t, 256> logSine;
  // 2^x with its leading one: entry j = round(1024 * 2^((255 - j) / 256)), 2042 down to 1024.
  std::array<std::uint16_t, 256> exponent;
};

// Built once, on first use.
const RomTables& Roms();

// MULT register value -> twice the frequency factor (0 stands for one half).
inline constexpr std::array<std::uint8_t, 16> kMultTimesTwo = {1,  2,  4,  6,  8,  10, 12, 14,
                                                               16, 18, 20, 20, 24, 24, 30, 30};

// Key-scale level of the top four F-number bits, block 8 equivalent, in 0.75 dB steps.
inline constexpr std::array<std::uint8_t, 16> kKslBase = {0,  32, 40, 45, 48, 51, 53, 55,
                                                          56, 58, 59, 60, 61, 62, 63, 64};

// The KSL field's bit order: the right shift of the base attenuation for KSL 0..3 (8 = none).
inline constexpr std::array<std::uint8_t, 4> kKslShift = {8, 1, 2, 0};

}  // namespace opl2
