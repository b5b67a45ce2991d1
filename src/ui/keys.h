// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The key codes the reader's screens read, as the console gives them: a character code, or 0
// followed by the scan code; and the marker characters both screens write.
#pragma once
#include <cstdint>
#include <string_view>

namespace vornakle {

inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEscape = 27;

inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanF2 = 60;
inline constexpr std::uint8_t kScanF3 = 61;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;

// Arrows in the standard character set.
inline constexpr std::string_view kUpArrow = "\x18";
inline constexpr std::string_view kDownArrow = "\x19";
inline constexpr std::string_view kBlank = " ";

}  // namespace vornakle
