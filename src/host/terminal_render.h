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

class TerminalPicture {
 public:
  // moveTo gives the bytes that put the terminal's cursor at a 0-based row and column.
  TerminalPicture(ColourMode mode, bool utf8, std::function<std::string(int, int)> moveTo);

  // Appends to out what changes the terminal from the last picture to vga's at VGA frame
  // `frame`, the screen's top-left cell at terminal row `top`, column `left`.
  void Render(const pc::Vga& vga, std::uint64_t frame, int top, int left, std::string& out);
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
  std::array<Cell, pc::kColumns * pc::kRows> shown_{};
  bool valid_ = false;
  int top_ = -1;
  int left_ = -1;
};

// What tells the user that the terminal is too small: the screen cleared with `clear`, then
// three lines centred in width x height.
std::string TooSmallMessage(int width, int height,
                            const std::function<std::string(int, int)>& moveTo,
                            const std::string& clear);

}  // namespace host
