// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Reading and unscrambling article lines: the text-file rules and the key.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/tables.h"
#include "builder.h"
#include "issue/article.h"
#include "issue/issue_file.h"
#include "issue_test_support.h"
#include "reader/program.h"
#include "shell/console.h"

namespace vornakle {
namespace {

using testsupport::TempDir;

// Writes small issue files into a TempDir, reads them with ReadArticleLines or LoadArticle, and
// looks at the global lineBuffer, whose lines are numbered from 1. Some files are raw and were
// never scrambled, so the text expected from them is what DecodeLine makes of the same bytes;
// others come from MakeIssueFile and must read back as plain text. The key tests work without a
// file. keyText, lineKey and lineBuffer are shared by the tests and keep their values from one to
// the next.
std::string LineText(int j) {
  const ArticleLine& line = lineBuffer[static_cast<std::size_t>(j)];
  return std::string(line.View());
}

// A file whose text part is given raw: four leading lines then `body`, nothing scrambled.
std::vector<std::uint8_t> RawFile(const std::string& body) {
  std::string text = "a\r\nb\r\nc\r\nd\r\n" + body;
  return {text.begin(), text.end()};
}

// What DecodeLine makes of raw bytes in line j.
std::string Decoded(int j, const std::string& raw) {
  ArticleLine line(raw);
  keyText.Assign(kKeyText);
  DeriveLineKey();
  // Expected values go through DecodeLine itself, so the reading tests check how lines are cut and
  // leave the scrambling to the tests of the key.
  DecodeLine(static_cast<std::int16_t>(j), line);
  return std::string(line.View());
}

TEST(DeriveLineKey, XorsTheLengthAndTheTwelveCharacters) {
  keyText.Assign(kKeyText);
  DeriveLineKey();
  std::uint32_t expected = kKeyStart ^ 12u;
  // The cast keeps a character from being sign-extended, which would flip the high bits of the
  // sum.
  for (char c : std::string_view(kKeyText)) expected ^= static_cast<unsigned char>(c);
  EXPECT_EQ(lineKey, expected);
  EXPECT_EQ(keyText.length, 12);
  // The start value fits in 16 bits, and the length and characters change only the low eight, so
  // the key fits in 16 bits too.
  EXPECT_EQ(kKeyStart >> 16, 0u);
}

TEST(DecodeLine, ReservedResultsLeaveTheByteAsRead) {
  keyText.Assign(kKeyText);
  DeriveLineKey();
  for (int j : {1, 2, 77, 416}) {
    for (int k = 1; k <= 80; ++k) {
      const std::uint8_t pad = LinePad(static_cast<std::int16_t>(j), static_cast<std::int16_t>(k));
      for (int raw = 0; raw < 256; ++raw) {
        // k - 1 filler letters put the byte under test at column k, the column the pad was asked
        // for.
        ArticleLine line(std::string(static_cast<std::size_t>(k - 1), 'x') +
                         static_cast<char>(raw));
        DecodeLine(static_cast<std::int16_t>(j), line);
        // A raw FFh is decoded as if it were 27h. If the result is a reserved byte, the line keeps
        // what was read: FFh, not 27h.
        const std::uint8_t v = static_cast<std::uint8_t>((raw == 0xFF ? 0x27 : raw) ^ pad);
        const std::uint8_t expected = IsReservedByte(v) ? static_cast<std::uint8_t>(raw) : v;
        ASSERT_EQ(line.bytes[static_cast<std::size_t>(k - 1)], expected)
            << "j " << j << " k " << k << " raw " << raw;
        ASSERT_EQ(line.length, k);
      }
    }
  }
}

TEST(DecodeLine, OnlyTheLowEightBitsOfTheLineNumberCount) {
  EXPECT_EQ(Decoded(1, "Hello"), Decoded(257, "Hello"));
  EXPECT_EQ(Decoded(0, ""), "");
}

TEST(ReadArticleLines, FollowsTheTextFileRules) {
  TempDir dir;
  // Line 1: exactly 80 bytes; 2: 85 bytes (cut); 3: CR alone; 4: empty; 5: a lone LF inside;
  // 6: then a 1Ah that ends the text for good.
  const std::string eighty(80, 'A');
  const std::string body = eighty + "\r\n" + std::string(85, 'B') + "\r\n" + "cr only\r" +
                           "\r\n" + "lf\ninside\r\n" + "end\x1A" + "after\r\n";
  dir.Write(kIssueFileName, RawFile(body));
  ReadArticleLines(8, 0);
  EXPECT_EQ(LineText(1), Decoded(1, eighty));
  EXPECT_EQ(LineText(2), Decoded(2, std::string(80, 'B')));
  EXPECT_EQ(LineText(3), Decoded(3, "cr only"));
  EXPECT_EQ(LineText(4), "");
  EXPECT_EQ(LineText(5), Decoded(5, "lf\ninside"));
  EXPECT_EQ(LineText(6), Decoded(6, "end"));
  // "after" would turn up here if reading went on past the 1Ah.
  EXPECT_EQ(LineText(7), "");
  EXPECT_EQ(LineText(8), "");
}

// The reader fills its buffer in blocks of 64 KiB: a line end, a CR LF pair or the 1Ah that
// falls on either side of a block's edge must read exactly as anywhere else.
TEST(ReadArticleLines, LineEndsAtTheEdgeOfABlockReadTheSame) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::size_t leading = 8;  // "a\r\nb\r\nc\r\nd\r\n"
  for (std::size_t length = kBlock - leading - 3; length <= kBlock - leading + 2; ++length) {
    SCOPED_TRACE(length);
    for (const std::string& end : {std::string("\r\n"), std::string("\r"), std::string("\x1A")}) {
      TempDir dir;
      dir.Write(kIssueFileName, RawFile(std::string(length, 'L') + end + "next\r\n"));
      ReadArticleLines(3, 0);
      EXPECT_EQ(LineText(1), Decoded(1, std::string(80, 'L')));
      EXPECT_EQ(LineText(2), end == "\x1A" ? "" : Decoded(2, "next"));
      EXPECT_EQ(LineText(3), "");
    }
  }
}

TEST(ReadArticleLines, PassesOverTheLinesInFront) {
  TempDir dir;
  dir.Write(kIssueFileName, testsupport::MakeIssueFile(testsupport::SampleArticles()));
  LoadArticle(1);
  EXPECT_EQ(LineText(1), "Article 1 line 1");
  // This has to pass over 1558 article lines after the four leading ones. The text comes out plain
  // because line numbers start again at 1 in each article.
  LoadArticle(10);
  EXPECT_EQ(LineText(1), "Article 10 line 1");
  EXPECT_EQ(LineText(48), "Article 10 line 48");
}

// A load takes up where the last one left off when it starts no earlier: the lines are those a
// load from the file's start gives, in every order of loads, and a file changed in between is
// read afresh.
TEST(ReadArticleLines, GoingOnFromTheLastLoadReadsWhatTheStartWouldGive) {
  TempDir dir;
  auto articles = testsupport::SampleArticles();
  articles[2][5] = std::string(200, 'x');  // a long line is cut as ever
  dir.Write(kIssueFileName, testsupport::MakeIssueFile(articles));
  std::vector<std::vector<std::string>> fresh(kArticleCount + 1);
  for (int k = 1; k <= kArticleCount; ++k) {
    ResetIssueFile();
    LoadArticle(k);
    for (int j = 1; j <= Article(k).lineCount; ++j) fresh[static_cast<std::size_t>(k)].push_back(LineText(j));
  }
  for (const std::vector<int>& order : {std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                        std::vector<int>{3, 3, 9, 2, 10, 1, 10}}) {
    ResetIssueFile();
    for (int k : order) {
      SCOPED_TRACE(k);
      LoadArticle(k);
      for (int j = 1; j <= Article(k).lineCount; ++j) {
        ASSERT_EQ(LineText(j), fresh[static_cast<std::size_t>(k)][static_cast<std::size_t>(j - 1)]) << j;
      }
    }
  }
  LoadArticle(3);
  // The same name, another file (a new inode): article 4 is read from the new file's start.
  articles[3][0] = "changed";
  const auto changed = testsupport::MakeIssueFile(articles);
  dir.Write("new.dat", changed);
  std::filesystem::rename(dir.path() / "new.dat", dir.path() / kIssueFileName);
  LoadArticle(4);
  EXPECT_EQ(LineText(1), "changed");
}

TEST(ReadArticleLines, AShortFileGivesEmptyLines) {
  TempDir dir;
  auto file = testsupport::MakeIssueFile(testsupport::SampleArticles());
  file.resize(200);
  dir.Write(kIssueFileName, file);
  LoadArticle(3);
  for (int j = 1; j <= Article(3).lineCount; ++j) EXPECT_EQ(LineText(j), "") << j;
}

TEST(LineBuffer, KeepsWhatAnEarlierLoadLeftAboveTheArticle) {
  TempDir dir;
  dir.Write(kIssueFileName, testsupport::MakeIssueFile(testsupport::SampleArticles()));
  LoadArticle(2);
  LoadArticle(8);
  EXPECT_EQ(LineText(21), "Article 8 line 21");
  EXPECT_EQ(LineText(22), "Article 2 line 22");
  EXPECT_EQ(LineText(416), "Article 2 line 416");
  const std::string before = LineText(5);
  // A second load starts again from the file's bytes, so a line is not decoded twice.
  LoadArticle(8);
  EXPECT_EQ(LineText(5), before);
}

TEST(ReadArticleLines, AMissingFileEndsTheProgramWithTheMessage) {
  TempDir dir;
  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  host::HeadlessHost host(machine, {}, host::HeadlessHost::WhenScriptEnds::kStop, false);
  machine.SetHost(&host);
  InitConsole();
  SetStandardOutputEcho(false);
  try {
    LoadArticle(4);
    FAIL() << "LoadArticle returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 1);
  }
  EXPECT_EQ(host.standardOutput(), "brak pliku m-vrk00h.dat.... \n");
  // Every line read after the failure is empty.
  for (int j = 1; j <= Article(4).lineCount; ++j) EXPECT_EQ(LineText(j), "") << j;
  machine.SetHost(nullptr);
}

}  // namespace
}  // namespace vornakle
