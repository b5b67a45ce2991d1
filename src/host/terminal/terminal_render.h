// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// How the terminal host turns the VGA picture into terminal output: colours from the DAC as the
// terminal can show them, each cell's CP437 glyph as Unicode (never a control byte), and only
// the cells that changed since the last picture.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/vga.h"

namespace host {

enum class ColourMode {
  kTrueColour,  // SGR 38;2 / 48;2 with the DAC's own levels
  k256,         // the nearest of the 240 fixed colours of a 256-colour terminal (16-255)
  k16,          // the nearest of the 16 standard colours, bright ones as SGR 90-97 / 100-107
  k8,           // eight colours; a bright foreground by bold
};

// The terminal's colour index (mode k256, k16, k8) or 0xRRGGBB (kTrueColour) for rgb.
int TerminalColour(ColourMode mode, std::uint32_t rgb);
// The 16-colour index (ANSI order: bit 0 red, bit 1 green, bit 2 blue, bit 3 bright) nearest rgb.
int Nearest16(std::uint32_t rgb);
// The index 16-255 of a 256-colour terminal nearest rgb.
int Nearest256(std::uint32_t rgb);
// The SGR sequence that sets foreground fg and background bg, both from TerminalColour.
std::string ColourSequence(ColourMode mode, int fg, int bg);

// The glyph of a PC code page byte as the terminal gets it: UTF-8, or with no UTF-8 locale an
// ASCII stand-in (box pieces as + - |, shades and blocks as #, others as ?).
void AppendGlyph(std::string& out, std::uint8_t code, bool utf8);

// The VT100 line-drawing character (terminfo's acsc names) that draws a PC code page byte: the
// box pieces (double lines as single ones), shades, the full block, and a few symbols; 0 for
// codes it has none for.
char LineDrawingFor(std::uint8_t code);

// A terminal's alternate character set without UTF-8: the bytes that enter and leave it (smacs,
// rmacs, already padded) and, per VT100 character, what the terminal wants sent (acsc).
struct LineDrawing {
  std::string enter;
  std::string exit;
  std::array<char, 128> map{};  // 0: the terminal has no such piece
  bool usable() const { return !enter.empty() && !exit.empty(); }
  // The byte to send in the alternate set for code; 0 where a stand-in is used instead.
  char For(std::uint8_t code) const;
};
LineDrawing LineDrawingFrom(const char* acsc, std::string enter, std::string exit);

// The rows of the screen a terminal of `height` rows shows: all 25, or at 24 rows the 24 that
// lose nothing: without row 25 while it is blank, else without row 1 while that is blank, else
// the 24 that hold the cursor. A row is blank when all its cells are blank glyphs on colour 0's
// background and the cursor is not in it.
struct RowSpan {
  int first = 0;
  int count = pc::kRows;
  bool operator==(const RowSpan&) const = default;
};
RowSpan RowsToShow(const pc::Vga& vga, int height);

// Black spaces over every cell of a width x height terminal outside the picture (rows rows of
// 80 columns from row top, column left), so that a light terminal background frames nothing.
std::string PaintMargins(ColourMode mode, int width, int height, int top, int left, int rows,
                         const std::function<std::string(int, int)>& moveTo);

class TerminalPicture {
 public:
  // moveTo gives the bytes that put the terminal's cursor at a 0-based row and column. Without
  // UTF-8, lineDrawing (when usable) draws the pieces it has.
  TerminalPicture(ColourMode mode, bool utf8, std::function<std::string(int, int)> moveTo,
                  LineDrawing lineDrawing = {});

  // Appends to out what changes the terminal from the last picture to vga's at VGA frame
  // `frame`, the screen's top-left cell at terminal row `top`, column `left`; of the screen, the
  // rows in `rows` (the first of them at row top).
  void Render(const pc::Vga& vga, std::uint64_t frame, int top, int left, std::string& out,
              RowSpan rows = {});
  // The terminal's content is unknown (cleared, resized, resumed): the next Render redraws all.
  void Invalidate() { valid_ = false; }
  ColourMode mode() const { return mode_; }

 private:
  struct Cell {
    std::uint8_t code = 0;
    int fg = -1;
    int bg = -1;
    bool operator==(const Cell&) const = default;
  };
  ColourMode mode_;
  bool utf8_;
  std::function<std::string(int, int)> moveTo_;
  LineDrawing lineDrawing_;
  std::array<Cell, pc::kColumns * pc::kRows> shown_{};
  bool valid_ = false;
  int top_ = -1;
  int left_ = -1;
  RowSpan rows_{};
};

// What tells the user that the terminal is too small (under 80 x 24): the screen cleared with
// `clear`, then three lines centred in width x height.
std::string TooSmallMessage(int width, int height,
                            const std::function<std::string(int, int)>& moveTo,
                            const std::string& clear);

}  // namespace host
