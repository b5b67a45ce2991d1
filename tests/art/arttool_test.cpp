// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The artwork converter's readers: glyph sources, PSF console fonts (plain and gzip) and BIN
// pictures with SAUCE, each fed small files made here, broken ones included.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyph_text.h"
#include "icon.h"
#include "picture.h"
#include "psf_font.h"
#include "support/scratch.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Base fixture for the tests that read from disk. GoogleTest builds a new fixture object for each
// test, so each has a scratch directory object of its own. The aliases GlyphText and Gzip below
// name this same class, which gives each group of tests its own suite name without a second
// fixture.
class TempFiles : public testing::Test {
 protected:
  // Returns the full path, not the bare name, because the readers under test are given a path to
  // open.
  std::string Write(const std::string& name, const std::string& content) {
    dir_.Write(name, content);
    return dir_.Path(name);
  }
  // Only forms the path and writes nothing: the gzip test uses it both for a file zlib creates
  // itself and for one that must not exist.
  std::string Path(const std::string& name) { return dir_.Path(name); }
  testsupport::ScratchDir dir_;
};

// Each row ends in a newline, so Rows(n) adds exactly n source lines. The line numbers expected in
// the error messages are counted on that.
std::string Rows(int count, const std::string& row = "#......#") {
  std::string text;
  for (int i = 0; i < count; ++i) text += row + "\n";
  return text;
}

// ------------------------------------------------------------------------- glyph sources

using GlyphText = TempFiles;

TEST_F(GlyphText, ReadsHeadersRowsAndComments) {
  // Glyph 41 ends in a row with a CR LF ending and the second header has lower-case hex digits, so
  // both spellings have to be accepted along with the comment and the blank line.
  std::string path = Write("font.txt", "; a comment\n\nglyph 41 A\n" + Rows(15, "........") +
                                           "#.#.#.#.\r\nglyph ff\n" + Rows(16, "########"));
  arttool::GlyphSet set = arttool::ReadGlyphText(path);
  ASSERT_TRUE(set.glyphs[0x41].has_value());
  // The leftmost pixel is the highest bit: "#.#.#.#." reads as 10101010, which is AAh.
  EXPECT_EQ((*set.glyphs[0x41])[15], 0xAA);
  EXPECT_EQ((*set.glyphs[0x41])[0], 0x00);
  ASSERT_TRUE(set.glyphs[0xFF].has_value());
  EXPECT_EQ((*set.glyphs[0xFF])[7], 0xFF);
  EXPECT_FALSE(set.glyphs[0x42].has_value());
}

TEST_F(GlyphText, RefusesMalformedSourcesNamingTheLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // part of the message
  };
  const Case cases[] = {
      {"short glyph", "glyph 41\n" + Rows(15), "font.txt:1: glyph 41 has 15 rows"},
      {"long glyph", "glyph 41\n" + Rows(17), "font.txt:18: more than 16 rows"},
      {"bad pixel", "glyph 41\n" + Rows(3) + "#..x....\n", "font.txt:5: unexpected 'x'"},
      {"narrow row", "glyph 41\n#......\n", "font.txt:2: a row has exactly 8"},
      {"row first", "#.......\n", "font.txt:1: a row outside a glyph"},
      {"twice", "glyph 41\n" + Rows(16) + "glyph 41\n" + Rows(16), "font.txt:18: glyph 41 drawn twice"},
      {"bad code", "glyph 4G\n", "font.txt:1: a glyph header needs a two-digit hex code"},
  };
  for (const Case& c : cases) {
    std::string path = Write("font.txt", c.text);
    // The message matters as well as the type, so the exception is caught by hand. ADD_FAILURE
    // does not stop the test, and the remaining cases still run.
    try {
      arttool::ReadGlyphText(path);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

// ------------------------------------------------------------------------- PSF fonts

void PutU16(Bytes& b, unsigned v) {
  // Low byte first, as PSF stores its numbers; the cast drops the higher bits.
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// 256 glyphs of 16 rows; glyph g's first byte is g. Glyph 1 shows 'A' and U+00C0, then a
// sequence 'A' + U+0300; glyph 2 shows U+2591.
Bytes Psf1() {
  // The two magic bytes, the mode and the glyph height. Mode 02h announces a Unicode table and
  // leaves the 512-glyph bit clear, so exactly 256 glyphs must follow.
  Bytes b{0x36, 0x04, 0x02, 16};
  for (int g = 0; g < 256; ++g) {
    b.push_back(static_cast<std::uint8_t>(g));
    b.insert(b.end(), 15, 0);
  }
  // Glyph 0 shows no character, but its entry still needs the FFFFh terminator: entries are
  // matched to glyphs by position alone.
  PutU16(b, 0xFFFF);
  // FFFEh opens a sequence, so 42h and U+0300 after it belong together and must not be entered as
  // single characters.
  for (unsigned c : {0x41u, 0xC0u, 0xFFFEu, 0x42u, 0x0300u, 0xFFFFu}) PutU16(b, c);
  for (unsigned c : {0x2591u, 0xFFFFu}) PutU16(b, c);
  for (int g = 3; g < 256; ++g) PutU16(b, 0xFFFF);
  return b;
}

// Both parameters change only the header. The glyph data stays at 16 bytes each and the table is
// still appended, so Psf2(15) and Psf2(16, 0) contradict what follows them.
Bytes Psf2(std::uint32_t bytesPerGlyph = 16, std::uint32_t flags = 1) {
  Bytes b{0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t v : {0u, 32u, flags, 4u, bytesPerGlyph, 16u, 8u}) PutU32(b, v);
  for (int g = 0; g < 4; ++g) {
    b.push_back(static_cast<std::uint8_t>(0x10 + g));
    b.insert(b.end(), 15, 0);
  }
  // Four entries, each closed by FFh: glyph 0 empty, glyph 1 'A' and then a sequence after FEh,
  // glyph 2 U+2591 as E2 96 91, glyph 3 empty.
  b.insert(b.end(), {0xFF, 'A', 0xFE, 'B', 0xFF, 0xE2, 0x96, 0x91, 0xFF, 0xFF});
  return b;
}

TEST(Psf, DecodesPsf1GlyphsAndItsUnicodeTable) {
  arttool::PsfFont font = arttool::DecodePsf(Psf1(), "test");
  EXPECT_EQ(font.height, 16);
  EXPECT_EQ(font.bitmaps.size(), 256u * 16u);
  EXPECT_EQ(font.glyphOfChar.at(U'A'), 1);
  EXPECT_EQ(font.glyphOfChar.at(U'\u00C0'), 1);
  EXPECT_EQ(font.glyphOfChar.at(U'\u2591'), 2);
  EXPECT_EQ(font.glyphOfChar.count(U'B'), 0u) << "a character of a sequence is not the glyph's own";
  EXPECT_EQ(font.bitmaps[2 * 16], 2);
}

TEST(Psf, DecodesPsf2WithUtf8Table) {
  arttool::PsfFont font = arttool::DecodePsf(Psf2(), "test");
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.glyphOfChar.at(U'A'), 1);
  EXPECT_EQ(font.glyphOfChar.count(U'B'), 0u);
  EXPECT_EQ(font.glyphOfChar.at(U'\u2591'), 2);
  EXPECT_EQ(font.bitmaps[2 * 16], 0x12);
}

TEST(Psf, RefusesBrokenFonts) {
  Bytes truncated = Psf1();
  // Keeps the 4-byte header and 100 of the 256 glyphs it promises.
  truncated.resize(4 + 100 * 16);
  Bytes noTable = Psf1();
  // Clears the mode byte while the table's bytes stay in place, so the refusal has to come from
  // the header.
  noTable[2] = 0x00;
  Bytes badUtf8 = Psf2();
  badUtf8[32 + 64 + 5] = 0xC0;  // a lead byte without its continuation
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"not a font", Bytes(64, 0x20)},
      {"glyphs cut short", truncated},
      {"no Unicode table", noTable},
      {"PSF2 row size off", Psf2(15)},
      {"PSF2 without table", Psf2(16, 0)},
      {"bad UTF-8", badUtf8},
  };
  for (const auto& [what, data] : cases) {
    EXPECT_THROW(arttool::DecodePsf(data, "test"), std::runtime_error) << what;
  }
}

using Gzip = TempFiles;

TEST_F(Gzip, ReadsCompressedAndPlainFilesAlike) {
  Bytes font = Psf1();
  std::string gz = Path("font.psf.gz");
  gzFile out = gzopen(gz.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  // gzwrite returns the number of uncompressed bytes taken, hence the comparison with the font's
  // own size.
  ASSERT_EQ(gzwrite(out, font.data(), static_cast<unsigned>(font.size())), static_cast<int>(font.size()));
  // Closing flushes the compressed data and writes the gzip trailer; the file is not complete for
  // reading before this.
  gzclose(out);
  std::string plain = Write("font.psf", std::string(font.begin(), font.end()));
  EXPECT_EQ(arttool::ReadMaybeGzip(gz), font);
  EXPECT_EQ(arttool::ReadMaybeGzip(plain), font);
  EXPECT_THROW(arttool::ReadMaybeGzip(Path("missing.psf.gz")), std::runtime_error);
}

// ------------------------------------------------------------------------- pictures

Bytes Cells(int rows) {
  Bytes b;
  for (int i = 0; i < rows * 80; ++i) {
    b.push_back(0x20);
    b.push_back(0x07);
  }
  return b;
}

// Appends in file order: the end-of-file byte 1Ah, an optional comment block, then the 128-byte
// record that must come last. Two comment lines add 5 + 2 * 64 = 133 bytes before the record.
Bytes WithSauce(Bytes data, std::uint8_t dataType, std::uint8_t fileType, int commentLines) {
  data.push_back(0x1A);
  if (commentLines > 0) {
    for (char c : std::string("COMNT")) data.push_back(static_cast<std::uint8_t>(c));
    data.insert(data.end(), static_cast<std::size_t>(64 * commentLines), 'x');
  }
  Bytes record(128, 0);
  std::string id = "SAUCE00";
  std::copy(id.begin(), id.end(), record.begin());
  record[94] = dataType;
  record[95] = fileType;
  // The record's comment count is what tells a reader how far back the block starts, so it has to
  // match the lines written above.
  record[104] = static_cast<std::uint8_t>(commentLines);
  data.insert(data.end(), record.begin(), record.end());
  return data;
}

TEST(Sauce, IsStrippedWithItsCommentsAndEndOfFile) {
  Bytes cells = Cells(2);
  EXPECT_EQ(arttool::StripSauce(cells, "p"), cells);
  // For data type 5, binary text, the file type holds half the width: 40 means 80 columns.
  EXPECT_EQ(arttool::StripSauce(WithSauce(cells, 5, 40, 0), "p"), cells);
  EXPECT_EQ(arttool::StripSauce(WithSauce(cells, 5, 40, 2), "p"), cells);
}

TEST(Sauce, RefusesAnotherWidthOrKind) {
  // A file type of 80 declares 160 columns; the next line keeps the width byte and changes the
  // data type instead.
  EXPECT_THROW(arttool::StripSauce(WithSauce(Cells(2), 5, 80, 0), "p"), std::runtime_error);
  EXPECT_THROW(arttool::StripSauce(WithSauce(Cells(2), 1, 40, 0), "p"), std::runtime_error);
}

TEST(CheckPicture, AcceptsAPictureThatKeepsTheRules) {
  Bytes cells = Cells(3);
  // Odd offsets are attributes, so the first three cells become green, dark grey and light green
  // on black.
  cells[1] = 0x02;
  cells[3] = 0x08;
  cells[5] = 0x0A;
  cells[0] = 0xDB;
  EXPECT_NO_THROW(arttool::CheckPicture(cells, 3, "p"));
}

TEST(CheckPicture, RefusesEachBrokenRule) {
  struct Case {
    const char* what;
    std::size_t at;       // byte to change
    std::uint8_t value;
    const char* expected;
  };
  // Offsets are 2 * cell for the character and one more for the attribute. Cell index 81 is the
  // second cell of row 2, reported 1-based as (2, 2). Green passes in the test above, so the final
  // case fails only for standing in the last cell, at byte 319.
  const Case cases[] = {
      {"code 00h", 2 * 5, 0x00, "cell (6, 1)"},
      {"code FFh", 2 * 81, 0xFF, "cell (2, 2)"},
      {"background", 1, 0x17, "background"},
      {"blink", 3, 0x87, "blink"},
      {"red", 5, 0x04, "foreground 4"},
      {"white", 7, 0x0F, "foreground 15"},
      {"last cell green", 2 * 160 - 1, 0x02, "last cell"},
  };
  for (const Case& c : cases) {
    // A fresh valid picture for each case, so that only one rule is broken at a time.
    Bytes cells = Cells(2);
    cells[c.at] = c.value;
    try {
      arttool::CheckPicture(cells, 2, "p");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // The bytes are valid but hold two rows where three are asked for.
  EXPECT_THROW(arttool::CheckPicture(Cells(2), 3, "p"), std::runtime_error);
  Bytes odd = Cells(2);
  odd.pop_back();
  EXPECT_THROW(arttool::CheckPicture(odd, 2, "p"), std::runtime_error);
}

// The icon reads cells as half-cell blocks in their foreground colours, and draws them on whole
// pixels: a block is as wide as 9/8 of its height and the art stays centred on the tile.
TEST(Icon, ReadsHalfCellBlocksAndDrawsThemOnWholePixels) {
  Bytes cells(2 * 80 * 2, 0);
  // Takes 1-based columns and rows, like the rectangle passed to ReadBlockArt.
  auto put = [&](int column, int row, std::uint8_t character, std::uint8_t attribute) {
    cells[static_cast<std::size_t>(2 * ((row - 1) * 80 + column - 1))] = character;
    cells[static_cast<std::size_t>(2 * ((row - 1) * 80 + column - 1) + 1)] = attribute;
  };
  // The buffer starts as character 0, so both rows are first filled with spaces.
  for (int c = 1; c <= 80; ++c) {
    put(c, 1, 0x20, 0x07);
    put(c, 2, 0x20, 0x07);
  }
  put(1, 1, 0xDB, 0x0A);  // full block, light green
  put(2, 1, 0xDF, 0x02);  // upper half, green
  put(1, 2, 0xDC, 0x02);  // lower half
  arttool::BlockArt art = arttool::ReadBlockArt(cells, 1, 1, 2, 2, "t");
  ASSERT_EQ(art.width, 2);
  ASSERT_EQ(art.height, 4);
  EXPECT_EQ(art.colour, (Bytes{10, 2, 10, 0, 0, 0, 2, 0}));

  put(2, 2, 'x', 0x07);
  EXPECT_THROW(arttool::ReadBlockArt(cells, 1, 1, 2, 2, "t"), std::runtime_error);
  // Two columns starting at column 80 would run past the row's end.
  EXPECT_THROW(arttool::ReadBlockArt(cells, 80, 1, 2, 1, "t"), std::runtime_error);

  // At 64 pixels: margin 4, frame 2, blocks 8 high (52 / 6) and 9 wide; the art from (23, 16).
  const Bytes icon = arttool::RenderIcon(art, 64);
  auto pixel = [&](int x, int y) {
    const std::size_t at = static_cast<std::size_t>((y * 64 + x) * 4);
    return Bytes(icon.begin() + static_cast<std::ptrdiff_t>(at), icon.begin() + static_cast<std::ptrdiff_t>(at) + 4);
  };
  EXPECT_EQ(pixel(0, 0)[3], 0);                              // transparent outside the tile
  EXPECT_EQ(pixel(32, 4), (Bytes{0x00, 0xAA, 0x00, 255}));   // the green frame
  EXPECT_EQ(pixel(22, 16), (Bytes{0x00, 0x00, 0x00, 255}));  // left of the art
  // Two blocks of 9 leave (64 - 18) / 2 = 23 pixels on the left, four of 8 leave (64 - 32) / 2 =
  // 16 above. Block (0, 0) therefore covers x 23 to 31 and y 16 to 23, and the next check takes
  // its far corner.
  EXPECT_EQ(pixel(23, 16), (Bytes{0x55, 0xFF, 0x55, 255}));  // block (0, 0)
  EXPECT_EQ(pixel(31, 23), (Bytes{0x55, 0xFF, 0x55, 255}));
  EXPECT_EQ(pixel(32, 16), (Bytes{0x00, 0xAA, 0x00, 255}));  // block (1, 0)
  EXPECT_EQ(pixel(32, 24), (Bytes{0x00, 0x00, 0x00, 255}));  // block (1, 1): unlit, black
  // The SVG has the 256-pixel geometry: blocks 34 high and 38 wide from (90, 60).
  EXPECT_NE(arttool::IconSvg(art).find("<rect x=\"128\" y=\"60\" width=\"38\" height=\"34\" fill=\"#00aa00\"/>"),
            std::string::npos);
}

}  // namespace
