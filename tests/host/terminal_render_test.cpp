// Terminal output: colours as each kind of terminal can show them, glyphs that are never control
// bytes, and updates of only the cells that changed.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal_render.h"
#include "pc/machine.h"
#include "pc/screen_image.h"

#ifdef VORNAKLE_HAVE_CURSES
#include "host/terminal_host.h"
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
  EXPECT_EQ(ChooseColourMode("truecolor", false, 256), ColourMode::kTrueColour);
  EXPECT_EQ(ChooseColourMode("24bit", false, 8), ColourMode::kTrueColour);
  EXPECT_EQ(ChooseColourMode(nullptr, true, 0x1000000), ColourMode::kTrueColour);
  EXPECT_EQ(ChooseColourMode("yes", false, 256), ColourMode::k256);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 88), ColourMode::k16);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 16), ColourMode::k16);
  EXPECT_EQ(ChooseColourMode(nullptr, false, 8), ColourMode::k8);
  EXPECT_EQ(ChooseColourMode(nullptr, false, -1), ColourMode::k8);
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
  EXPECT_NE(out.find("80 x 25"), std::string::npos);
  EXPECT_NE(out.find("60 x 20"), std::string::npos);
  EXPECT_NE(out.find("<8,"), std::string::npos);  // three lines around the middle row
  const std::string narrow = TooSmallMessage(10, 2, &TestMove, "");
  EXPECT_EQ(Count(narrow, "<"), 2);
}

}  // namespace
}  // namespace host
