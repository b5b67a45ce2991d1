// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The dump prints a module so that compiling the text gives the same bytes, for the issue's own
// tunes and for small sources; and it reads untrusted modules without going past their end.
#include <gtest/gtest.h>

#include <filesystem>

#include "compiler.h"
#include "model.h"
#include "support/files.h"
#include "tune_fixture.h"

namespace tune {
namespace {

using testing::Header;
using testing::Row;

// Compiles a source, dumps the module as text, compiles that text and expects the same bytes, then
// dumps once more and expects the same text. The original source is not compared, since the dump
// may write it differently. ASSERT guards each step because the next one uses its output. The
// later tests change bytes in a compiled module or cut it short, to see what the dump keeps,
// replaces or refuses.
void ExpectRoundTrip(const std::string& source, std::size_t size) {
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  std::string text;
  std::string again;
  std::string error;
  ASSERT_TRUE(CompileTune(source, "a.tune", size, first, error)) << error;
  ASSERT_TRUE(DumpTune(first, text, error)) << error;
  ASSERT_TRUE(CompileTune(text, "dump.tune", size, second, error)) << error << "\n" << text;
  EXPECT_EQ(first, second);
  ASSERT_TRUE(DumpTune(second, again, error)) << error;
  EXPECT_EQ(text, again);
}

TEST(RoundTrip, SmallSources) {
  // Cells that are easy to lose: an event with nothing but zeros, an instrument without a note,
  // and a command on the last row.
  const std::string body = Row(0, 0, "C-4 01 0047") + Row(1, 0, "... .. 0000") +
                           Row(2, 3, "... 01") + Row(3, 4, "C#7 01 8000") +
                           Row(63, 8, "... .. 5000");
  ExpectRoundTrip(Header() + "order 0\npattern 0\n" + body, 0);
  ExpectRoundTrip(Header("speed 3\ntempo 0\n") + "order 1 0 1\npattern 0\n" + body +
                      "pattern 1\n" + Row(0, {{8, "C-2 01"}, {6, "... .. 7004"}}),
                  2454);
  // The row already has the command that the header's speed asks for, so the two must come back as
  // the same single cell.
  ExpectRoundTrip(Header("speed 5\n") + "order 0\npattern 0\n" + Row(0, 8, "... .. 7005"), 0);
  // Pattern 1 is empty and never played, yet it has to survive the dump or the bytes would differ.
  ExpectRoundTrip(Header("tempo 125\n") + "order 0\npattern 0\npattern 1\n", 5888);
}

TEST(RoundTrip, TheIssuesTunes) {
  const std::filesystem::path dir = VORNAKLE_TUNES_DIR;
  // The exact module size of each tune, with tune 1 at index 0.
  const std::size_t sizes[7] = {3924, 2982, 3348, 3447, 5888, 2829, 2454};
  int found = 0;
  for (int n = 1; n <= 7; ++n) {
    if (!std::filesystem::is_directory(dir)) break;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(std::to_string(n) + "-", 0) != 0 || entry.path().extension() != ".tune")
        continue;
      SCOPED_TRACE(name);
      ExpectRoundTrip(testsupport::ReadFile(entry.path()), sizes[n - 1]);
      ++found;
    }
  }
  // Without the directory or a matching file there is nothing to compare, so the test is skipped
  // instead of passing unnoticed.
  if (found == 0) GTEST_SKIP() << "no tune sources in " << dir;
}

TEST(Dump, ForeignModuleWithoutSignatureKeepsItsCommands) {
  std::vector<std::uint8_t> m;
  std::string error;
  ASSERT_TRUE(CompileTune(Header("speed 4\n") + "order 0\npattern 0\n", "a.tune", 0, m, error));
  // With the signature broken the dump has to leave the command in its row and print the default
  // speed 6, not lift it into a speed 4 line.
  m[0] = 'X';  // no longer ours: the command 7 on channel 9 is the module's own
  std::string text;
  ASSERT_TRUE(DumpTune(m, text, error)) << error;
  EXPECT_NE(text.find("speed 6\n"), std::string::npos);
  // The line break right after the cell shows that it is the last one, channel 9.
  EXPECT_NE(text.find("| ... .. 7004\n"), std::string::npos);
  EXPECT_EQ(text.find("title"), std::string::npos);
}

TEST(Dump, NamesWithControlBytesAreNotPassedThrough) {
  std::vector<std::uint8_t> m;
  std::string error;
  ASSERT_TRUE(CompileTune(Header() + "order 0\npattern 0\n", "a.tune", 0, m, error));
  // These two bytes replace the "Le" of "Lead". Each is printed as a question mark; a raw quote
  // would end the name early when the text is compiled.
  m[48] = 0x1B;  // ESC in instrument 1's name
  m[49] = '"';
  std::string text;
  ASSERT_TRUE(DumpTune(m, text, error)) << error;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_NE(text.find("instrument 1 \"??ad\""), std::string::npos) << text.substr(0, 400);
}

struct BadModule {
  const char* what;
  std::size_t cut;        // keep this many bytes (0 = all)
  std::size_t at;         // offset in the module (SIZE_MAX = none)
  std::uint8_t value;     // written there
  const char* says;
};

class DumpRefuses : public ::testing::TestWithParam<BadModule> {};

TEST_P(DumpRefuses, BrokenModules) {
  const BadModule& c = GetParam();
  std::vector<std::uint8_t> m;
  std::string error;
  ASSERT_TRUE(CompileTune(Header() + "order 0\npattern 0\n" + Row(0, 0, "C-4 01"), "a.tune", 0, m,
                          error));
  // Records: track 0 at 1092 (number, event 1094-1096, run 1097), track 1 at 1098 (run 1100).
  ASSERT_EQ(m.size(), 1101u);
  if (c.at != SIZE_MAX) m[c.at] = c.value;
  if (c.cut) m.resize(c.cut);
  std::string text;
  EXPECT_FALSE(DumpTune(m, text, error));
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// Cutting at 1096 leaves two of the event's three bytes; cutting at 1098 keeps track 0 whole but
// loses the second of the two records counted. Offset 1093 is the high byte of the first track
// number, so 03h there makes 3 x 256 = 768. Offset 1097 holds the run of 63 rows, which 80h turns
// into a run of none.
INSTANTIATE_TEST_SUITE_P(
    Untrusted, DumpRefuses,
    ::testing::Values(BadModule{"header cut", 1000, SIZE_MAX, 0, "shorter than its header"},
                      BadModule{"track table cut", 1080, SIZE_MAX, 0, "inside its track table"},
                      BadModule{"event cut", 1096, SIZE_MAX, 0, "runs past the end"},
                      BadModule{"record missing", 1098, SIZE_MAX, 0, "before track record 2"},
                      BadModule{"run of no rows", 0, 1097, 0x80, "run of no rows"},
                      BadModule{"track number 768", 0, 1093, 0x03, "numbers go up to 575"},
                      BadModule{"song length 129", 0, kSongLengthOffset, 129, "more than 128"}));

}  // namespace
}  // namespace tune
