// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The build's converter for the artwork: glyph sources to font bytes, the system
// console font to the adapter's standard character set, and checked screen pictures.
//
//   arttool glyphs SOURCE.txt OUT.f16                    all 256 glyphs drawn in SOURCE
//   arttool standard-font FONT.psf[.gz] EXTRA.txt NOTICE OUT.txt
//                                                        the code page's glyphs from FONT,
//                                                        EXTRA's drawings where FONT has none,
//                                                        as a glyph source headed by NOTICE
//   arttool picture SOURCE.bin ROWS OUT.bin              the cells, without SAUCE, checked
//   arttool icon SOURCE.bin ROWS LEFT TOP COLUMNS LINES SIZE OUT.png
//   arttool icon-svg SOURCE.bin ROWS LEFT TOP COLUMNS LINES OUT.svg
//                                                        the desktop icon drawn from the cells
//                                                        of COLUMNS x LINES from (LEFT, TOP)

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyph_text.h"
#include "icon.h"
#include "image/png_writer.h"
#include "pc/cp437.h"
#include "picture.h"
#include "psf_font.h"

namespace arttool {
namespace {

std::string Hex2(int value) {
  const char* digits = "0123456789ABCDEF";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    out.close();
    std::remove(path.c_str());
    throw std::runtime_error(path + ": cannot be written");
  }
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AppendGlyph(std::vector<std::uint8_t>& font, const Glyph& glyph) {
  font.insert(font.end(), glyph.begin(), glyph.end());
}

void Glyphs(const std::string& source, const std::string& out) {
  GlyphSet set = ReadGlyphText(source);
  std::vector<std::uint8_t> font;
  std::string missing;
  for (int code = 0; code < kGlyphCount; ++code) {
    if (!set.glyphs[code]) {
      missing += " " + Hex2(code);
      continue;
    }
    AppendGlyph(font, *set.glyphs[code]);
  }
  if (!missing.empty()) throw std::runtime_error(source + ": glyphs not drawn:" + missing);
  WriteFile(out, font);
}

// Other characters that console fonts use for a code's shape (the code page's symbol doubles
// and the two triangles that some tables give as U+25B6/U+25C0).
std::vector<char32_t> CharactersFor(int code) {
  std::vector<char32_t> chars{pc::Cp437ToUnicode(static_cast<std::uint8_t>(code))};
  switch (code) {
    case 0x10: chars.push_back(0x25B6); break;
    case 0x11: chars.push_back(0x25C0); break;
    case 0xE1: chars.push_back(0x03B2); break;  // beta
    case 0xE6: chars.push_back(0x03BC); break;  // mu
    case 0xED: chars.push_back(0x03D5); break;  // phi symbol
    case 0xEE: chars.push_back(0x2208); break;  // element of
    case 0xF9: chars.push_back(0x00B7); break;
    case 0xFA: chars.push_back(0x2219); break;
    case 0xFF: chars.push_back(0x0020); break;  // a blank, like the no-break space
    default: break;
  }
  return chars;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

void AppendGlyphText(std::string& text, int code, const Glyph& glyph, const std::string& note) {
  text += "\nglyph " + Hex2(code);
  const char32_t c = pc::Cp437ToUnicode(static_cast<std::uint8_t>(code));
  if (c > 0x20 && c != 0x7F && c != 0xA0) text += " " + Utf8(c);
  text += note + "\n";
  for (std::uint8_t row : glyph) {
    for (int x = 0; x < 8; ++x) text += (row & (0x80 >> x)) ? '#' : '.';
    text += '\n';
  }
}

// The adapter's set as a glyph source that the build reads in place of the console font: the
// notice first (each line a comment), then the 256 glyphs, each noted with its character.
void StandardFont(const std::string& fontPath, const std::string& extraPath,
                  const std::string& noticePath, const std::string& out) {
  PsfFont psf = DecodePsf(ReadMaybeGzip(fontPath), fontPath);
  if (psf.width != 8 || psf.height != 16) {
    throw std::runtime_error(fontPath + ": " + std::to_string(psf.width) + "x" +
                             std::to_string(psf.height) + " glyphs; the adapter's set is 8x16");
  }
  GlyphSet extra = ReadGlyphText(extraPath);
  std::string text;
  const std::vector<std::uint8_t> notice = ReadFile(noticePath);
  std::string line;
  for (std::uint8_t c : notice) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    text += line.empty() ? ";\n" : "; " + line + "\n";
    line.clear();
  }
  if (!line.empty()) text += "; " + line + "\n";
  std::string missing;
  for (int code = 0; code < kGlyphCount; ++code) {
    int found = -1;
    for (char32_t c : CharactersFor(code)) {
      auto it = psf.glyphOfChar.find(c);
      if (it != psf.glyphOfChar.end()) {
        found = it->second;
        break;
      }
    }
    if (found >= 0) {
      Glyph glyph{};
      auto from = psf.bitmaps.begin() + static_cast<std::ptrdiff_t>(found) * psf.bytesPerGlyph;
      std::copy(from, from + kGlyphRows, glyph.begin());
      AppendGlyphText(text, code, glyph, "");
    } else if (extra.glyphs[code]) {
      AppendGlyphText(text, code, *extra.glyphs[code], " (drawn for this set)");
    } else {
      missing += " " + Hex2(code);
    }
  }
  if (!missing.empty()) {
    throw std::runtime_error(fontPath + " has no glyph for the codes" + missing + "; draw them in " +
                             extraPath);
  }
  WriteFile(out, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void Picture(const std::string& source, const std::string& rowsText, const std::string& out) {
  int rows = std::stoi(rowsText);
  std::vector<std::uint8_t> cells = StripSauce(ReadFile(source), source);
  CheckPicture(cells, rows, source);
  WriteFile(out, cells);
}

BlockArt IconArt(const std::vector<std::string>& args) {
  std::vector<std::uint8_t> cells = StripSauce(ReadFile(args[1]), args[1]);
  CheckPicture(cells, std::stoi(args[2]), args[1]);
  return ReadBlockArt(cells, std::stoi(args[3]), std::stoi(args[4]), std::stoi(args[5]),
                      std::stoi(args[6]), args[1]);
}

void WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error(path + ": cannot be written");
  std::string error;
  const bool written = image::WritePng(file, rgba.data(), size, size, image::PngColour::kRgba, error);
  if (std::fclose(file) != 0 || !written) {
    std::remove(path.c_str());
    throw std::runtime_error(path + ": cannot be written");
  }
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "glyphs") {
    Glyphs(args[1], args[2]);
  } else if (args.size() == 5 && args[0] == "standard-font") {
    StandardFont(args[1], args[2], args[3], args[4]);
  } else if (args.size() == 4 && args[0] == "picture") {
    Picture(args[1], args[2], args[3]);
  } else if (args.size() == 9 && args[0] == "icon") {
    const int size = std::stoi(args[7]);
    if (size < 16 || size > 1024) throw std::runtime_error("icon sizes run from 16 to 1024 pixels");
    WritePng(args[8], RenderIcon(IconArt(args), size), size);
  } else if (args.size() == 8 && args[0] == "icon-svg") {
    const std::string svg = IconSvg(IconArt(args));
    WriteFile(args[7], std::vector<std::uint8_t>(svg.begin(), svg.end()));
  } else {
    std::fprintf(stderr,
                 "usage: arttool glyphs SOURCE.txt OUT.f16\n"
                 "       arttool standard-font FONT.psf[.gz] EXTRA.txt NOTICE OUT.txt\n"
                 "       arttool picture SOURCE.bin ROWS OUT.bin\n"
                 "       arttool icon SOURCE.bin ROWS LEFT TOP COLUMNS LINES SIZE OUT.png\n"
                 "       arttool icon-svg SOURCE.bin ROWS LEFT TOP COLUMNS LINES OUT.svg\n");
    return 2;
  }
  return 0;
}

}  // namespace
}  // namespace arttool

int main(int argc, char** argv) {
  try {
    return arttool::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arttool: %s\n", e.what());
    return 1;
  }
}
