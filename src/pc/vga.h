// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The VGA in colour text mode: text memory, character generator, attribute palette, DAC and the
// CRTC cursor registers, with its ports (3C0h-3DAh).
#pragma once
#include <array>
#include <cstdint>

#include "pc/port_device.h"

namespace pc {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kTextBytes = kColumns * kRows * 2;
inline constexpr int kGlyphBytes = 16;  // scan lines per glyph in the 400-line text mode
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kScreenWidth = kColumns * kCellWidth;   // 720
inline constexpr int kScreenHeight = kRows * kCellHeight;    // 400

// CRTC register numbers the text mode uses.
inline constexpr std::uint8_t kCrtcCursorStart = 0x0A;  // bit 5: cursor off; bits 4-0: first line
inline constexpr std::uint8_t kCrtcCursorEnd = 0x0B;
inline constexpr std::uint8_t kCrtcCursorHigh = 0x0E;
inline constexpr std::uint8_t kCrtcCursorLow = 0x0F;

// Attribute mode control (AC 10h) bits.
inline constexpr std::uint8_t kAcBlinkEnable = 0x08;
inline constexpr std::uint8_t kAcLineGraphics = 0x04;  // C0h-DFh repeat their 8th column

struct Vga : PortDevice {
  std::array<std::uint8_t, kTextBytes> text{};
  std::array<std::uint8_t, 256 * kGlyphBytes> font{};  // character set block 0
  std::array<std::uint8_t, 16> palette{};               // attribute palette registers 00h-0Fh
  std::uint8_t modeControl = 0x0C;
  std::array<std::array<std::uint8_t, 3>, 256> dac{};   // 6-bit red, green, blue
  std::uint8_t pelMask = 0xFF;
  std::array<std::uint8_t, 0x19> crtc{};
  std::uint8_t crtcIndex = 0;

  // DAC access state: index and which of red, green, blue comes next.
  std::uint8_t dacWriteIndex = 0;
  std::uint8_t dacWriteComponent = 0;
  std::uint8_t dacReadIndex = 0;
  std::uint8_t dacReadComponent = 0;
  std::array<std::uint8_t, 3> dacLatch{};
  // Attribute controller: a write to 3C0h alternates between index and data.
  std::uint8_t acIndex = 0;
  bool acExpectData = false;
  // Input status 1 (3DAh): the retrace bits (0 and 3) as the last read gave them.
  std::uint8_t retrace = 0;

  // Counts the DAC triples completed (any entry), so a host can tell the palette moved.
  std::uint64_t dacWrites = 0;

  std::uint8_t ReadPort(std::uint16_t port) override;
  void WritePort(std::uint16_t port, std::uint8_t value) override;

  // The mode 3 state a mode set leaves: palette, DAC, cursor, cleared text; font from fontRom.
  void SetMode3(const std::uint8_t* fontRom);

  int CursorOffset() const { return crtc[kCrtcCursorHigh] << 8 | crtc[kCrtcCursorLow]; }
  bool CursorHidden() const { return (crtc[kCrtcCursorStart] & 0x20) != 0; }
};

}  // namespace pc
