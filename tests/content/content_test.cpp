// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The issue's sources build into a complete m-vrk00h.dat that fits the built-in tables: every
// article reads back as its source, the text ends in front of the tunes, and each tune loads from
// its offset and plays a minute of sound that neither clips nor falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "assets/tables.h"
#include "builder.h"
#include "issue/article.h"
#include "issue_test_support.h"
#include "music/player.h"
#include "pc/machine.h"
#include "reader/program.h"
#include "reader/tune_slot.h"
#include "shell/console.h"

namespace {

using namespace vornakle;

// Loading and building happen once for the whole suite, and the tests only read the result. Each
// test gets its own directory, machine and freshly reset program, so that what one test loads does
// not carry over.
class IssueContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(issue::LoadSources(VORNAKLE_CONTENT_DIR, sources_, error)) << error;
    ASSERT_TRUE(issue::BuildIssue(sources_, file_, error)) << error;
  }
  void SetUp() override {
    // If the build failed, the size is wrong and this stops the test before its body reads a
    // missing or short file.
    ASSERT_EQ(file_.size(), kIssueFileSize);
    dir_.Write(kIssueFileName, file_);
    vornakle::ResetProgram();
    InitConsole();
    SetStandardOutputEcho(false);
  }

  static issue::IssueSources sources_;
  static std::vector<std::uint8_t> file_;
  testsupport::TempDir dir_;
  pc::Machine machine_;
  // Declared after machine_ because it is built from it: members are constructed in this order and
  // destroyed in reverse.
  pc::CurrentMachine current{machine_};
};
issue::IssueSources IssueContent::sources_;
std::vector<std::uint8_t> IssueContent::file_;

TEST_F(IssueContent, EveryArticleReadsBackAsItsSource) {
  for (int k = 1; k <= kArticleCount; ++k) {
    std::vector<std::vector<std::uint8_t>> lines;
    std::string error;
    const auto& text = sources_.articles[static_cast<std::size_t>(k - 1)];
    ASSERT_TRUE(issue::ToCodePage({reinterpret_cast<const char*>(text.data()), text.size()}, "a",
                                  lines, error));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Article(k).lineCount)) << k;
    LoadArticle(k);
    for (std::size_t j = 0; j < lines.size(); ++j) {
      // The line buffer counts from 1, the source lines from 0.
      const ArticleLine& line = lineBuffer[j + 1];
      ASSERT_TRUE(std::equal(lines[j].begin(), lines[j].end(), line.bytes.begin(),
                             line.bytes.begin() + line.length) &&
                  lines[j].size() == line.length)
          << "article " << k << " line " << j + 1;
    }
  }
}

TEST_F(IssueContent, TheTextEndsInFrontOfTheTunes) {
  // Line 1610's end, walked by the text-file rules, lies before byte 66891.
  std::size_t at = 0;
  // A line ends at a carriage return, and a line feed right after it belongs to the same ending.
  // After the last line, at is the first byte behind the text, so it may equal the offset of the
  // tunes.
  for (int line = 0; line < kLeadingLines + kTotalArticleLines; ++line) {
    while (file_[at] != 0x0D) {
      ASSERT_NE(file_[at], 0x1A) << "the end of the text comes before line " << line + 1;
      ++at;
    }
    ++at;
    if (file_[at] == 0x0A) ++at;
  }
  EXPECT_LE(at, kTunePartOffset);
}

TEST_F(IssueContent, EveryTuneLoadsAndPlaysAMinute) {
  for (int n = 1; n <= kTuneCount; ++n) {
    SCOPED_TRACE(n);
    LoadTune(tuneSlot, n);
    ASSERT_EQ(tuneSlot.loaded, 1);
    // Compared before the player starts, so this checks the bytes as loaded.
    ASSERT_TRUE(std::equal(tuneSlot.module, tuneSlot.module + tuneSlot.moduleSize,
                           file_.begin() + TuneOffset(n)));
    PlayerStart(Module{tuneSlot.module, tuneSlot.moduleSize}, tuneSlot.workArea, 0);
    std::vector<std::int16_t> sound(60 * pc::kSampleRate);
    machine_.Run(static_cast<std::uint32_t>(sound.size()), sound.data());
    // The player was given pointers into the slot, so it is stopped before the slot is freed.
    PlayerStop();
    FreeTuneSlot(tuneSlot);

    int peak = 0;
    int silentSeconds = 0;
    for (std::size_t second = 0; second < 60; ++second) {
      double energy = 0;
      // Widened to int so that the absolute value of -32768 can be represented.
      for (std::size_t i = 0; i < pc::kSampleRate; ++i) {
        const int s = sound[second * pc::kSampleRate + i];
        peak = std::max(peak, std::abs(s));
        energy += double(s) * s;
      }
      // The root mean square of one second. Measuring each second apart keeps a short gap from
      // being hidden by loud music around it.
      if (std::sqrt(energy / pc::kSampleRate) < 100) ++silentSeconds;
    }
    // A sample at either end of the 16-bit range fails: 32767 is not below the limit, and -32768
    // counts as 32768.
    EXPECT_LT(peak, 32767) << "the tune clips";
    EXPECT_GT(peak, 3000) << "the tune is hardly heard";
    EXPECT_EQ(silentSeconds, 0);
  }
}

}  // namespace
