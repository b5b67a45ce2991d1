// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The embedded artwork keeps what the reader's screens rely on: the picture regions that other
// screens write into, the colour rules, and two complete, distinct, readable character sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include "art/art.h"
#include "standard_font.h"

// Sizes of the embedded blobs, as the build wrote them.
extern "C" {
extern const unsigned long art_builtin_font_size;
extern const unsigned long art_main_image_size;
extern const unsigned long art_panel_image_size;
extern const unsigned long pc_standard_font_size;
}

namespace {

// One byte per scan line, so the glyph of a code starts at code * 16: the blank, 0x20, lies at
// byte 512.
constexpr int kGlyphBytes = 16;

bool IsBlock(int code) { return code >= 0xDB && code <= 0xDF; }

// A picture addressed by screen column and row (1-based), as the reader draws it.
struct Screen {
  // Two bytes a cell, the character code and then its attribute, row after row. The picture is
  // only pointed to, not owned.
  const std::uint8_t* cells;
  // The screen row that the first stored row stands on. It lets the tests name screen positions
  // even for a picture that starts further down.
  int firstRow;
  int rows;

  // Neither accessor checks its range: col must be 1 to 80 and row must lie from firstRow to
  // firstRow + rows - 1, or the read leaves the picture.
  std::uint8_t Code(int col, int row) const { return cells[Offset(col, row)]; }
  std::uint8_t Attribute(int col, int row) const { return cells[Offset(col, row) + 1]; }
  // Both end columns are included. The result holds the raw character codes, so a search in it is
  // by exact byte and by case.
  std::string Text(int col1, int col2, int row) const {
    std::string text;
    for (int col = col1; col <= col2; ++col) text += static_cast<char>(Code(col, row));
    return text;
  }
  // In the panel, which starts on row 19, column 40 of row 20 gives ((20 - 19) * 80 + 39) * 2 =
  // 238; its attribute is at 239.
  std::size_t Offset(int col, int row) const {
    return static_cast<std::size_t>(((row - firstRow) * 80 + (col - 1)) * 2);
  }
};

// The parameter tables below keep the addresses of these two objects, so they must live as long as
// the test program.
const Screen kMain{art::MainImage(), 1, art::kMainImageRows};
const Screen kPanel{art::PanelImage(), 19, art::kPanelImageRows};

// ---------------------------------------------------------------------------- fonts

struct FontCase {
  const char* name;
  const std::uint8_t* (*glyphs)();
};

// GoogleTest finds this overload through the namespace of the parameter type; without it, a
// failing case would be shown as raw bytes.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class FontTest : public testing::TestWithParam<FontCase> {
 protected:
  const std::uint8_t* Glyph(int code) const { return GetParam().glyphs() + code * kGlyphBytes; }
  bool Empty(int code) const {
    for (int r = 0; r < kGlyphBytes; ++r) {
      if (Glyph(code)[r] != 0) return false;
    }
    return true;
  }
};

// Codes 0x00 and 0xFF are left out here; the picture test below forbids both in the artwork.
TEST_P(FontTest, EveryPrintableGlyphIsDrawnAndTheBlankIsBlank) {
  for (int code = 1; code <= 0xFE; ++code) {
    if (code == 0x20) continue;
    EXPECT_FALSE(Empty(code)) << GetParam().name << ": glyph " << std::hex << code << " is empty";
  }
  EXPECT_TRUE(Empty(0x20));
}

TEST_P(FontTest, AsciiGlyphsAreAllDifferent) {
  std::set<std::string> seen;
  for (int code = 0x21; code <= 0x7E; ++code) {
    // The length is given explicitly because a glyph may hold zero bytes, which would otherwise
    // end the string early. Insertion then reports false for a shape seen before.
    std::string shape(reinterpret_cast<const char*>(Glyph(code)), kGlyphBytes);
    EXPECT_TRUE(seen.insert(shape).second)
        << GetParam().name << ": '" << static_cast<char>(code) << "' looks like another glyph";
  }
}

// The pictures' frames and logos are made of these, so they must read alike in both sets.
TEST_P(FontTest, BlockCharactersAreTheirBlocks) {
  struct Block {
    int code;
    int firstRow, lastRow;  // lit scan lines
    std::uint8_t bits;
  };
  const Block blocks[] = {{0xDB, 0, 15, 0xFF}, {0xDC, 8, 15, 0xFF}, {0xDD, 0, 15, 0xF0},
                          {0xDE, 0, 15, 0x0F}};
  for (const Block& b : blocks) {
    for (int r = 0; r < kGlyphBytes; ++r) {
      int expected = (r >= b.firstRow && r <= b.lastRow) ? b.bits : 0;
      EXPECT_EQ(int{Glyph(b.code)[r]}, expected) << GetParam().name << " " << std::hex << b.code;
    }
  }
  // The upper half block: the standard set's covers scan lines 0-6 or 0-7.
  for (int r = 0; r < kGlyphBytes; ++r) {
    if (r < 7) {
      EXPECT_EQ(Glyph(0xDF)[r], 0xFF) << GetParam().name;
    } else if (r > 7) {
      EXPECT_EQ(Glyph(0xDF)[r], 0x00) << GetParam().name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothSets, FontTest,
                         testing::Values(FontCase{"built-in", art::BuiltInFont},
                                         FontCase{"standard", pc::StandardFont}),
                         [](const testing::TestParamInfo<FontCase>& param) {
                           // Test names may not contain the hyphen of "built-in", so the name is
                           // mapped instead of being passed on.
                           return std::string(param.param.name) == "built-in" ? "BuiltIn"
                                                                              : "Standard";
                         });

TEST(Fonts, BothHold256GlyphsOf16Bytes) {
  EXPECT_EQ(art_builtin_font_size, 4096u);
  EXPECT_EQ(pc_standard_font_size, 4096u);
  EXPECT_EQ(art::kFontBytes, 4096);
  EXPECT_EQ(pc::kStandardFontBytes, 4096);
}

TEST(Fonts, TheIssuesSetIsItsOwnInMostPrintableGlyphs) {
  int printable = 0;
  int different = 0;
  // This range has 222 codes, and 217 remain once the five blocks are skipped.
  for (int code = 0x21; code <= 0xFE; ++code) {
    if (IsBlock(code)) continue;  // blocks are blocks in every set
    ++printable;
    const std::uint8_t* own = art::BuiltInFont() + code * kGlyphBytes;
    const std::uint8_t* standard = pc::StandardFont() + code * kGlyphBytes;
    if (!std::equal(own, own + kGlyphBytes, standard)) ++different;
  }
  // Nine in ten without a division that would round: with 217 glyphs the right side is 1953, so
  // 196 must differ, while 195 give only 1950.
  EXPECT_GE(different * 10, printable * 9) << different << " of " << printable << " differ";
}

// ---------------------------------------------------------------------------- pictures

struct PictureCase {
  const char* name;
  const Screen* screen;
  unsigned long size;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, HasWholeRowsOf80Cells) {
  // A row is 80 cells of two bytes, 160 bytes. The other picture tests index by rows, so this ties
  // that count to the real size of the data.
  EXPECT_EQ(GetParam().size, static_cast<unsigned long>(GetParam().screen->rows) * 160u);
}

TEST_P(PictureTest, KeepsTheColourAndCodeRules) {
  const Screen& s = *GetParam().screen;
  const std::set<int> colours{2, 7, 8, 10};
  for (int row = s.firstRow; row < s.firstRow + s.rows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      std::uint8_t code = s.Code(col, row);
      std::uint8_t attribute = s.Attribute(col, row);
      SCOPED_TRACE(std::string(GetParam().name) + " cell (" + std::to_string(col) + ", " +
                   std::to_string(row) + ")");
      EXPECT_NE(code, 0x00);
      EXPECT_NE(code, 0xFF);
      // The high half of the attribute holds the background and the blink bit, so zero means black
      // and steady.
      EXPECT_EQ(attribute & 0xF0, 0);
      EXPECT_EQ(colours.count(attribute & 0x0F), 1u) << "foreground " << (attribute & 0x0F);
    }
  }
  // The bottom right cell is held to one colour, more strictly than the set of four allowed
  // elsewhere.
  EXPECT_EQ(s.Attribute(80, s.firstRow + s.rows - 1) & 0x0F, 7);
}

// After F1 the pictures are shown in the standard set: every character they use must be a
// visible glyph there as in the issue's set.
TEST_P(PictureTest, UsesOnlyGlyphsThatBothSetsDraw) {
  const Screen& s = *GetParam().screen;
  for (int i = 0; i < s.rows * 80; ++i) {
    std::uint8_t code = s.cells[2 * i];
    // The blank has to be skipped: its glyph is required to be empty and would fail the check
    // below.
    if (code == 0x20) continue;
    for (const std::uint8_t* font : {art::BuiltInFont(), pc::StandardFont()}) {
      const std::uint8_t* glyph = font + code * kGlyphBytes;
      EXPECT_TRUE(std::any_of(glyph, glyph + kGlyphBytes, [](std::uint8_t b) { return b != 0; }))
          << GetParam().name << " uses code " << std::hex << int{code};
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, PictureTest,
                         testing::Values(PictureCase{"main", &kMain, art_main_image_size},
                                         PictureCase{"panel", &kPanel, art_panel_image_size}),
                         [](const testing::TestParamInfo<PictureCase>& param) {
                           return std::string(param.param.name) == "main" ? "Main" : "Panel";
                         });

// Cells that other screens write into stay blank in the picture.
struct BlankRegion {
  const char* what;
  const Screen* screen;
  // Both ends are included, so a single cell has col1 equal to col2 and row1 equal to row2.
  int col1, col2, row1, row2;
};

void PrintTo(const BlankRegion& r, std::ostream* os) { *os << r.what; }

class BlankRegionTest : public testing::TestWithParam<BlankRegion> {};

TEST_P(BlankRegionTest, IsBlank) {
  const BlankRegion& r = GetParam();
  for (int row = r.row1; row <= r.row2; ++row) {
    for (int col = r.col1; col <= r.col2; ++col) {
      EXPECT_EQ(r.screen->Code(col, row), 0x20) << r.what << " at (" << col << ", " << row << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Regions, BlankRegionTest,
    testing::Values(BlankRegion{"tune title field", &kMain, 16, 61, 2, 2},
                    BlankRegion{"title list area", &kMain, 22, 52, 10, 15},
                    BlankRegion{"upper marker", &kMain, 57, 57, 10, 10},
                    BlankRegion{"lower marker", &kMain, 57, 57, 15, 15},
                    BlankRegion{"viewer's last text row", &kPanel, 1, 80, 19, 19},
                    BlankRegion{"viewer's down marker", &kPanel, 40, 40, 20, 20}),
    [](const testing::TestParamInfo<BlankRegion>& param) {
      std::string name;
      // Only letters and digits are kept, as "viewerslasttextrow", to make a valid test name. Two
      // regions must therefore differ in more than blanks and punctuation. The cast matters
      // because isalnum is undefined for negative values.
      for (const char* c = param.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// The frame runs just outside the title list area, columns 22 to 52 and rows 10 to 15, which has
// to stay blank.
TEST(MainImage, TheListFrameIsMadeOfBlocks) {
  for (int col = 21; col <= 53; ++col) {
    EXPECT_TRUE(IsBlock(kMain.Code(col, 9))) << "top edge at column " << col;
    EXPECT_TRUE(IsBlock(kMain.Code(col, 16))) << "bottom edge at column " << col;
  }
  // Rows 12 and 13 are not checked, so the sides may hold something other than blocks there.
  for (int row : {10, 11, 14, 15}) {
    EXPECT_TRUE(IsBlock(kMain.Code(21, row))) << "left side on row " << row;
    EXPECT_TRUE(IsBlock(kMain.Code(53, row))) << "right side on row " << row;
  }
}

// Each box is five columns by three rows. With tops on rows 9 and 14, the centres are (57, 10) and
// (57, 15), the two marker cells that must be blank.
TEST(MainImage, TheMarkerBoxesAreFramedAroundTheirCentres) {
  for (int top : {9, 14}) {
    for (int col = 55; col <= 59; ++col) {
      EXPECT_NE(kMain.Code(col, top), 0x20) << "box top at (" << col << ", " << top << ")";
      EXPECT_NE(kMain.Code(col, top + 2), 0x20) << "box bottom at (" << col << ", " << top + 2 << ")";
    }
    EXPECT_NE(kMain.Code(55, top + 1), 0x20);
    EXPECT_NE(kMain.Code(59, top + 1), 0x20);
  }
}

// Each row is searched by itself, so a text broken across two rows, or reaching past col2, is not
// found.
bool RegionHas(const Screen& s, int col1, int col2, int row1, int row2, const std::string& text) {
  for (int row = row1; row <= row2; ++row) {
    if (s.Text(col1, col2, row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(MainImage, TheLegendNamesTheThreeFunctionKeys) {
  EXPECT_NE(kMain.Text(3, 28, 20).find_first_not_of(' '), std::string::npos) << "no heading";
  const std::array<std::pair<const char*, const char*>, 3> lines{
      {{"F1", "standard font"}, {"F2", "special font"}, {"F3", "another tune"}}};
  // Key i stands on row 21 + i, under the heading on row 20. Key and description must share a row,
  // but their order and spacing are free.
  for (int i = 0; i < 3; ++i) {
    std::string line = kMain.Text(3, 28, 21 + i);
    EXPECT_NE(line.find(lines[i].first), std::string::npos) << line;
    EXPECT_NE(line.find(lines[i].second), std::string::npos) << line;
  }
}

TEST(MainImage, TheBoxCarriesTheNameAndIssueNumber) {
  EXPECT_TRUE(RegionHas(kMain, 2, 15, 3, 11, "VORNAKLE"));
  EXPECT_TRUE(RegionHas(kMain, 2, 15, 3, 11, "00h"));
}

TEST(MainImage, TheMottoIsSignedByOneOfTheCrew) {
  bool signedByCrew = false;
  for (const char* name : {"Mox", "Quill", "Kestrel", "Ferrite"}) {
    signedByCrew = signedByCrew || RegionHas(kMain, 31, 77, 20, 23, name);
  }
  EXPECT_TRUE(signedByCrew);
}

TEST(MainImage, RowEighteenIsARule) {
  int drawn = 0;
  // Each comparison adds 1 or 0, so the sum counts the cells that are not blank; up to 20 gaps are
  // accepted.
  for (int col = 1; col <= 80; ++col) drawn += kMain.Code(col, 18) != 0x20;
  EXPECT_GE(drawn, 60);
}

TEST(PanelImage, HoldsALogoBelowItsBlankRow) {
  for (int row = 20; row <= 24; ++row) {
    int drawn = 0;
    // One cell that is not blank is enough for a row, but each of the rows 20 to 24 needs its own.
    for (int col = 1; col <= 80; ++col) drawn += kPanel.Code(col, row) != 0x20;
    EXPECT_GT(drawn, 0) << "row " << row;
  }
}

}  // namespace
