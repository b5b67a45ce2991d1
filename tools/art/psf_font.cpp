// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// PSF1/PSF2 decoding with zlib for the gzip layer.
//
// PSF1: 36h 04h | mode (bit 0: 512 glyphs, bits 1-2: Unicode table) | height | glyphs, one byte
//       a row | table: per glyph u16 LE characters, FFFEh starts sequences, FFFFh ends the glyph
// PSF2: 72h B5h 4Ah 86h | u32 version, headersize, flags (bit 0: table), length, charsize,
//       height, width | glyphs | table: per glyph UTF-8 characters, FEh starts sequences,
//       FFh ends the glyph
// Sequences (several characters forming one shape) are skipped: a code page glyph is one
// character.
#include "psf_font.h"

#include <zlib.h>

#include <stdexcept>

namespace arttool {
namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

void ReadPsf1Table(const std::vector<std::uint8_t>& d, std::size_t at, int glyphs, PsfFont& font) {
  int glyph = 0;
  bool inSequence = false;
  for (; at + 1 < d.size() && glyph < glyphs; at += 2) {
    char32_t c = static_cast<char32_t>(d[at] | d[at + 1] << 8);
    if (c == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (c == 0xFFFE) {
      inSequence = true;
    } else if (!inSequence) {
      font.glyphOfChar.emplace(c, glyph);
    }
  }
}

// One UTF-8 character starting at d[at]; returns its length, 0 when malformed.
std::size_t DecodeUtf8(const std::vector<std::uint8_t>& d, std::size_t at, char32_t& c) {
  std::uint8_t lead = d[at];
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if ((lead >> 5) == 0x06) {
    length = 2;
  } else if ((lead >> 4) == 0x0E) {
    length = 3;
  } else if ((lead >> 3) == 0x1E) {
    length = 4;
  }
  if (length == 0 || at + length > d.size()) return 0;
  c = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
  for (std::size_t i = 1; i < length; ++i) {
    if ((d[at + i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (d[at + i] & 0x3F);
  }
  return length;
}

void ReadPsf2Table(const std::vector<std::uint8_t>& d, std::size_t at, int glyphs, PsfFont& font,
                   const std::string& name) {
  int glyph = 0;
  bool inSequence = false;
  while (at < d.size() && glyph < glyphs) {
    if (d[at] == 0xFF) {
      ++glyph;
      inSequence = false;
      ++at;
    } else if (d[at] == 0xFE) {
      inSequence = true;
      ++at;
    } else {
      char32_t c = 0;
      std::size_t length = DecodeUtf8(d, at, c);
      if (length == 0) throw std::runtime_error(name + ": malformed UTF-8 in the Unicode table");
      if (!inSequence) font.glyphOfChar.emplace(c, glyph);
      at += length;
    }
  }
}

}  // namespace

std::vector<std::uint8_t> ReadMaybeGzip(const std::string& path) {
  // gzread passes data that is not gzip-compressed through unchanged.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error(path + ": cannot open");
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[16384];
  for (;;) {
    int got = gzread(file, chunk, sizeof chunk);
    if (got < 0) {
      int error = 0;
      std::string why = gzerror(file, &error);
      gzclose(file);
      throw std::runtime_error(path + ": cannot be read: " + why);
    }
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
  }
  gzclose(file);
  return data;
}

PsfFont DecodePsf(const std::vector<std::uint8_t>& d, const std::string& name) {
  PsfFont font;
  int glyphs = 0;
  std::size_t glyphsAt = 0;
  bool hasTable = false;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyphs = (d[2] & 0x01) ? 512 : 256;
    hasTable = (d[2] & 0x06) != 0;
    font.width = 8;
    font.height = d[3];
    font.bytesPerGlyph = font.height;
    glyphsAt = 4;
  } else if (d.size() >= 32 && U32(d, 0) == 0x864AB572) {
    psf2 = true;
    std::uint32_t headerSize = U32(d, 8);
    std::uint32_t count = U32(d, 16);
    std::uint32_t bytesPerGlyph = U32(d, 20);
    std::uint32_t height = U32(d, 24);
    std::uint32_t width = U32(d, 28);
    if (headerSize < 32 || headerSize > d.size() || count == 0 || count > 65536 || height == 0 ||
        height > 64 || width == 0 || width > 64 || bytesPerGlyph != height * ((width + 7) / 8)) {
      throw std::runtime_error(name + ": PSF2 header out of range");
    }
    hasTable = (U32(d, 12) & 1) != 0;
    glyphs = static_cast<int>(count);
    font.width = static_cast<int>(width);
    font.height = static_cast<int>(height);
    font.bytesPerGlyph = static_cast<int>(bytesPerGlyph);
    glyphsAt = headerSize;
  } else {
    throw std::runtime_error(name + ": not a PSF1 or PSF2 font");
  }
  std::size_t bitmapBytes = static_cast<std::size_t>(glyphs) * static_cast<std::size_t>(font.bytesPerGlyph);
  if (font.bytesPerGlyph == 0 || glyphsAt + bitmapBytes > d.size()) {
    throw std::runtime_error(name + ": the glyphs run past the end of the file");
  }
  if (!hasTable) throw std::runtime_error(name + ": the font has no Unicode table");
  font.bitmaps.assign(d.begin() + static_cast<std::ptrdiff_t>(glyphsAt),
                      d.begin() + static_cast<std::ptrdiff_t>(glyphsAt + bitmapBytes));
  if (psf2) {
    ReadPsf2Table(d, glyphsAt + bitmapBytes, glyphs, font, name);
  } else {
    ReadPsf1Table(d, glyphsAt + bitmapBytes, glyphs, font);
  }
  return font;
}

}  // namespace arttool
