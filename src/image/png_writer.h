// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The one PNG writer (libpng), for the screenshots, vrk screen and the art tool's icons.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace image {

enum class PngColour {
  kRgb,   // 3 bytes a pixel: red, green, blue
  kRgba,  // 4 bytes a pixel: red, green, blue, alpha
};

// Writes width x height pixels of 8-bit samples, row after row, to out as a PNG. False with
// the reason in error when the encoder fails, the file cannot be written or the build has no
// libpng.
bool WritePng(std::FILE* out, const std::uint8_t* samples, int width, int height, PngColour colour,
              std::string& error);

}  // namespace image
