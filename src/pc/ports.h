// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Port numbers of the devices the emulated PC has, named once.
#pragma once
#include <cstdint>

namespace pc {
inline constexpr std::uint16_t kPortPicCommand = 0x20;
inline constexpr std::uint16_t kPortPicMask = 0x21;
inline constexpr std::uint16_t kPortPitCounter0 = 0x40;
inline constexpr std::uint16_t kPortPitControl = 0x43;
inline constexpr std::uint16_t kPortOplIndex = 0x388;  // write: register number; read: status
inline constexpr std::uint16_t kPortOplData = 0x389;
inline constexpr std::uint16_t kPortAttributeController = 0x3C0;
inline constexpr std::uint16_t kPortPelMask = 0x3C6;
inline constexpr std::uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kPortDacData = 0x3C9;
inline constexpr std::uint16_t kPortCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kPortCrtcData = 0x3D5;
inline constexpr std::uint16_t kPortInputStatus1 = 0x3DA;

inline constexpr std::uint8_t kEndOfInterrupt = 0x20;  // non-specific EOI
inline constexpr std::uint8_t kTimerVector = 8;
}  // namespace pc
