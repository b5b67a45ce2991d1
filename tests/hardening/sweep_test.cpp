// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The issue file cut at every length from 0 to 91763 bytes: articles read as far as the file
// goes and then as empty lines; a tune loads only when all its bytes are there, and otherwise
// ends the program with the fatal message and exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "assets/tables.h"
#include "builder.h"
#include "issue/article.h"
#include "issue_test_support.h"
#include "reader/program.h"
#include "reader/tune_slot.h"
#include "shell/console.h"

namespace {

using namespace vornakle;

struct LinePlace {
  std::size_t start;       // offset of the line's first byte
  std::size_t contentEnd;  // offset behind its last content byte
};

// The issue to cut: built from content/ when it is complete, else the sample issue.
std::vector<std::uint8_t> IssueToCut() {
  issue::IssueSources sources;
  std::vector<std::uint8_t> file;
  std::string error;
  if (issue::LoadSources(VORNAKLE_CONTENT_DIR, sources, error) &&
      issue::BuildIssue(sources, file, error)) {
    return file;
  }
  return testsupport::MakeIssueFile(testsupport::SampleArticles());
}

// Where every line of the text part lies, by the text-file rules (CR, an LF behind it).
std::vector<LinePlace> LinePlaces(const std::vector<std::uint8_t>& file) {
  std::vector<LinePlace> places;
  std::size_t at = 0;
  for (int line = 0; line < kLeadingLines + kTotalArticleLines; ++line) {
    LinePlace place{at, at};
    while (at < file.size() && file[at] != 0x0D) ++at;
    place.contentEnd = at;
    if (at < file.size()) ++at;
    if (at < file.size() && file[at] == 0x0A) ++at;
    places.push_back(place);
  }
  return places;
}

class Sweep : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.SetHost(&host_);
    vornakle::ResetProgram();
    InitConsole();
    SetStandardOutputEcho(false);
  }
  void TearDown() override {
    machine_.SetHost(nullptr);
  }
  // Runs f; true when it ended the program with the fatal message for a tune.
  template <typename F>
  bool EndsWithBadFile(F f) {
    const std::size_t before = host_.standardOutput().size();
    try {
      f();
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exitCode, 1);
      EXPECT_EQ(host_.standardOutput().substr(before), "zly plik m-vrk00h.dat.... \n");
      return true;
    }
    return false;
  }

  testsupport::TempDir dir_;
  pc::Machine machine_;
  pc::CurrentMachine current{machine_};
  host::HeadlessHost host_{machine_, {}, host::HeadlessHost::WhenScriptEnds::kStop, false};
};

TEST_F(Sweep, EveryCutLength) {
  const std::vector<std::uint8_t> full = IssueToCut();
  ASSERT_EQ(full.size(), kIssueFileSize);
  const std::vector<LinePlace> places = LinePlaces(full);

  // The articles as the whole file gives them.
  dir_.Write(kIssueFileName, full);
  std::vector<std::vector<std::string>> wholeLines(kArticleCount + 1);
  for (int k = 1; k <= kArticleCount; ++k) {
    LoadArticle(k);
    for (int j = 1; j <= Article(k).lineCount; ++j) {
      wholeLines[static_cast<std::size_t>(k)].emplace_back(lineBuffer[static_cast<std::size_t>(j)].View());
    }
  }

  const int fd = ::open(kIssueFileName, O_WRONLY);
  ASSERT_GE(fd, 0);
  // Which article a cut at `length` falls into, and the one after it: all others are either
  // whole or wholly empty, as the checks at the ends show.
  auto articleAt = [&](std::size_t length) {
    for (int k = 1; k <= kArticleCount; ++k) {
      const LinePlace& last = places[static_cast<std::size_t>(kLeadingLines + LinesBefore(k) + Article(k).lineCount - 1)];
      if (length <= last.contentEnd) return k;
    }
    return kArticleCount + 1;
  };
  auto checkArticle = [&](int k, std::size_t length) {
    LoadArticle(k);
    for (int j = 1; j <= Article(k).lineCount; ++j) {
      const LinePlace& place = places[static_cast<std::size_t>(kLeadingLines + LinesBefore(k) + j - 1)];
      const std::string& whole = wholeLines[static_cast<std::size_t>(k)][static_cast<std::size_t>(j - 1)];
      const std::string expected =
          length <= place.start ? "" : whole.substr(0, std::min(length, place.contentEnd) - place.start);
      ASSERT_EQ(lineBuffer[static_cast<std::size_t>(j)].View(), expected)
          << "cut at " << length << ", article " << k << " line " << j;
    }
  };

  for (std::size_t length = full.size() + 1; length-- > 0;) {
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
    if (length <= kTunePartOffset) {
      const int k = articleAt(length);
      if (k <= kArticleCount) {
        ASSERT_NO_FATAL_FAILURE(checkArticle(k, length));
      }
      if (k + 1 <= kArticleCount) {
        ASSERT_NO_FATAL_FAILURE(checkArticle(k + 1, length));
      }
      if (length == 0 || length == kTunePartOffset) {
        for (int a = 1; a <= kArticleCount; ++a) {
          ASSERT_NO_FATAL_FAILURE(checkArticle(a, length));
        }
      }
    }
    // The tune being cut, the one before (whole) and the one after (missing).
    int cut = 1;
    while (cut < kTuneCount && length >= TuneOffset(cut) + Tune(cut).size) ++cut;
    for (int n : {cut - 1, cut, cut + 1}) {
      if (n < 1 || n > kTuneCount) continue;
      const bool whole = length >= TuneOffset(n) + Tune(n).size;
      const bool fatal = EndsWithBadFile([n] { LoadTune(tuneSlot, n); });
      ASSERT_EQ(fatal, !whole) << "cut at " << length << ", tune " << n;
      if (whole) {
        ASSERT_EQ(tuneSlot.loaded, 1);
      }
      FreeTuneSlot(tuneSlot);
    }
  }
  ::close(fd);
}

}  // namespace
