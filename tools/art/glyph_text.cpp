// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reads the editable glyph source into glyph bitmaps (bit 7 = leftmost pixel).
#include "glyph_text.h"

#include <fstream>
#include <stdexcept>

namespace arttool {
namespace {

// Turns a text drawing of glyphs into bitmaps in one pass, holding a single glyph at a time. A
// header line stores the glyph before it and starts a new one, and the row lines after it fill
// that glyph from the top, one byte a row. The last glyph has no header after it, so it is stored
// once the lines run out. A bad line or glyph ends the reading with an exception, so a partly
// filled set is never returned.
[[noreturn]] void Fail(const std::string& path, int lineNo, const std::string& why) {
  throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + why);
}

std::string Hex2(int value) {
  const char* digits = "0123456789ABCDEF";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "glyph HH ..." -> HH, or -1 when the line is not a header.
int HeaderCode(const std::string& line, const std::string& path, int lineNo) {
  const std::string keyword = "glyph ";
  if (line.compare(0, keyword.size(), keyword) != 0) return -1;
  std::size_t at = keyword.size();
  while (at < line.size() && line[at] == ' ') ++at;
  // The length test comes first, so both digits are in range when they are read. The digits must
  // be followed by a space or the line's end: "glyph 414" is refused.
  if (at + 2 > line.size() || HexDigit(line[at]) < 0 || HexDigit(line[at + 1]) < 0 ||
      (at + 2 < line.size() && line[at + 2] != ' ')) {
    Fail(path, lineNo, "a glyph header needs a two-digit hex code, e.g. \"glyph 41 A\"");
  }
  return HexDigit(line[at]) * 16 + HexDigit(line[at + 1]);
}

}  // namespace

GlyphSet ReadGlyphText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  GlyphSet set;
  std::string line;
  int lineNo = 0;
  int code = -1;        // glyph being read
  int rowsRead = 0;
  int headerLine = 0;
  Glyph glyph{};
  // Does nothing before the first header. Missing rows only show at the next header or the end of
  // the file, so the error names the glyph's own header line.
  auto finishGlyph = [&] {
    if (code < 0) return;
    if (rowsRead != kGlyphRows) {
      Fail(path, headerLine,
           "glyph " + Hex2(code) + " has " + std::to_string(rowsRead) + " rows, not 16");
    }
    set.glyphs[code] = glyph;
    code = -1;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Binary mode can leave the CR of a CRLF ending, which would make a row 9 characters long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    int header = HeaderCode(line, path, lineNo);
    if (header >= 0) {
      finishGlyph();
      // Tested after finishGlyph, so a code repeated directly after itself is caught too.
      if (set.glyphs[header]) Fail(path, lineNo, "glyph " + Hex2(header) + " drawn twice");
      code = header;
      headerLine = lineNo;
      rowsRead = 0;
      glyph = {};
      continue;
    }
    if (code < 0) Fail(path, lineNo, "a row outside a glyph (a header \"glyph HH\" comes first)");
    if (rowsRead == kGlyphRows) Fail(path, lineNo, "more than 16 rows in one glyph");
    if (line.size() != 8) Fail(path, lineNo, "a row has exactly 8 characters of '#' and '.'");
    std::uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      char c = line[static_cast<std::size_t>(x)];
      if (c == '#') {
        // "#......#" gives 80h | 01h = 81h.
        bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
      } else if (c != '.') {
        Fail(path, lineNo, std::string("unexpected '") + c + "' in a row (only '#' and '.')");
      }
    }
    glyph[static_cast<std::size_t>(rowsRead++)] = bits;
  }
  finishGlyph();
  return set;
}

}  // namespace arttool
