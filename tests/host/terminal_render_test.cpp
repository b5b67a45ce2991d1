// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Terminal output: colours as each kind of terminal can show them, glyphs that are never control
// bytes, and updates of only the cells that changed.
#include <gtest/gtest.h>

#include <string>

#include "host/common/picture.h"
#include "host/terminal/terminal_render.h"
#include "pc/machine.h"
#include "pc/screen_image.h"

#ifdef VORNAKLE_HAVE_CURSES
#include "host/terminal/terminal_host.h"
#endif

namespace host {
namespace {

std::string TestMove(int row, int column) {
  return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct ColourCase {
  std::uint32_t rgb;
  int ansi16;
  int xterm256;
};

class TextColours : public testing::TestWithParam<ColourCase> {};

TEST_P(TextColours, NearestOf16And256) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(Nearest16(c.rgb), c.ansi16);
  EXPECT_EQ(Nearest256(c.rgb), c.xterm256);
  EXPECT_EQ(TerminalColour(ColourMode::kTrueColour, c.rgb), static_cast<int>(c.rgb));
}

// The 16 text colours of mode 3; ANSI numbers red as 1 and blue as 4, the VGA the other way.
INSTANTIATE_TEST_SUITE_P(
    Mode3, TextColours,
    testing::Values(ColourCase{0x000000, 0, 16}, ColourCase{0x0000AA, 4, 19},
                    ColourCase{0x00AA00, 2, 34}, ColourCase{0x00AAAA, 6, 37},
                    ColourCase{0xAA0000, 1, 124}, ColourCase{0xAA00AA, 5, 127},
                    ColourCase{0xAA5500, 3, 130}, ColourCase{0xAAAAAA, 7, 248},
                    ColourCase{0x555555, 8, 240}, ColourCase{0x5555FF, 12, 63},
                    ColourCase{0x55FF55, 10, 83}, ColourCase{0x55FFFF, 14, 87},
                    ColourCase{0xFF5555, 9, 203}, ColourCase{0xFF55FF, 13, 207},
                    ColourCase{0xFFFF55, 11, 227}, ColourCase{0xFFFFFF, 15, 231}));

TEST(TextColours, TheFlashRampStaysGreyIn256) {
  // DAC entry 0 from level 1 to 63: each step's nearest is on the grey ramp or the cube's greys.
  int previous = -1;
  int distinct = 0;
  for (int level = 0; level < 64; ++level) {
    const auto v = static_cast<std::uint32_t>(level << 2 | level >> 4);
    const int index = Nearest256(v << 16 | v << 8 | v);
    const bool grey = index >= 232 || index == 16 || index == 59 || index == 102 ||
                      index == 145 || index == 188 || index == 231;
    EXPECT_TRUE(grey) << level;
    if (index != previous) ++distinct;
    previous = index;
  }
  EXPECT_GT(distinct, 20);  // the flash is seen as a ramp, not three steps
}

TEST(ColourSequences, EachMode) {
  EXPECT_EQ(ColourSequence(ColourMode::kTrueColour, 0xFFFF55, 0x0000AA),
            "\x1b[0;38;2;255;255;85;48;2;0;0;170m");
  EXPECT_EQ(ColourSequence(ColourMode::k256, 227, 19), "\x1b[0;38;5;227;48;5;19m");
  EXPECT_EQ(ColourSequence(ColourMode::k16, 11, 4), "\x1b[0;93;44m");
  EXPECT_EQ(ColourSequence(ColourMode::k16, 7, 0), "\x1b[0;37;40m");
  EXPECT_EQ(ColourSequence(ColourMode::k8, 11, 12), "\x1b[0;1;33;44m");
}

#ifdef VORNAKLE_HAVE_CURSES
TEST(ColourModes, TrueColourWhereTheTerminalSaysSo) {
  EXPECT_EQ(ChooseColourMode("truecolor", false, 256, false), ColourMode::kTrueColour);
  EXPECT_EQ(ChooseColourMode("24bit", false, 8, false), ColourMode::kTrueColour);
  EXPECT_EQ(ChooseColourMode(nullptr, true, 0x1000000, false), ColourMode::kTrueColour);
  EXPECT_EQ(ChooseColourMode("yes", false, 256, false), ColourMode::k256);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 88, false), ColourMode::k16);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 16, false), ColourMode::k16);
  // Eight colours, or none named: bright ones by number, by bold only on the consoles that
  // can do nothing else.
  EXPECT_EQ(ChooseColourMode(nullptr, false, 8, false), ColourMode::k16);
  EXPECT_EQ(ChooseColourMode(nullptr, false, -1, false), ColourMode::k16);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 8, true), ColourMode::k8);
  EXPECT_EQ(ChooseColourMode(nullptr, false, -1, true), ColourMode::k8);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 256, true), ColourMode::k256);
}

TEST(ColourModes, BoldIsBrightOnlyOnTheConsolesThatHaveNothingElse) {
  for (const char* term : {"linux", "linux-16color", "con80x25", "ansi.sys", "nansi.sys", "pcansi",
                           "cons25"}) {
    EXPECT_TRUE(BrightByBoldOnly(term)) << term;
  }
  for (const char* term : {"mlterm", "putty", "konsole", "gnome", "vte", "st", "Eterm", "ansi",
                           "xterm", "screen", "vt100", "vt220", "console", "cons", ""}) {
    EXPECT_FALSE(BrightByBoldOnly(term)) << term;
  }
}
#endif

TEST(Glyphs, NoCodeReachesTheTerminalAsAControlByte) {
  for (bool utf8 : {true, false}) {
    for (int code = 0; code < 256; ++code) {
      std::string out;
      AppendGlyph(out, static_cast<std::uint8_t>(code), utf8);
      ASSERT_FALSE(out.empty()) << code;
      for (unsigned char byte : out) {
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "code " << code << " utf8 " << utf8;
        if (!utf8) {
          EXPECT_LT(byte, 0x80) << code;
        }
      }
    }
  }
  std::string out;
  AppendGlyph(out, 0x1B, true);
  EXPECT_EQ(out, "\u2190");  // Escape's code shows its arrow
  out.clear();
  AppendGlyph(out, 0xC9, false);
  EXPECT_EQ(out, "+");
}

class TerminalPictureTest : public testing::Test {
 protected:
  void SetUp() override { Blank(); }
  void Blank() {
    for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
      vga().text[2 * i] = ' ';
      vga().text[2 * i + 1] = 0x07;
    }
  }
  pc::Vga& vga() { return machine.vga(); }
  std::string Render(std::uint64_t frame = 0, int top = 0, int left = 0) {
    std::string out;
    picture.Render(vga(), frame, top, left, out);
    return out;
  }
  pc::Machine machine;
  TerminalPicture picture{ColourMode::k16, true, &TestMove};
};

TEST_F(TerminalPictureTest, FirstPictureDrawsEveryCell) {
  const std::string out = Render();
  EXPECT_EQ(Count(out, " "), pc::kColumns * pc::kRows);
  EXPECT_EQ(Count(out, "<"), pc::kRows);  // one placement a row: blanks need no more
  EXPECT_NE(out.find("\x1b[0;37;40m"), std::string::npos);
}

TEST_F(TerminalPictureTest, NothingChangedNothingWritten) {
  Render();
  EXPECT_EQ(Render(), "");
}

TEST_F(TerminalPictureTest, OnlyChangedCellsAreWritten) {
  Render();
  vga().text[2 * (3 * 80 + 10)] = 'A';
  vga().text[2 * (3 * 80 + 11)] = 'B';
  vga().text[2 * (3 * 80 + 11) + 1] = 0x1E;
  const std::string out = Render();
  EXPECT_EQ(out, "<3,10>\x1b[0;37;40mA\x1b[0;93;44mB\x1b[0m");
}

TEST_F(TerminalPictureTest, AfterASymbolTheNextCellIsPlaced) {
  Render();
  vga().text[2 * 5] = 0x03;  // a heart: some terminals draw it two columns wide
  vga().text[2 * 6] = 'x';
  EXPECT_EQ(Render(), "<0,5>\x1b[0;37;40m\u2665<0,6>x\x1b[0m");
}

TEST_F(TerminalPictureTest, PaletteChangesRedrawTheCellsOfThatColour) {
  Render();
  vga().text[2 * 7 + 1] = 0x70;  // one cell light grey on black... now black on light grey
  Render();
  vga().dac[0] = {63, 63, 63};  // the flash at white: every black background changes
  const std::string out = Render();
  EXPECT_EQ(Count(out, " "), pc::kColumns * pc::kRows);
}

TEST_F(TerminalPictureTest, BlinkingCellsShowTheirBackgroundInTheOffPhase) {
  vga().text[0] = 'Z';
  vga().text[1] = 0x8C;
  const std::string on = Render(0);
  EXPECT_NE(on.find("\x1b[0;91;40mZ"), std::string::npos);
  const std::string off = Render(pc::kTextBlinkFrames);
  EXPECT_EQ(off, "<0,0>\x1b[0;30;40mZ\x1b[0m");
}

TEST_F(TerminalPictureTest, AMovedOriginRedrawsAll) {
  Render(0, 0, 0);
  const std::string out = Render(0, 2, 10);
  EXPECT_EQ(Count(out, " "), pc::kColumns * pc::kRows);
  EXPECT_NE(out.find("<2,10>"), std::string::npos);
  EXPECT_NE(out.find("<26,10>"), std::string::npos);
  picture.Invalidate();
  EXPECT_EQ(Count(Render(0, 2, 10), " "), pc::kColumns * pc::kRows);
}

TEST(TooSmall, MessageFitsAndNamesTheSizes) {
  const std::string out = TooSmallMessage(60, 20, &TestMove, "<clear>");
  EXPECT_EQ(out.find("\x1b[0m<clear>"), 0u);
  EXPECT_NE(out.find("80 x 24 or more"), std::string::npos);
  EXPECT_NE(out.find("60 x 20"), std::string::npos);
  EXPECT_NE(out.find("<8,"), std::string::npos);  // three lines around the middle row
  const std::string narrow = TooSmallMessage(10, 2, &TestMove, "");
  EXPECT_EQ(Count(narrow, "<"), 2);
}

TEST(LineDrawing, PiecesTheTerminalHasAndStandInsForTheRest) {
  // xterm's acsc: no full block, no arrows.
  const LineDrawing xterm =
      LineDrawingFrom("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "<on>", "<off>");
  ASSERT_TRUE(xterm.usable());
  EXPECT_EQ(xterm.For(0xC9), 'l');  // a double corner as a single one
  EXPECT_EQ(xterm.For(0xC4), 'q');
  EXPECT_EQ(xterm.For(0xB1), 'a');
  EXPECT_EQ(xterm.For(0xDB), 0);
  EXPECT_EQ(xterm.For('A'), 0);
  // An entry that maps its pieces elsewhere, or names control bytes, is followed only as far as
  // it is printable.
  const LineDrawing odd = LineDrawingFrom("qQx\x01", "<on>", "<off>");
  EXPECT_EQ(odd.For(0xC4), 'Q');
  EXPECT_EQ(odd.For(0xB3), 0);
  EXPECT_FALSE(LineDrawingFrom(nullptr, "", "").usable());

  TerminalPicture picture{ColourMode::k16, false, &TestMove, xterm};
  pc::Machine machine;
  pc::Vga& vga = machine.vga();
  for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
    vga.text[2 * i] = ' ';
    vga.text[2 * i + 1] = 0x07;
  }
  std::string out;
  picture.Render(vga, 0, 0, 0, out);
  const std::uint8_t row[] = {0xC9, 0xCD, 0xBB, 'A', 0xDB};
  for (int i = 0; i < 5; ++i) vga.text[static_cast<std::size_t>(2 * i)] = row[i];
  out.clear();
  picture.Render(vga, 0, 0, 0, out);
  EXPECT_EQ(out, "<0,0>\x1b[0;37;40m<on>lqk<off>A#\x1b[0m");
  // In a UTF-8 locale the set is never used.
  TerminalPicture unicode{ColourMode::k16, true, &TestMove, xterm};
  out.clear();
  unicode.Render(vga, 0, 0, 0, out);
  EXPECT_EQ(out.find("<on>"), std::string::npos);
  EXPECT_NE(out.find("\u2554"), std::string::npos);
}

class RowsShown : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < pc::kColumns * pc::kRows; ++i) {
      vga().text[2 * i] = ' ';
      vga().text[2 * i + 1] = 0x07;
    }
    vga().crtc[0x0A] = 0x20;  // no cursor
  }
  pc::Vga& vga() { return machine.vga(); }
  void Put(int row, std::uint8_t code, std::uint8_t attribute = 0x07) {
    vga().text[static_cast<std::size_t>(2 * row * pc::kColumns + 10)] = code;
    vga().text[static_cast<std::size_t>(2 * row * pc::kColumns + 11)] = attribute;
  }
  pc::Machine machine;
};

TEST_F(RowsShown, TwentyFourRowsLoseOnlyABlankOne) {
  EXPECT_EQ(RowsToShow(vga(), 25), (RowSpan{0, 25}));
  EXPECT_EQ(RowsToShow(vga(), 40), (RowSpan{0, 25}));
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{0, 24}));  // row 25 blank
  Put(24, 'x');
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{1, 24}));  // row 1 blank
  Put(0, ' ', 0x17);  // a blue bar is not blank
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{0, 24}));
  Put(24, 0xFF, 0x07);  // FFh shows as a blank
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{0, 24}));
}

TEST_F(RowsShown, TheCursorStaysInSight) {
  Put(0, 'x');
  Put(24, 'y');
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{0, 24}));
  // The cursor in the last row: that row is shown.
  vga().crtc[0x0A] = 0x0D;
  vga().crtc[0x0B] = 0x0E;
  const int offset = 24 * pc::kColumns + 3;
  vga().crtc[0x0E] = static_cast<std::uint8_t>(offset >> 8);
  vga().crtc[0x0F] = static_cast<std::uint8_t>(offset & 0xFF);
  ASSERT_TRUE(CursorShows(vga()));
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{1, 24}));
  // A blank last row with the cursor in it is not left out.
  Put(24, ' ');
  Put(0, ' ');
  EXPECT_EQ(RowsToShow(vga(), 24), (RowSpan{1, 24}));
}

TEST(Margins, EveryCellAroundThePictureIsBlack) {
  const std::string out = PaintMargins(ColourMode::k256, 84, 27, 1, 2, 25, &TestMove);
  EXPECT_EQ(out.find("\x1b[0;38;5;16;48;5;16m"), 0u);
  EXPECT_EQ(Count(out, " "), 84 * 27 - 80 * 25);
  EXPECT_NE(out.find("<0,0>"), std::string::npos);
  EXPECT_NE(out.find("<26,0>"), std::string::npos);
  EXPECT_NE(out.find("<1,0>  <1,82>  "), std::string::npos);
  EXPECT_EQ(Count(PaintMargins(ColourMode::k16, 80, 24, 0, 0, 24, &TestMove), " "), 0);
}

}  // namespace
}  // namespace host
