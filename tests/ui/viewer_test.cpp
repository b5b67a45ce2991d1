// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The article viewer through the whole reader: positions after each key, row colours, markers,
// the panel, and that a key which changes nothing draws nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "art/art.h"
#include "assets/tables.h"
#include "host/common/keys.h"
#include "reader_run.h"
#include "ui/keys.h"
#include "ui/viewer.h"

namespace vornakle::testing {
namespace {

// Checks the article viewer mostly by running the whole reader with a key script and comparing the
// final screen with the test issue's known lines. Open builds the keys that reach an article from
// the menu, RunViewerKeys plays them, and ExpectPage works out from the first visible line what
// all 18 text rows and both markers must show. The redraw tests plant a character on the screen to
// tell a redraw from none. One test calls MoveView directly, without a machine, to cover every
// position of every article.
constexpr std::uint8_t kMarkerAttr = 0x0E;

// Each key is followed by a space, so results can be joined with further keys. Zero times gives an
// empty string, which makes Open(1) just Enter.
std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

// Keys that open article k from the menu's start.
std::string Open(int k) { return Repeat("Down", k - 1) + "Enter "; }

ReaderResult RunViewerKeys(int k, const std::string& keys) {
  ReaderOptions options;
  options.args = {"-n"};
  options.keys = Open(k) + keys;
  return RunReader(options);
}

// The page fades at its edges: offsets 0 and 17 are darkest, 1, 2, 15 and 16 are in between, and 3
// to 14 are bright.
std::uint8_t ExpectedColour(int offset) {
  if (offset == 0 || offset == 17) return 0x08;
  if (offset <= 2 || offset >= 15) return 0x07;
  return 0x0F;
}

// Lines first..first+17 of article k in rows 2-19 in their colours, and both markers.
void ExpectPage(const ReaderResult& result, int k, int first) {
  // A run that ended by itself has no viewer page to compare, so the helper returns here.
  ASSERT_TRUE(result.scriptEnded);
  const int n = Article(k).lineCount;
  // The marker stands in column 40, after 39 blanks, and gives way to a blank on the first page.
  EXPECT_EQ(result.Text(1, 1, 80), std::string(39, ' ') + (first != 1 ? "\x18" : " ") +
                                       std::string(40, ' '));
  EXPECT_EQ(result.Attr(40, 1), kMarkerAttr);
  EXPECT_EQ(result.Char(40, 20), first + 17 != n ? 0x19 : ' ');
  EXPECT_EQ(result.Attr(40, 20), kMarkerAttr);
  for (int offset = 0; offset < 18; ++offset) {
    const int row = offset + 2;
    const std::string line = TestArticleLine(k, first + offset);
    const std::string shown = result.Text(1, row, 80);
    // The blanks up to column 80 are compared as well, so the tail of a longer line drawn earlier
    // would be caught.
    EXPECT_EQ(shown, line + std::string(80 - line.size(), ' ')) << "row " << row;
    // Colours are checked only under the line's own characters, not in the padding.
    for (int x = 1; x <= static_cast<int>(line.size()); ++x) {
      ASSERT_EQ(result.Attr(x, row), ExpectedColour(offset)) << "row " << row << " column " << x;
    }
  }
}

// The keys are pressed after the article is open, and firstLine is the line expected at the top
// afterwards.
struct ViewerCase {
  const char* name;
  int article;
  std::string keys;
  int firstLine;
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ViewerCase& c, std::ostream* out) { *out << c.name; }

class ViewerKeys : public ::testing::TestWithParam<ViewerCase> {};

TEST_P(ViewerKeys, ShowTheRightLines) {
  const ViewerCase& c = GetParam();
  ExpectPage(RunViewerKeys(c.article, c.keys), c.article, c.firstLine);
}

// Article 8 has 21 lines, article 10 48, article 2 416.
INSTANTIATE_TEST_SUITE_P(
    Viewer, ViewerKeys,
    ::testing::Values(
        ViewerCase{"OpensAtTheFirstPage", 8, "", 1},
        ViewerCase{"EndOfAShortArticle", 8, "End", 4},
        ViewerCase{"RightIsEnd", 8, "Right", 4},
        ViewerCase{"PgDnOfAShortArticleGoesToTheLastPage", 8, "PgDn", 4},
        ViewerCase{"DownOneLine", 10, "Down", 2},
        ViewerCase{"UpOneLine", 10, "Down Down Up", 2},
        ViewerCase{"UpOnTheFirstPage", 10, "Up", 1},
        ViewerCase{"DownOnTheLastPage", 8, "End Down", 4},
        ViewerCase{"PgDnMoves17", 10, "PgDn", 18},
        ViewerCase{"SecondPgDnMovesToTheLastPage", 10, "PgDn PgDn", 31},
        ViewerCase{"PgDnWithExactly18BelowMoves18", 10, Repeat("Down", 12) + "PgDn", 31},
        ViewerCase{"PgDnWith19BelowMoves17", 10, Repeat("Down", 11) + "PgDn", 29},
        ViewerCase{"PgDnOnTheLastPage", 10, "End PgDn", 31},
        ViewerCase{"PgUpWithFewerThan17AboveGoesToTheFirstPage", 10, Repeat("Down", 9) + "PgUp", 1},
        ViewerCase{"PgUpWithExactly17AboveMovesToTheFirstPage", 10, "PgDn PgUp", 1},
        ViewerCase{"PgUpWith16AboveGoesToTheFirstPage", 10, Repeat("Down", 16) + "PgUp", 1},
        ViewerCase{"PgUpWithMoreThan17AboveMoves17", 2, "PgDn PgDn PgUp", 18},
        ViewerCase{"PgUpOnTheFirstPage", 10, "PgUp", 1},
        ViewerCase{"HomeFromTheLastPage", 10, "End Home", 1},
        ViewerCase{"LeftIsHome", 10, "End Left", 1},
        ViewerCase{"UpFromTheLastPageKeeps18Lines", 10, "End Up", 30},
        ViewerCase{"EndOfTheLongestArticle", 2, "End", 399},
        ViewerCase{"OtherKeysAreIgnored", 10, "Down F1 F2 F3 Enter x Space", 2},
        ViewerCase{"ReopenedArticleStartsAtTheFirstPage", 10, "PgDn Esc Enter", 1}),
    [](const ::testing::TestParamInfo<ViewerCase>& param) { return std::string(param.param.name); });

TEST(Viewer, AnotherArticleAfterEscape) {
  const ReaderResult result = RunViewerKeys(10, "End Esc Up Enter Down");
  ExpectPage(result, 9, 2);
}

TEST(Viewer, PanelStandsUnderTheText) {
  const ReaderResult result = RunViewerKeys(3, "PgDn");
  const std::uint8_t* panel = art::PanelImage();
  // The panel picture starts at row 19, but the last text line covers that row, so the comparison
  // begins with the picture's second row.
  for (int row = 20; row <= 24; ++row) {
    for (int x = 1; x <= 80; ++x) {
      // This cell holds the lower marker, not the picture.
      if (row == 20 && x == 40) continue;
      const std::size_t i = static_cast<std::size_t>(2 * ((row - 19) * 80 + x - 1));
      ASSERT_EQ(result.Char(x, row), panel[i]) << x << "," << row;
      ASSERT_EQ(result.Attr(x, row), panel[i + 1] & 0x0F) << x << "," << row;
    }
  }
  EXPECT_EQ(result.Text(1, 25, 80), std::string(80, ' '));
}

// A sentinel is put on the screen before the key under test; only a redraw removes it.
struct RedrawCase {
  const char* name;
  std::string setup;  // keys after opening article 10
  std::string key;
  bool redraws;
};

void PrintTo(const RedrawCase& c, std::ostream* out) { *out << c.name; }

class ViewerRedraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(ViewerRedraw, OnlyAMoveRedraws) {
  const RedrawCase& c = GetParam();
  ReaderOptions options;
  options.args = {"-n"};
  options.keys = Open(10) + c.setup + " " + c.key;
  // The key under test is the last in the script. Its index comes from the parser because opening
  // the article and the setup take several keys, and the setup may be empty.
  const std::size_t keyIndex = [&] {
    std::vector<host::BiosKey> keys;
    std::string error;
    host::ParseKeyScript(options.keys, keys, error);
    return keys.size() - 1;
  }();
  options.beforeKey = [keyIndex](std::size_t i, pc::Machine& machine) {
    // The hook also runs once after the last key, with i one higher, so the equality keeps the
    // sentinel from being put back after a redraw.
    if (i == keyIndex) machine.vga().text[2 * (4 * 80 + 69)] = 'Z';  // cell (70, 5)
  };
  const ReaderResult result = RunReader(options);
  ASSERT_TRUE(result.scriptEnded);
  // Cell (70, 5) is inside the text rows, so drawing the page overwrites it, with text or with
  // padding.
  EXPECT_EQ(result.Char(70, 5) != 'Z', c.redraws);
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, ViewerRedraw,
    ::testing::Values(RedrawCase{"UpOnTheFirstPage", "", "Up", false},
                      RedrawCase{"PgUpOnTheFirstPage", "", "PgUp", false},
                      RedrawCase{"HomeOnTheFirstPage", "", "Home", false},
                      RedrawCase{"LeftOnTheFirstPage", "", "Left", false},
                      RedrawCase{"DownOnTheLastPage", "End", "Down", false},
                      RedrawCase{"PgDnOnTheLastPage", "End", "PgDn", false},
                      RedrawCase{"EndOnTheLastPage", "End", "End", false},
                      RedrawCase{"RightOnTheLastPage", "End", "Right", false},
                      RedrawCase{"F3", "Down", "F3", false},
                      RedrawCase{"Letter", "Down", "x", false},
                      RedrawCase{"DownMoves", "", "Down", true},
                      RedrawCase{"HomeFromTheSecondLine", "Down", "Home", true}),
    [](const ::testing::TestParamInfo<RedrawCase>& param) { return std::string(param.param.name); });

// Every key from every position of every article keeps 18 lines inside the article.
TEST(Viewer, EveryMoveKeepsAFullWindowInsideTheArticle) {
  const std::uint8_t keys[] = {kScanUp,   kScanDown, kScanPgUp,  kScanPgDn,
                               kScanHome, kScanLeft, kScanEnd,   kScanRight};
  for (int k = 1; k <= kArticleCount; ++k) {
    const auto n = Article(k).lineCount;
    // Each start that leaves a full page is tried: 1 to 31 for an article of 48 lines.
    for (int first = 1; first + 17 <= n; ++first) {
      const ViewerState view{static_cast<std::int16_t>(first),
                             static_cast<std::int16_t>(first + 17), n};
      for (std::uint8_t key : keys) {
        const ViewerState next = MoveView(view, key);
        // The window must stay exactly 18 lines long; together with the two bounds below, this
        // keeps both ends inside the article.
        ASSERT_EQ(next.lastLine, next.firstLine + 17) << k << " " << first << " " << int{key};
        ASSERT_GE(next.firstLine, 1) << k << " " << first << " " << int{key};
        ASSERT_LE(next.lastLine, n) << k << " " << first << " " << int{key};
        ASSERT_EQ(next.lineCount, n);
      }
    }
  }
}

// Only the main screen's own flash is seen: none on the way back from the viewer.
TEST(Viewer, EscapeDrawsTheMainScreenWithoutTheFlash) {
  const ReaderResult result = RunViewerKeys(4, "Esc");
  // This is the same count that a single DrawMainScreen(true) makes, so a second flash on the way
  // back would raise it.
  EXPECT_EQ(result.vga.dacWrites, 401u);
  // Article 1 is on row 10 of the menu, so article 4 is three rows down, on row 13.
  EXPECT_EQ(result.Text(23, 10 + 3, 29), Article(4).title);
  EXPECT_EQ(result.Attr(23, 13), 0x28);
}

}  // namespace
}  // namespace vornakle::testing
