// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The compiler's messages: each names file:line:column and what is wrong.
#include <gtest/gtest.h>

#include "compiler.h"
#include "tune_fixture.h"

namespace tune {
namespace {

using testing::Header;
using testing::Row;

// Feeds the compiler broken tune sources and expects each to be refused with a message that gives
// the right place and reason. A table pairs each source with its position and a piece of the
// message, and the parameterized test runs once per entry. Header, kBody and Row supply the valid
// lines ahead of a mistake, so the expected line numbers depend on how many lines they write. The
// limit on distinct tracks has a test of its own, because its source is built in a loop.
struct ErrorCase {
  const char* what;
  std::string source;
  const char* where;  // "line:column"
  const char* says;   // a piece of the message
};

// Header() takes lines 1-4; the cases write from line 5 on.
const std::string kBody = "order 0\npattern 0\n";

class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrors, NamePositionAndReason) {
  const ErrorCase& c = GetParam();
  // Three known bytes go in, so a failed compile that cleared or partly filled the vector would
  // show in the last check.
  std::vector<std::uint8_t> module{1, 2, 3};
  std::string error;
  EXPECT_FALSE(CompileTune(c.source, "3-x.tune", 0, module, error));
  // rfind from position 0 matches only at the very start of the message. The colon and space after
  // the position matter: without them an expected "1:1" would also accept "1:12".
  EXPECT_EQ(error.rfind(std::string("3-x.tune:") + c.where + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_EQ(module, (std::vector<std::uint8_t>{1, 2, 3})) << "nothing is written on failure";
}

INSTANTIATE_TEST_SUITE_P(
    Source, CompileErrors,
    ::testing::Values(
        ErrorCase{"unknown keyword", Header() + "tempi 60\n", "5:1", "unknown keyword \"tempi\""},
        ErrorCase{"overlong UTF-8 in a comment", Header() + "; \xC0\xAF\n", "5:3",
                  "not UTF-8 (an overlong form)"},
        ErrorCase{"a surrogate in a comment", "speed 3 ; \xED\xB0\x80\n", "1:11",
                  "not UTF-8 (a surrogate"},
        ErrorCase{"speed out of range", "speed 32\n", "1:7", "from 1 to 31"},
        ErrorCase{"tempo that would be a speed", "tempo 20\n", "1:7", "32 to 127"},
        ErrorCase{"title without quotes", "title Ignition\n", "1:7", "double quotes"},
        ErrorCase{"unclosed quote", "title \"Ignition\n", "1:7", "no closing quote"},
        ErrorCase{"title too long", "title \"" + std::string(41, 'x') + "\"\n", "1:7",
                  "at most 40"},
        ErrorCase{"instrument 27", "instrument 27 \"x\"\n", "1:12", "from 1 to 26"},
        ErrorCase{"instrument name too long",
                  "instrument 2 \"" + std::string(24, 'n') + "\"\n", "1:14", "at most 23"},
        ErrorCase{"instrument twice", Header() + "instrument 1 \"again\"\n", "5:12",
                  "defined twice"},
        ErrorCase{"operator line outside an instrument", "carrier ar=1\n", "1:1",
                  "must follow an instrument"},
        ErrorCase{"unknown operator field", Header() + "instrument 2 \"b\"\n  carrier atk=3\n",
                  "6:11", "unknown operator field \"atk\""},
        ErrorCase{"operator field out of range",
                  Header() + "instrument 2 \"b\"\n  modulator tl=64\n", "6:16", "0 to 63"},
        ErrorCase{"feedback out of range", "instrument 2 \"b\" feedback=8\n", "1:27", "0 to 7"},
        ErrorCase{"connection word", "instrument 2 \"b\" connection=am\n", "1:29", "fm"},
        ErrorCase{"order names a missing pattern", Header() + "order 0 3\npattern 0\n", "5:9",
                  "pattern 3"},
        ErrorCase{"row outside a pattern", Header() + Row(0, 0, "C-4 01"), "5:1",
                  "must follow a \"pattern\""},
        ErrorCase{"row 64", Header() + kBody + Row(64, 0, "C-4 01"), "7:1", "0 to 63"},
        ErrorCase{"row twice", Header() + kBody + Row(3, 0, "C-4 01") + Row(3, 1, "C-4 01"),
                  "8:1", "written twice"},
        ErrorCase{"eight cells", Header() + kBody + "00 | ... | ... | ... | ... | ... | ... | ... | ...\n",
                  "7:1", "has 8 cells"},
        ErrorCase{"bad note", Header() + kBody + Row(0, 2, "H-4 01"), "7:18", "not a note"},
        ErrorCase{"E sharp", Header() + kBody + Row(0, 0, "E#4 01"), "7:6", "not a note"},
        ErrorCase{"octave 8", Header() + kBody + Row(0, 0, "C-8 01"), "7:6", "octaves 0 to 7"},
        ErrorCase{"instrument in a cell", Header() + kBody + Row(0, 1, "C-4 1"), "7:16",
                  "two digits"},
        ErrorCase{"bad command", Header() + kBody + Row(0, 0, "C-4 01 G047"), "7:13",
                  "three-digit"},
        ErrorCase{"parameter above 127", Header() + kBody + Row(0, 0, "C-4 01 7200"), "7:14",
                  "0 to 127"},
        ErrorCase{"four fields in a cell", Header() + kBody + Row(0, 0, "C-4 01 0047 x"), "7:18",
                  "nothing more"},
        ErrorCase{"empty cell between bars",
                  Header() + kBody + "00 | ... | | ... | ... | ... | ... | ... | ... | ...\n",
                  "7:11", "written \"...\""},
        ErrorCase{"no order list", Header() + "pattern 0\n", "6:1", "no order list"},
        ErrorCase{"a gap in the patterns", Header() + "order 0\npattern 1\n", "6:1",
                  "pattern 0 is missing"},
        ErrorCase{"speed cell taken",
                  Header("speed 3\n") + kBody + Row(0, 8, "C-2 01 4010"), "8:54",
                  "needs this cell"},
        ErrorCase{"tempo cell taken",
                  Header("tempo 64\n") + kBody + Row(0, 7, "... .. 9001"), "8:48",
                  "channel 8"}));

TEST(CompileErrors, TooManyDistinctTracks) {
  // Each channel of each pattern holds one note of its own: 65 x 9 = 585 distinct tracks.
  const char* notes[9] = {"C-", "D-", "E-", "F-", "G-", "A-", "B-", "C#", "D#"};
  // Only pattern 0 is in the order list, so the limit has to count the tracks of unplayed patterns
  // too.
  std::string source = Header() + "order 0\n";
  // 64 patterns would make 64 x 9 = 576 tracks, exactly the number allowed; the 65th goes over it.
  for (int p = 0; p < 65; ++p) {
    source += "pattern " + std::to_string(p) + "\n";
    // The pattern number picks the row, which keeps one channel's note distinct from pattern to
    // pattern. Rows end at 63, so pattern 64 wraps to row 0.
    std::string line = (p % 64 < 10 ? "0" : "") + std::to_string(p % 64);
    // Octave 3 keeps pattern 64 apart from pattern 0, which has the same notes on the same row in
    // octave 4. If they were equal, the tracks would be shared and the count would stay at 576.
    for (int ch = 0; ch < 9; ++ch) line += std::string(" | ") + notes[ch] + (p < 64 ? "4" : "3") + " 01";
    source += line + "\n";
  }
  std::vector<std::uint8_t> module;
  std::string error;
  EXPECT_FALSE(CompileTune(source, "t.tune", 0, module, error));
  EXPECT_NE(error.find("at most 576"), std::string::npos) << error;
}

}  // namespace
}  // namespace tune
