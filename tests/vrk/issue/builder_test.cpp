// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The issue builder: every tricky byte comes back through the reader; bad sources are refused
// with their place.
#include <gtest/gtest.h>

#include "assets/tables.h"
#include "builder.h"
#include "issue/article.h"
#include "issue_test_support.h"

namespace issue {
namespace {

using vornakle::Article;
using vornakle::kArticleCount;
using vornakle::Tune;

// The tests feed BuildIssue a full set of valid sources, spoil one part at a time, and look at the
// finished file or at the error text. Bytes and SampleSources supply those sources; a separate
// test sends single lines through EncodeArticleLine and back through the reader's DecodeLine. That
// round trip needs keyText assigned first and DeriveLineKey called after it, since the key is
// global state of the reader.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Builds sources that BuildIssue accepts: four lead lines, exactly lineCount lines for each
// article and a module of exactly the table's size for each tune. Tests change a copy, so whatever
// is refused comes from their change.
IssueSources SampleSources() {
  IssueSources sources;
  sources.leadText = Bytes("one\ntwo\nthree\nfour\n");
  for (int k = 1; k <= kArticleCount; ++k) {
    std::string text;
    for (int j = 1; j <= Article(k).lineCount; ++j) text += "line " + std::to_string(j) + "\n";
    sources.articles.push_back(Bytes(text));
    sources.articleNames.push_back("articles/" + std::to_string(k) + ".txt");
  }
  for (int n = 1; n <= vornakle::kTuneCount; ++n) {
    // Each module is filled with its own tune number, so a byte read back from the file tells
    // which module landed there.
    sources.modules.emplace_back(Tune(n).size, static_cast<std::uint8_t>(n));
  }
  return sources;
}

TEST(EncodeArticleLine, EveryPrintableCodeComesBackAtEveryPlace) {
  vornakle::keyText.Assign(vornakle::kKeyText);
  vornakle::DeriveLineKey();
  // 255 and 256 are the two sides of the point where the line number no longer fits in one byte.
  for (int j : {1, 2, 3, 255, 256, 416}) {
    for (int code = 1; code < 255; ++code) {
      if (vornakle::IsReservedByte(static_cast<std::uint8_t>(code))) continue;
      std::vector<std::uint8_t> plain(80, static_cast<std::uint8_t>(code));
      std::vector<std::uint8_t> stored;
      std::string error;
      ASSERT_TRUE(EncodeArticleLine(static_cast<std::int16_t>(j), plain, stored, error)) << error;
      // A stored 0Dh would look like the carriage return that ends a line, and 1Ah is the DOS
      // end-of-file mark, so encoding must produce neither.
      for (std::uint8_t b : stored) ASSERT_TRUE(b != 0x0D && b != 0x1A);
      vornakle::ArticleLine line;
      line.length = 80;
      std::copy(stored.begin(), stored.end(), line.bytes.begin());
      // DecodeLine works in place, so the line holds the stored bytes before the call and must
      // equal the plain ones after it.
      vornakle::DecodeLine(static_cast<std::int16_t>(j), line);
      ASSERT_TRUE(std::equal(plain.begin(), plain.end(), line.bytes.begin()))
          << "j " << j << " code " << code;
    }
  }
}

TEST(BuildIssue, LaysOutACompleteFile) {
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(BuildIssue(SampleSources(), file, error)) << error;
  ASSERT_EQ(file.size(), vornakle::kIssueFileSize);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 5), "one\r\n");
  for (int n = 1; n <= vornakle::kTuneCount; ++n) {
    EXPECT_EQ(file[vornakle::TuneOffset(n)], n);
    // Checking the last byte as well as the first catches a module that was cut or overwritten by
    // its neighbour.
    EXPECT_EQ(file[vornakle::TuneOffset(n) + Tune(n).size - 1], n);
  }
}

TEST(BuildIssue, UsesCarriageReturnsAloneWhenCrLfDoesNotFit) {
  IssueSources sources = SampleSources();
  // 1610 lines of 40 bytes: 67,620 with CR LF, 66,010 with CR alone.
  for (int k = 1; k <= kArticleCount; ++k) {
    std::string text;
    for (int j = 1; j <= Article(k).lineCount; ++j) text += std::string(40, 'x') + "\n";
    sources.articles[static_cast<std::size_t>(k - 1)] = Bytes(text);
  }
  std::vector<std::uint8_t> file;
  std::string error;
  ASSERT_TRUE(BuildIssue(sources, file, error)) << error;
  EXPECT_EQ(file.size(), vornakle::kIssueFileSize);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "one\r");
  // The four bytes above would match a CR LF file too; only the fifth tells the two apart.
  EXPECT_NE(file[4], '\n');
}

TEST(BuildIssue, RefusesBadSourcesNamingThePlace) {
  struct Case {
    const char* what;
    int article;          // 0: the lead text
    std::string text;     // replaces that source (one line repeated when it has no newline)
    const char* message;  // part of the error
  };
  auto article3 = [](const std::string& line4) {
    std::string text;
    for (int j = 1; j <= Article(3).lineCount; ++j) text += (j == 4 ? line4 : "fine") + "\n";
    return text;
  };
  const Case cases[] = {
      {"line count", 3, "too few\n", "articles/3.txt: has 1 lines, article 3 must have exactly 146"},
      {"long line", 3, article3(std::string(81, 'x')), "articles/3.txt:4: line is 81 bytes"},
      {"not in the code page", 3, article3("an em dash \xE2\x80\x94 here"),
       "articles/3.txt:4:12: character U+2014 is not in the PC code page"},
      {"a tab", 3, article3("a\ttab"), "articles/3.txt:4:2: character U+0009"},
      {"not UTF-8", 3, article3("bad \xFF byte"), "articles/3.txt:4:5: bytes that are not UTF-8"},
      // Overlong forms would let one character pass as another ("/" as C0 AF).
      {"overlong slash", 3, article3("a \xC0\xAF b"),
       "articles/3.txt:4:3: bytes that are not UTF-8 (an overlong form)"},
      {"overlong in three bytes", 3, article3("\xE0\x80\xAF"),
       "articles/3.txt:4:1: bytes that are not UTF-8 (an overlong form)"},
      {"a surrogate", 3, article3("x\xED\xA0\x80"), "articles/3.txt:4:2: bytes that are not UTF-8 (a surrogate"},
      {"above U+10FFFF", 3, article3("\xF4\x90\x80\x80"),
       "articles/3.txt:4:1: bytes that are not UTF-8 (a value above U+10FFFF)"},
      {"cut short", 3, article3("ab\xE2\x94"), "articles/3.txt:4:3: bytes that are not UTF-8 (a sequence cut short)"},
      {"lead overlong", 0, "one\n\xC1\x81\nthree\nfour\n", "lead.txt:2:1: bytes that are not UTF-8"},
      {"a reserved value", 3, article3("note \xE2\x99\xAA"), "articles/3.txt:4: column 6"},
      {"lead count", 0, "only\ntwo\n", "lead.txt: has 2 lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh sources for each case, so one case's damage cannot cause the next one's error.
    IssueSources sources = SampleSources();
    if (c.article == 0) {
      sources.leadText = Bytes(c.text);
    } else {
      // Articles are numbered from 1 but stored from 0, so article 3 is at index 2.
      sources.articles[static_cast<std::size_t>(c.article - 1)] = Bytes(c.text);
    }
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_FALSE(BuildIssue(sources, file, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(BuildIssue, RefusesATextPartThatDoesNotFitAndAModuleOfTheWrongSize) {
  IssueSources sources = SampleSources();
  std::string text;
  // 80 bytes is the longest line allowed (81 is refused above), so each line passes by itself and
  // only the total is too big.
  for (int j = 1; j <= Article(2).lineCount; ++j) text += std::string(80, 'x') + "\n";
  sources.articles[1] = Bytes(text);
  for (int k : {4, 5, 7}) sources.articles[static_cast<std::size_t>(k - 1)] = sources.articles[1];
  // A line here is 80 bytes and its newline, so cutting at a multiple of 81 leaves whole lines.
  sources.articles[3].resize(81 * 369);
  sources.articles[4].resize(81 * 192);
  sources.articles[6].resize(81 * 188);
  std::vector<std::uint8_t> file;
  std::string error;
  EXPECT_FALSE(BuildIssue(sources, file, error));
  EXPECT_NE(error.find("the text part is"), std::string::npos) << error;

  // Starts again from good sources; otherwise the oversized text would still be there to be
  // refused.
  sources = SampleSources();
  // Index 4 is tune 5, and one byte less than its table size gives the 5887 in the message.
  sources.modules[4].pop_back();
  EXPECT_FALSE(BuildIssue(sources, file, error));
  EXPECT_NE(error.find("tune 5: the module is 5887 bytes"), std::string::npos) << error;
}

}  // namespace
}  // namespace issue
