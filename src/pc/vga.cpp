// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The VGA's ports and its mode 3 state.
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/ports.h"

namespace pc {
namespace {

// The attribute palette a mode 3 set leaves: colour 6 is brown at DAC 14h, 8-15 at 38h-3Fh.
constexpr std::array<std::uint8_t, 16> kMode3Palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                                       0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B,
                                                       0x3C, 0x3D, 0x3E, 0x3F};

// DAC entries 0-63 hold the 64 EGA colours: bits 2-0 add 2/3 of red, green, blue (2Ah), bits
// 5-3 add 1/3 (15h).
std::array<std::uint8_t, 3> EgaColour(int index) {
  auto level = [index](int high, int low) {
    return static_cast<std::uint8_t>(((index >> high) & 1) * 0x2A + ((index >> low) & 1) * 0x15);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace

void Vga::SetMode3(const std::uint8_t* fontRom) {
  for (int i = 0; i < kTextBytes; i += 2) {
    text[i] = 0x20;
    text[i + 1] = 0x07;
  }
  std::memcpy(font.data(), fontRom, font.size());
  palette = kMode3Palette;
  modeControl = 0x0C;
  for (int i = 0; i < 256; ++i) dac[i] = i < 64 ? EgaColour(i) : std::array<std::uint8_t, 3>{};
  pelMask = 0xFF;
  dacWriteIndex = dacReadIndex = 0;
  dacWriteComponent = dacReadComponent = 0;
  acExpectData = false;
  // The BIOS's cursor shape 0607h emulated for a 16-line font: scan lines 13 to 14.
  crtc[kCrtcCursorStart] = 0x0D;
  crtc[kCrtcCursorEnd] = 0x0E;
  crtc[kCrtcCursorHigh] = 0;
  crtc[kCrtcCursorLow] = 0;
}

std::uint8_t Vga::ReadPort(std::uint16_t port) {
  switch (port) {
    case kPortAttributeController + 1:
      return acIndex < 16 ? palette[acIndex] : (acIndex == 0x10 ? modeControl : 0);
    case kPortPelMask:
      return pelMask;
    case kPortDacWriteIndex:
      return dacWriteIndex;
    case kPortDacData: {
      std::uint8_t value = dac[dacReadIndex][dacReadComponent];
      if (++dacReadComponent == 3) {
        dacReadComponent = 0;
        ++dacReadIndex;
      }
      return value;
    }
    case kPortCrtcIndex:
      return crtcIndex;
    case kPortCrtcData:
      return crtcIndex < crtc.size() ? crtc[crtcIndex] : 0xFF;
    case kPortInputStatus1: {
      // Reading resets the attribute controller's flip-flop; retrace bits alternate so a wait
      // for retrace never hangs.
      acExpectData = false;
      retrace ^= 0x09;
      return retrace;
    }
    default:
      return 0xFF;
  }
}

void Vga::WritePort(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kPortAttributeController:
      if (!acExpectData) {
        acIndex = value & 0x1F;
      } else if (acIndex < 16) {
        palette[acIndex] = value & 0x3F;
      } else if (acIndex == 0x10) {
        modeControl = value;
      }
      acExpectData = !acExpectData;
      break;
    case kPortPelMask:
      pelMask = value;
      break;
    case kPortDacReadIndex:
      dacReadIndex = value;
      dacReadComponent = 0;
      break;
    case kPortDacWriteIndex:
      dacWriteIndex = value;
      dacWriteComponent = 0;
      break;
    case kPortDacData:
      // The DAC takes the three levels of an entry together once blue has arrived.
      dacLatch[dacWriteComponent] = value & 0x3F;
      if (++dacWriteComponent == 3) {
        dac[dacWriteIndex] = dacLatch;
        dacWriteComponent = 0;
        ++dacWrites;
        ++dacWriteIndex;
      }
      break;
    case kPortCrtcIndex:
      crtcIndex = value;
      break;
    case kPortCrtcData:
      if (crtcIndex < crtc.size()) crtc[crtcIndex] = value;
      break;
    default:
      break;
  }
}

}  // namespace pc
