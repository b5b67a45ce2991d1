// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The main menu through the whole reader: highlight, scrolling, markers, colours and the keys
// that leave it, each case a key script run headless.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "art/art.h"
#include "assets/tables.h"
#include "reader/tune_slot.h"
#include "reader_run.h"
#include "standard_font.h"

namespace vornakle::testing {
namespace {

// Text attributes keep the foreground in the low four bits and the background in the three above.
// So 0x07 is colour 7 on black and 0x28 is colour 8 on background 2.
constexpr std::uint8_t kListAttr = 0x07;
constexpr std::uint8_t kHighlightAttr = 0x28;
constexpr std::uint8_t kMarkerAttr = 0x0A;

// Runs without music unless a test passes its own arguments; an empty list gives the run with
// music.
ReaderResult RunMenu(const std::string& keys, std::vector<std::string> args = {"-n"}) {
  ReaderOptions options;
  options.args = std::move(args);
  options.keys = keys;
  return RunReader(options);
}

// Puts a space after each key, so that results can be joined with further keys: Repeat("Down", 2)
// + "Up" is "Down Down Up". Zero times gives an empty script.
std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

// The list, the highlight and both markers as the menu shows state.
void ExpectMenuShows(const ReaderResult& result, MenuState state) {
  // The menu must still have been running when the keys ran out; if the program left by itself,
  // the screen no longer shows the menu. The assertion returns from this helper only, not from the
  // calling test.
  ASSERT_TRUE(result.scriptEnded);
  EXPECT_EQ(result.savedMenu.cursor, state.cursor);
  EXPECT_EQ(result.savedMenu.top, state.top);
  EXPECT_EQ(result.savedMenu.bottom, state.bottom);
  for (int k = state.top; k <= state.bottom; ++k) {
    // The article at the top of the view stands in row 10. With top 3, article 8 falls in row 15,
    // the last row of the list.
    const int row = 10 + k - state.top;
    // Text returns exactly kArticleTitleLength characters, so the titles in the table must be
    // padded to that length to match.
    EXPECT_EQ(result.Text(23, row, kArticleTitleLength), Article(k).title) << "row " << row;
    const std::uint8_t want = k == state.cursor ? kHighlightAttr : kListAttr;
    // The highlight has to cover the full title width, padding included.
    for (int x = 23; x < 23 + kArticleTitleLength; ++x) {
      ASSERT_EQ(result.Attr(x, row), want) << "article " << k << " column " << x;
    }
  }
  // The upper marker shows while articles are hidden above the view, the lower one while some are
  // hidden below. The view 3 to 8 has both, and 5 to 10 only the upper. A marker that is off is a
  // space that keeps the marker colour.
  EXPECT_EQ(result.Char(57, 10), state.top != 1 ? 0x18 : ' ');
  EXPECT_EQ(result.Char(57, 15), state.bottom != 10 ? 0x19 : ' ');
  EXPECT_EQ(result.Attr(57, 10), kMarkerAttr);
  EXPECT_EQ(result.Attr(57, 15), kMarkerAttr);
}

// The numbers in state are cursor, top and bottom, all counted from article 1. The view holds six
// articles, so bottom is top + 5 in each case.
struct MenuCase {
  const char* name;
  std::string keys;
  MenuState state;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, ShowTheListHighlightAndMarkers) {
  ExpectMenuShows(RunMenu(GetParam().keys), GetParam().state);
}

// The view moves only when the cursor would leave it. Seven Downs put the cursor on 8 and the view
// at 3 to 8; five Ups reach 3 without scrolling, and the sixth gives 2 with the view at 2 to 7.
// The case names become test names, so they must be unique and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuKeys,
    ::testing::Values(
        MenuCase{"StartUp", "", {1, 1, 6}},
        MenuCase{"UpOnTheFirstArticleChangesNothing", "Up", {1, 1, 6}},
        MenuCase{"DownWithinTheView", "Down Down", {3, 1, 6}},
        MenuCase{"DownToTheLastShown", Repeat("Down", 5), {6, 1, 6}},
        MenuCase{"DownFromTheLastShownScrolls", Repeat("Down", 6), {7, 2, 7}},
        MenuCase{"DownToArticleTen", Repeat("Down", 9), {10, 5, 10}},
        MenuCase{"DownOnArticleTenChangesNothing", Repeat("Down", 12), {10, 5, 10}},
        MenuCase{"UpWithinAScrolledView", Repeat("Down", 7) + "Up", {7, 3, 8}},
        MenuCase{"UpToTheTopOfAScrolledView", Repeat("Down", 7) + Repeat("Up", 5), {3, 3, 8}},
        MenuCase{"UpFromTheTopOfAScrolledViewScrolls", Repeat("Down", 7) + Repeat("Up", 6),
                 {2, 2, 7}},
        MenuCase{"BackToTheStart", Repeat("Down", 9) + Repeat("Up", 9), {1, 1, 6}},
        MenuCase{"OtherKeysAreIgnored", "Down x Space PgDn PgUp Home End Left Right 1", {2, 1, 6}},
        MenuCase{"F3WithoutMusicDoesNothing", "Down F3", {2, 1, 6}},
        MenuCase{"F1KeepsThePlace", Repeat("Down", 7) + "F1", {8, 3, 8}},
        MenuCase{"F2KeepsThePlace", Repeat("Down", 7) + "F1 F2", {8, 3, 8}},
        MenuCase{"BackFromTheViewer", Repeat("Down", 7) + "Enter PgDn Down Esc", {8, 3, 8}},
        MenuCase{"MovesAfterTheViewer", Repeat("Down", 7) + "Enter Esc Down Down", {10, 5, 10}}),
    [](const ::testing::TestParamInfo<MenuCase>& param) { return std::string(param.param.name); });

TEST(Menu, EscapeQuitsToTextModeWithBye) {
  const ReaderResult result = RunMenu("Down Esc");
  // False here means that the program returned by itself instead of being stopped for want of
  // keys.
  EXPECT_FALSE(result.scriptEnded);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.Text(1, 1, 7), "bye... ");
  EXPECT_EQ(result.standardOutput, "Vornakle 00h\nbye...\n");
  EXPECT_FALSE(result.vga.CursorHidden());
  EXPECT_EQ(0, std::memcmp(result.vga.font.data(), pc::StandardFont(), pc::kStandardFontBytes));
}

// The program finds the screen with a blue background under the cursor: the first clear and
// the first list take it; the menu's first pass sets black, and every later drawing is on black.
TEST(Menu, FirstListIsDrawnOnTheBackgroundFoundAtStart) {
  ReaderOptions options;
  options.args = {"-n"};
  // Byte 1 is the attribute of the top left cell. 0x1E has background 1, so list rows drawn on it
  // become 0x17 instead of 0x07.
  options.beforeStart = [](pc::Machine& machine) { machine.vga().text[1] = 0x1E; };
  const ReaderResult first = RunReader(options);
  ASSERT_TRUE(first.scriptEnded);
  // The highlight and the markers bring their own background and do not take the blue one.
  EXPECT_EQ(first.Attr(23, 10), kHighlightAttr);
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(first.Attr(23, row), 0x17) << "row " << row;
  EXPECT_EQ(first.Attr(80, 25) & 0x70, 0x10) << "the cleared screen takes the found background";
  EXPECT_EQ(first.Attr(57, 10), kMarkerAttr);

  // beforeStart stays set in options and each run builds a new machine, so this run starts on blue
  // again. Down redraws just the row it leaves and the row it enters.
  options.keys = "Down";
  const ReaderResult moved = RunReader(options);
  EXPECT_EQ(moved.Attr(23, 10), kListAttr) << "the highlight is removed on black";
  EXPECT_EQ(moved.Attr(23, 11), kHighlightAttr);
  EXPECT_EQ(moved.Attr(23, 12), 0x17) << "rows not drawn again keep the first background";

  // F1 redraws the whole screen, so no cell checked here keeps the blue.
  options.keys = "F1";
  const ReaderResult redrawn = RunReader(options);
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(redrawn.Attr(23, row), kListAttr);
  EXPECT_EQ(redrawn.Attr(80, 25), 0x07);
}

TEST(Menu, F1GivesTheStandardFontAndF2TheIssuesOwn) {
  const ReaderResult standard = RunMenu("F1");
  EXPECT_EQ(0, std::memcmp(standard.vga.font.data(), pc::StandardFont(), pc::kStandardFontBytes));
  EXPECT_TRUE(standard.vga.CursorHidden()) << "the redraw hides the cursor the mode set showed";

  // F1 comes first so that F2 has to replace the standard font, not merely leave the start-up font
  // in place.
  const ReaderResult own = RunMenu("F1 F2");
  // A character takes 16 bytes. The issue's own font is compared for characters 0 to 254, and
  // character 255 must still have its standard shape.
  EXPECT_EQ(0, std::memcmp(own.vga.font.data(), art::BuiltInFont(), 255 * 16));
  EXPECT_EQ(0, std::memcmp(own.vga.font.data() + 255 * 16, pc::StandardFont() + 255 * 16, 16));
  EXPECT_TRUE(own.vga.CursorHidden());
}

TEST(Menu, MainScreenIsThePicture) {
  const ReaderResult result = RunMenu("");
  const std::uint8_t* picture = art::MainImage();
  // Outside the list, the markers and the title field every cell is the picture's, on black.
  for (int row = 1; row <= 23; ++row) {
    for (int x = 1; x <= 80; ++x) {
      const bool list = row >= 10 && row <= 15 && x >= 23 && x <= 51;
      const bool marker = x == 57 && (row == 10 || row == 15);
      if (list || marker) continue;
      // Columns and rows count from 1 and a cell is two bytes, character then attribute: column 1
      // of row 2 is at byte 160.
      const std::size_t i = static_cast<std::size_t>(2 * ((row - 1) * 80 + x - 1));
      ASSERT_EQ(result.Char(x, row), picture[i]) << x << "," << row;
      // The mask drops the picture's own background bits, since the screen shows it on black.
      ASSERT_EQ(result.Attr(x, row), picture[i + 1] & 0x0F) << x << "," << row;
    }
  }
  EXPECT_EQ(result.Text(1, 24, 80), std::string(80, ' '));
  EXPECT_EQ(result.Text(1, 25, 80), std::string(80, ' '));
  EXPECT_EQ(result.Text(16, 2, 46), std::string(46, ' ')) << "no tune title without music";
}

// With music: tune 6 plays at start-up, F3 steps 7, 1, 2 and shows each title in row 2.
TEST(Menu, F3StepsThroughTheTunesAndShowsTheTitle) {
  struct Step {
    std::string keys;
    int tune;
  };
  // The last two scripts check that tune and title survive a visit to the viewer and the redraw by
  // F1.
  for (const Step& step : {Step{"", 6}, Step{"F3", 7}, Step{"F3 F3", 1}, Step{"F3 F3 F3", 2},
                           Step{"F3 F3 F3 Down Enter Esc", 2}, Step{"F3 F1", 7}}) {
    const ReaderResult result = RunMenu(step.keys, {});
    ASSERT_TRUE(result.scriptEnded) << step.keys;
    // currentTune is a global of the reader, so it must be read before the next run changes it.
    EXPECT_EQ(currentTune, step.tune) << step.keys;
    EXPECT_EQ(result.Text(16, 2, kTuneTitleLength), Tune(step.tune).title) << step.keys;
    for (int x = 16; x <= 61; ++x) ASSERT_EQ(result.Attr(x, 2), 0x07) << step.keys;
  }
}

// The error path returns exit code 1 before any key is needed, and its message stands at the top
// left of the screen.
TEST(Menu, MissingIssueFileEndsBeforeTheMenu) {
  ReaderOptions options;
  options.withIssueFile = false;
  const ReaderResult result = RunReader(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.Text(1, 1, 28), "brak pliku m-vrk00h.dat.... ");
}

}  // namespace
}  // namespace vornakle::testing
