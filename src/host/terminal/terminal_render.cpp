// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Terminal output of the text screen: colour matching, glyphs and changed-cell updates.
#include "host/terminal/terminal_render.h"

#include <climits>

#include "pc/cp437.h"
#include "host/common/picture.h"
#include "pc/screen_image.h"

namespace host {
namespace {

int Red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int Green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int Blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// A weighted distance close enough to what the eye sees for picking the nearest colour.
int Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = Red(a) - Red(b);
  const int dg = Green(a) - Green(b);
  const int db = Blue(a) - Blue(b);
  // The square root is left out because distances are only compared with each other. The largest
  // value, black against white, is 9 * 255 * 255 = 585225, well within int.
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// The 16 colours as terminals show them by default (xterm's VGA-like set), in ANSI order.
constexpr std::array<std::uint32_t, 16> kAnsi16 = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// Takes 16-255 only; a lower index would make cube negative. 16-231 are a 6 x 6 x 6 cube with red
// changing slowest: 196 gives cube 180, so steps 5, 0, 0 and 0xFF0000. 232-255 are greys from
// level 8 to 238.
std::uint32_t Colour256(int index) {
  if (index >= 232) {
    const auto level = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return level << 16 | level << 8 | level;
  }
  constexpr std::array<std::uint32_t, 6> kSteps = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return kSteps[static_cast<std::size_t>(cube / 36)] << 16 |
         kSteps[static_cast<std::size_t>(cube / 6 % 6)] << 8 |
         kSteps[static_cast<std::size_t>(cube % 6)];
}

char AsciiStandIn(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return static_cast<char>(code);
  switch (code) {
    case 0x00: case 0xFF: return ' ';
    case 0xC4: case 0xCD: return '-';
    case 0xB3: case 0xBA: return '|';
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
    case 0xFE:
      return '#';
    case 0x18: case 0x1E: return '^';
    case 0x19: case 0x1F: return 'v';
    case 0x10: case 0x1A: return '>';
    case 0x11: case 0x1B: return '<';
    case 0x07: case 0xF9: case 0xFA: return '.';
    default:
      if (code >= 0xB4 && code <= 0xDA) return '+';  // the other box pieces: corners, tees
      return '?';
  }
}

}  // namespace

int Nearest16(std::uint32_t rgb) {
  int best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    const int d = Distance(rgb, kAnsi16[static_cast<std::size_t>(i)]);
    // Strictly less, so the lower index wins a tie.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int Nearest256(std::uint32_t rgb) {
  // The search starts at 16 because users and themes commonly redefine the first 16 colours, so
  // their real RGB is unknown.
  int best = 16;
  int bestDistance = INT_MAX;
  for (int i = 16; i < 256; ++i) {
    const int d = Distance(rgb, Colour256(i));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int TerminalColour(ColourMode mode, std::uint32_t rgb) {
  switch (mode) {
    // Masked to 24 bits, the result is never negative, which leaves -1 free as Render's mark for
    // no colour yet.
    case ColourMode::kTrueColour: return static_cast<int>(rgb & 0xFFFFFF);
    case ColourMode::k256: return Nearest256(rgb);
    case ColourMode::k16:
    // Eight-colour mode keeps the index 0-15 too: ColourSequence needs bit 3 to choose bold.
    case ColourMode::k8: return Nearest16(rgb);
  }
  return 0;
}

std::string ColourSequence(ColourMode mode, int fg, int bg) {
  // Starting with 0 resets all attributes, so that bold from an earlier cell does not carry over
  // and each sequence is complete in itself.
  std::string s = "\x1b[0";
  switch (mode) {
    case ColourMode::kTrueColour:
      s += ";38;2;" + std::to_string(fg >> 16 & 0xFF) + ';' + std::to_string(fg >> 8 & 0xFF) +
           ';' + std::to_string(fg & 0xFF);
      s += ";48;2;" + std::to_string(bg >> 16 & 0xFF) + ';' + std::to_string(bg >> 8 & 0xFF) +
           ';' + std::to_string(bg & 0xFF);
      break;
    case ColourMode::k256:
      s += ";38;5;" + std::to_string(fg) + ";48;5;" + std::to_string(bg);
      break;
    case ColourMode::k16:
      // Bright colours have their own SGR range: index 12 gives 94 as foreground and 104 as
      // background.
      s += ';' + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
      s += ';' + std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8);
      break;
    case ColourMode::k8:
      // Foreground 12 gives 1;34, bold blue. A background has no bright form here, so 12 falls
      // back to 4 and is sent as 44.
      if (fg >= 8) s += ";1";
      s += ';' + std::to_string(30 + (fg & 7));
      s += ';' + std::to_string(40 + (bg & 7));
      break;
  }
  s += 'm';
  return s;
}

char LineDrawingFor(std::uint8_t code) {
  switch (code) {
    case 0xC4: case 0xCD: return 'q';  // horizontal
    case 0xB3: case 0xBA: return 'x';  // vertical
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return 'k';
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return 'm';
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return 'j';
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';
    case 0xB0: case 0xB1: case 0xB2: return 'a';  // shades: the checkerboard
    case 0xDB: return '0';                         // the full block
    case 0xF8: return 'f';                         // degree
    case 0xF1: return 'g';                         // plus-minus
    case 0x07: case 0xF9: case 0xFA: return '~';   // bullet
    case 0xF3: return 'y';                         // less-or-equal
    case 0xF2: return 'z';                         // greater-or-equal
    case 0xE3: return '{';                         // pi
    case 0x9C: return '}';                         // pound
    case 0x04: return '`';                         // diamond
    case 0x18: case 0x1E: return '-';              // arrows up, right, down, left
    case 0x1A: case 0x10: return '+';
    case 0x19: case 0x1F: return '.';
    case 0x1B: case 0x11: return ',';
    default: return 0;
  }
}

char LineDrawing::For(std::uint8_t code) const {
  const char piece = LineDrawingFor(code);
  // LineDrawingFor returns only ASCII, so the index stays below 128. The result is 0 either when
  // the code has no VT100 character or when this terminal does not offer that piece.
  return piece == 0 ? 0 : map[static_cast<unsigned char>(piece)];
}

LineDrawing LineDrawingFrom(const char* acsc, std::string enter, std::string exit) {
  LineDrawing drawing;
  drawing.enter = std::move(enter);
  drawing.exit = std::move(exit);
  if (!acsc) return drawing;
  // acsc is a run of pairs, the VT100 character and then the byte to send. Testing both bytes
  // stops at an odd last one without reading past the terminator, and a repeated piece takes its
  // last usable pair.
  for (const char* p = acsc; p[0] != '\0' && p[1] != '\0'; p += 2) {
    const auto piece = static_cast<unsigned char>(p[0]);
    const auto sent = static_cast<unsigned char>(p[1]);
    // Only printable ASCII is ever sent: a broken entry cannot put a control byte on screen.
    if (piece < 128 && sent > 0x20 && sent < 0x7F) drawing.map[piece] = static_cast<char>(sent);
  }
  return drawing;
}

RowSpan RowsToShow(const pc::Vga& vga, int height) {
  if (height >= pc::kRows) return {};
  const bool cursor = CursorShows(vga);
  // A hidden cursor gets row -1, which matches no row and so keeps none from being blank. Offset
  // 85 with 80 columns is row 1.
  const int cursorRow = cursor ? vga.CursorOffset() / pc::kColumns : -1;
  auto blank = [&](int row) {
    if (row == cursorRow) return false;
    for (int column = 0; column < pc::kColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(2 * (row * pc::kColumns + column));
      const std::uint8_t code = vga.text[at];
      if (code != 0x00 && code != 0x20 && code != 0xFF) return false;
      // Bits 4-6 are the background colour; a coloured background shows even under a space.
      if ((vga.text[at + 1] & 0x70) != 0) return false;
    }
    return true;
  };
  // The order sets the preference: the last row is given up first, then the first. When neither is
  // blank, the first goes only if the cursor is in the last row.
  if (blank(pc::kRows - 1)) return {0, pc::kRows - 1};
  if (blank(0)) return {1, pc::kRows - 1};
  if (cursorRow == pc::kRows - 1) return {1, pc::kRows - 1};
  return {0, pc::kRows - 1};
}

std::string PaintMargins(ColourMode mode, int width, int height, int top, int left, int rows,
                         const std::function<std::string(int, int)>& moveTo) {
  const int black = TerminalColour(mode, 0x000000);
  std::string out = ColourSequence(mode, black, black);
  const int right = left + pc::kColumns;
  for (int row = 0; row < height; ++row) {
    // With a 100 x 30 terminal and 25 rows at top 2, left 10, rows 0-1 and 27-29 are filled whole,
    // and rows 2-26 only in columns 0-9 and 90-99.
    if (row >= top && row < top + rows) {
      if (left > 0) out += moveTo(row, 0) + std::string(static_cast<std::size_t>(left), ' ');
      if (right < width) {
        out += moveTo(row, right) + std::string(static_cast<std::size_t>(width - right), ' ');
      }
    } else {
      out += moveTo(row, 0) + std::string(static_cast<std::size_t>(width), ' ');
    }
  }
  return out + "\x1b[0m";
}

void AppendGlyph(std::string& out, std::uint8_t code, bool utf8) {
  if (utf8) {
    pc::AppendCp437AsUtf8(out, code);
  } else {
    out += AsciiStandIn(code);
  }
}

TerminalPicture::TerminalPicture(ColourMode mode, bool utf8,
                                 std::function<std::string(int, int)> moveTo,
                                 LineDrawing lineDrawing)
    : mode_(mode), utf8_(utf8), moveTo_(std::move(moveTo)), lineDrawing_(std::move(lineDrawing)) {
  // Clearing the set here lets Render test usable() alone. The test reads the member, as the
  // parameter of nearly the same name has already been moved from.
  if (utf8_ || !lineDrawing_.usable()) lineDrawing_ = {};
}

void TerminalPicture::Render(const pc::Vga& vga, std::uint64_t frame, int top, int left,
                             std::string& out, RowSpan rows) {
  // shown_ is indexed by screen cell, not by terminal position, so it says nothing true once the
  // picture moves or shows other rows. The comparison must come before the new values are stored.
  if (top != top_ || left != left_ || rows != rows_) valid_ = false;
  top_ = top;
  left_ = left;
  rows_ = rows;
  bool inLineDrawing = false;
  // Looked up afresh at each call, and cells store the resulting colours rather than attributes,
  // so a changed DAC entry redraws just the cells whose terminal colour it alters.
  std::array<int, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[static_cast<std::size_t>(i)] = TerminalColour(mode_, pc::ColourOf(vga, i));
  }
  const bool blinkEnabled = (vga.modeControl & pc::kAcBlinkEnable) != 0;
  // The phase flips every kTextBlinkFrames frames; blinking text is hidden in the odd periods.
  const bool blinkOff = ((frame / pc::kTextBlinkFrames) & 1) != 0;

  // -1 is no real colour, so the first cell written sends its colours. If it is still -1 at the
  // end, nothing was written and no reset is needed.
  int lastFg = -1;
  int lastBg = -1;
  for (int row = rows.first; row < rows.first + rows.count; ++row) {
    bool placed = false;  // the terminal's cursor stands where the next cell of this row goes
    for (int column = 0; column < pc::kColumns; ++column) {
      const int index = row * pc::kColumns + column;
      const std::uint8_t attr = vga.text[static_cast<std::size_t>(2 * index + 1)];
      Cell cell;
      cell.code = vga.text[static_cast<std::size_t>(2 * index)];
      // With blinking enabled, bit 7 is the blink flag and only 8 backgrounds remain: attribute
      // 0x9F has background 1 and blinks. Without it the same byte means background 9.
      cell.bg = colours[static_cast<std::size_t>(blinkEnabled ? (attr >> 4) & 7 : attr >> 4)];
      cell.fg = colours[attr & 0x0F];
      // Hiding the text by colour makes the cell differ from the stored one at each phase change,
      // so the ordinary comparison redraws it.
      if (blinkEnabled && (attr & 0x80) && blinkOff) cell.fg = cell.bg;
      Cell& shown = shown_[static_cast<std::size_t>(index)];
      if (valid_ && shown == cell) {
        // Nothing is sent for an unchanged cell, so the terminal's cursor stays behind and the
        // next changed cell needs its own move.
        placed = false;
        continue;
      }
      if (!placed) out += moveTo_(top + row - rows.first, left + column);
      if (cell.fg != lastFg || cell.bg != lastBg) {
        out += ColourSequence(mode_, cell.fg, cell.bg);
        lastFg = cell.fg;
        lastBg = cell.bg;
      }
      const char piece = lineDrawing_.usable() ? lineDrawing_.For(cell.code) : 0;
      if (piece != 0) {
        // The enter and exit strings are sent only when the kind of glyph changes, so a run of box
        // pieces costs one of each.
        if (!inLineDrawing) out += lineDrawing_.enter;
        inLineDrawing = true;
        out += piece;
      } else {
        if (inLineDrawing) out += lineDrawing_.exit;
        inLineDrawing = false;
        AppendGlyph(out, cell.code, utf8_);
      }
      // A terminal may draw a symbol two columns wide: place the next cell explicitly. The
      // line-drawing set's pieces and ASCII are one column wide.
      placed = piece != 0 || (cell.code >= 0x20 && cell.code < 0x7F);
      shown = cell;
    }
  }
  // Without this, text written after the picture would come out as line-drawing pieces.
  if (inLineDrawing) out += lineDrawing_.exit;
  if (lastFg != -1) out += "\x1b[0m";
  // Rows outside the span were not stored in shown_, but showing them later changes rows_ and so
  // forces a full redraw.
  valid_ = true;
}

std::string TooSmallMessage(int width, int height,
                            const std::function<std::string(int, int)>& moveTo,
                            const std::string& clear) {
  const std::string lines[] = {
      "Vornakle 00h needs a terminal of 80 x 24 or more.",
      "This one is " + std::to_string(width) + " x " + std::to_string(height) + ".",
      "Make it larger and the reader goes on.",
  };
  std::string out = "\x1b[0m" + clear;
  // At height 10 the lines go on rows 3, 4 and 5. Under 3 rows they start at row 0 and the loop
  // drops those that do not fit.
  const int first = height > 3 ? (height - 3) / 2 : 0;
  for (int i = 0; i < 3 && first + i < height; ++i) {
    std::string line = lines[i];
    // Cut before centring, so that column cannot be negative and the line does not wrap. The text
    // is ASCII, so its size in bytes is its width in columns.
    if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
    const int column = (width - static_cast<int>(line.size())) / 2;
    out += moveTo(first + i, column);
    out += line;
  }
  return out;
}

}  // namespace host
