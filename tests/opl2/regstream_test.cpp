// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The .regs parser (format, marks, warnings, errors with line numbers), the stream player, and
// the comparison figures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "opl2/compare.h"
#include "opl2/regstream.h"

namespace {

// Feeds short literal streams to the parser and checks what comes back: writes in order, marks,
// warnings, or a thrown error carrying a line number. One parsed stream is then rendered and
// compared with a chip driven by hand, so the player test relies on the parser as well. The last
// test needs neither, and checks the comparison figures on small arrays worked out by hand. Tests
// share no state; sizes are asserted before elements are indexed.
TEST(RegStreamParse, ReadsWritesMarksCommentsAndEnd) {
  const opl2::RegStream stream = opl2::ParseRegStream(
      "# a header comment\n"
      "\n"
      "0 01 20\n"
      "   # @100: key on\n"
      "100\tA0 44   # trailing comment\r\n"
      "100 b0 3f\n"
      "# @200: key off\n"
      "250 B0 1F#right after the value\n"
      "end 300\n"
      "# comments may follow the end\n");
  ASSERT_EQ(stream.writes.size(), 4u);
  EXPECT_EQ(stream.writes[0].sample, 0u);
  EXPECT_EQ(stream.writes[0].reg, 0x01);
  EXPECT_EQ(stream.writes[0].value, 0x20);
  EXPECT_EQ(stream.writes[2].reg, 0xb0);
  EXPECT_EQ(stream.writes[2].value, 0x3f);
  EXPECT_EQ(stream.writes[3].sample, 250u);
  EXPECT_EQ(stream.writes[3].value, 0x1f);
  EXPECT_EQ(stream.sampleCount, 300u);
  EXPECT_TRUE(stream.warnings.empty());
  ASSERT_EQ(stream.marks.size(), 2u);
  // The indented "# @100:" comment makes a mark, while the plain header comment makes none.
  EXPECT_EQ(stream.marks[0].sample, 100u);
  EXPECT_EQ(stream.marks[0].text, "key on");
  // A mark's segment runs from its own sample to the next mark, so sample 99, before the first
  // mark, has none.
  EXPECT_EQ(opl2::SegmentAt(stream, 99), nullptr);
  EXPECT_EQ(opl2::SegmentAt(stream, 150)->text, "key on");
  EXPECT_EQ(opl2::SegmentAt(stream, 299)->text, "key off");
}

TEST(RegStreamParse, WritesAtOrPastTheEndAreDroppedWithAWarning) {
  // With "end 10" the valid samples are 0 to 9, so the write at 10 is dropped just like the one at
  // 12.
  const opl2::RegStream stream = opl2::ParseRegStream("5 20 01\n10 20 02\n12 20 03\nend 10\n");
  ASSERT_EQ(stream.writes.size(), 1u);
  ASSERT_EQ(stream.warnings.size(), 2u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(stream.warnings[0].rfind("line 2: ", 0), 0u) << stream.warnings[0];
  EXPECT_EQ(stream.warnings[1].rfind("line 3: ", 0), 0u) << stream.warnings[1];
}

// The name becomes the test's suffix, so it must be unique and a valid googletest name.
struct MalformedCase {
  const char* name;
  const char* text;
  std::size_t line;  // 0: the fault is the whole stream's
};

class RegStreamMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(RegStreamMalformed, FailsNamingTheLine) {
  try {
    opl2::ParseRegStream(GetParam().text);
    // Reached only if the parser returns normally; an exception of another type escapes the catch
    // and fails the test too.
    FAIL() << "accepted";
  } catch (const opl2::RegStreamError& e) {
    EXPECT_EQ(e.Line(), GetParam().line) << e.what();
    if (GetParam().line != 0) {
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u)
          << e.what();
    }
    // The ControlBytes case puts an escape byte in the register field, so a message quoting that
    // field raw would fail here.
    for (const char* c = e.what(); *c; ++c)
      EXPECT_TRUE(*c >= 0x20 && *c < 0x7f) << "control or non-ASCII byte in the message";
  }
}

// Blank and comment lines count towards the line number: CommandAfterEnd expects 4 and
// RegisterTooWide expects 2.
INSTANTIATE_TEST_SUITE_P(
    Opl2, RegStreamMalformed,
    testing::Values(MalformedCase{"NoEnd", "0 01 20\n", 0},
                    MalformedCase{"Empty", "", 0},
                    MalformedCase{"TwoFields", "0 01 20\n1 B0\nend 5\n", 2},
                    MalformedCase{"FourFields", "0 01 20 33\nend 5\n", 1},
                    MalformedCase{"HashInsideFields", "0 01#20\nend 5\n", 1},
                    MalformedCase{"RegisterTooWide", "# c\n0 100 20\nend 5\n", 2},
                    MalformedCase{"HexPrefix", "0 0x1 20\nend 5\n", 1},
                    MalformedCase{"ValueNotHex", "0 01 2G\nend 5\n", 1},
                    MalformedCase{"NegativeIndex", "-1 01 20\nend 5\n", 1},
                    MalformedCase{"IndexOverflows", "99999999999999999999999 01 20\nend 5\n", 1},
                    MalformedCase{"IndexDecreases", "5 01 20\n4 01 20\nend 9\n", 2},
                    MalformedCase{"EndWithoutCount", "0 01 20\nend\n", 2},
                    MalformedCase{"EndCountNotDecimal", "0 01 20\nend 1e3\n", 2},
                    MalformedCase{"CommandAfterEnd", "0 01 20\nend 5\n\n3 01 20\n", 4},
                    MalformedCase{"SecondEnd", "end 5\nend 6\n", 2},
                    MalformedCase{"ControlBytes", "0 \x1b[2J 20\nend 5\n", 1}),
    [](const testing::TestParamInfo<MalformedCase>& param) { return param.param.name; });

// The player applies a sample's writes in file order just before that sample.
TEST(StreamPlayer, AppliesWritesBeforeTheirSampleInFileOrder) {
  const std::string tone =
      "0 01 20\n0 20 21\n0 40 3F\n0 80 FF\n0 23 21\n0 43 00\n0 63 F0\n0 83 0F\n0 A0 44\n";
  const opl2::RegStream stream =
      opl2::ParseRegStream(tone + "37 B0 32\n37 B0 12\n37 B0 32\n90 43 3F\n90 43 10\nend 200\n");
  const std::vector<std::int16_t> rendered = opl2::RenderStream(stream);
  ASSERT_EQ(rendered.size(), 200u);

  opl2::Chip chip;
  // The end must be at least 1, because "end 0" would drop these sample 0 writes.
  for (const opl2::RegWrite& w : opl2::ParseRegStream(tone + "end 1\n").writes) chip.Write(w.reg, w.value);
  std::vector<std::int16_t> expected(200);
  chip.Generate(expected.data(), 37);
  // One write stands for the stream's on, off, on at sample 37: no sample passes between them, so
  // the chip never acts on the key-off.
  chip.Write(0xb0, 0x32);
  chip.Generate(expected.data() + 37, 53);
  // Only the last of the two writes at 90 counts, so a player that reordered them would leave 3F
  // and differ. The pieces 37, 53 and 110 add up to 200.
  chip.Write(0x43, 0x10);
  chip.Generate(expected.data() + 90, 110);
  EXPECT_EQ(rendered, expected);
}

TEST(CompareSamples, FiguresOfIdenticalAndDifferingRenders) {
  const std::vector<std::int16_t> ref = {100, -200, 300, 0, 50};
  const opl2::CompareStats same = opl2::CompareSamples(ref, ref);
  EXPECT_TRUE(same.BitIdentical());
  EXPECT_DOUBLE_EQ(same.IdenticalPercent(), 100.0);
  // No difference means a ratio of zero, whose logarithm is minus infinity.
  EXPECT_TRUE(std::isinf(same.DiffToSignalDb()) && same.DiffToSignalDb() < 0);

  const std::vector<std::int16_t> out = {100, -190, 300, -10, 50};
  const opl2::CompareStats diff = opl2::CompareSamples(out, ref);
  EXPECT_FALSE(diff.BitIdentical());
  // Indexes 1 and 3 differ, by +10 and -10, so 3 of 5 samples match.
  EXPECT_DOUBLE_EQ(diff.IdenticalPercent(), 60.0);
  EXPECT_EQ(diff.maxAbsDiff, 10);
  EXPECT_EQ(diff.maxAbsDiffIndex, 1u);  // the first of the two largest
  ASSERT_TRUE(diff.firstDiff.has_value());
  EXPECT_EQ(*diff.firstDiff, 1u);
  // Squared differences sum to 100 + 100 = 200, and squared reference samples to 10000 + 40000 +
  // 90000 + 0 + 2500 = 142500, about -28.5 dB.
  EXPECT_NEAR(diff.DiffToSignalDb(), 10 * std::log10(200.0 / 142500.0), 1e-9);

  const std::vector<std::int16_t> shorter = {100, -200};
  const opl2::CompareStats cut = opl2::CompareSamples(shorter, ref);
  EXPECT_TRUE(cut.lengthsDiffer);
  // Both samples present match the reference, so the length alone must rule out identity.
  EXPECT_FALSE(cut.BitIdentical());
}

}  // namespace
