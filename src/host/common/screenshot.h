// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Screenshots of the text screen as PNG files, the same in every host: the raw 720 x 400
// picture (the window's own pixels: 9-dot cells, the loaded font, the DAC) and the same picture
// at 4:3 (720 x 540, as a VGA's 400 lines filled the tube), written side by side into the
// pictures folder under names that never replace an existing file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/vga.h"

namespace host {

// The 4:3 picture's size.
inline constexpr int kFourByThreeWidth = 720;
inline constexpr int kFourByThreeHeight = 540;

// Writes width x height pixels (0xRRGGBB, row after row) to out as an 8-bit RGB PNG. False
// with the reason in error when the encoder fails or the file cannot be written.
bool WritePng(std::FILE* out, const std::uint32_t* pixels, int width, int height,
              std::string& error);

// The 720 x 400 picture at 720 x 540: each picture row covers 1.35 rows of the result, and a
// result row that straddles two picture rows blends them by how much of it each covers, so
// glyph edges stay crisp and no row is doubled at random.
std::vector<std::uint32_t> FourByThree(const std::uint32_t* pixels);

// Where screenshots go: $VORNAKLE_SCREENSHOTS when set, else the XDG pictures folder
// ($XDG_PICTURES_DIR, else its entry in ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, as
// xdg-user-dir reads it), else ~/Pictures when it exists, else the home folder, else the
// current one.
std::string ScreenshotFolder();

struct ScreenshotFiles {
  std::string raw;     // 720 x 400
  std::string scaled;  // 720 x 540
};

// Writes the pixels (720 x 400, as pc::DrawScreen makes them) into folder as
// vornakle-YYYYMMDD-HHMMSS.png and vornakle-YYYYMMDD-HHMMSS-4x3.png, with -2, -3... before
// .png when a name is taken. The folder is made when missing. False with the reason in error.
bool SaveScreenshot(const std::uint32_t* pixels, const std::string& folder,
                    ScreenshotFiles& files, std::string& error);
// The same for what vga shows at VGA frame `frame` (its blink phase), into ScreenshotFolder().
bool SaveScreenshot(const pc::Vga& vga, std::uint64_t frame, ScreenshotFiles& files,
                    std::string& error);

}  // namespace host
