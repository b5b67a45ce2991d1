// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk screen as a user runs it: in a directory with an issue file, a key script, each format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/tables.h"
#include "reader_run.h"
#include "support/run.h"
#include "support/scratch.h"

namespace vornakle::testing {
namespace {
namespace fs = std::filesystem;

class VrkScreen : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write(kIssueFileName, TestIssueFile()); }

  // Runs vrk screen in the scratch directory; its standard output is in `out`, its standard
  // error in `err`.
  int Run(const std::string& arguments) {
    const testsupport::Ran ran =
        testsupport::Run({.program = VRK_PATH, .arguments = "screen " + arguments, .folder = dir.path()});
    out = ran.out;
    err = ran.err;
    return ran.exitCode;
  }
  std::string Read(const std::string& name) const { return dir.ReadText(name); }

  testsupport::ScratchDir dir;
  std::string out, err;
};

TEST_F(VrkScreen, TextShowsTheMenuAfterTheScriptAndNothingElse) {
  ASSERT_EQ(Run("--keys 'Down Down' --format text -- -n"), 0);
  const std::string text = out;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  EXPECT_NE(text.find(std::string(Article(3).title)), std::string::npos);
  EXPECT_EQ(text.find("Vornakle 00h\n"), std::string::npos) << "the banner stays off the screen";
}

TEST_F(VrkScreen, BinIsTheTextMemory) {
  ASSERT_EQ(Run("--keys 'Down Enter' --format bin -- -n"), 0);
  const std::string bin = out;
  ASSERT_EQ(bin.size(), 4000u);
  const std::string line = TestArticleLine(2, 1);
  const std::string firstCell = {line[0], '\x08'};
  EXPECT_EQ(bin.substr(160, 2), firstCell) << "line 1 on row 2, dark grey";
}

TEST_F(VrkScreen, PngIsA720By400Image) {
  ASSERT_EQ(Run("--format png -o screen.png -- -n"), 0);
  const std::string png = Read("screen.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&png](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 720u);
  EXPECT_EQ(be32(20), 400u);
  EXPECT_EQ(out, "Vornakle 00h\n") << "with -o the program's own output is shown";
}

// The screen sent to standard output as "-" holds the screen alone: the program's own text (its
// banner) stays out of it, whatever the format.
TEST_F(VrkScreen, StandardOutputAsDashCarriesTheScreenAlone) {
  struct Case {
    const char* arguments;
    const char* starts;  // what the output begins with
    std::size_t size;    // its size, 0 where it varies
  };
  const Case cases[] = {
      {"--format png -o -", "\x89PNG\r\n\x1a\n", 0},
      {"--format bin -o -", "", 4000},
      {"--format text -o -", "", 0},
      {"--format html -o -", "<!DOCTYPE html>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ASSERT_EQ(Run(std::string(c.arguments) + " -- -n"), 0);
    EXPECT_EQ(out.substr(0, std::string(c.starts).size()), c.starts);
    if (c.size) {
      EXPECT_EQ(out.size(), c.size);
    }
    EXPECT_EQ(out.find("Vornakle 00h\n"), std::string::npos);
  }
}

TEST_F(VrkScreen, ProgramThatEndsGivesItsScreenAndExitCode) {
  ASSERT_EQ(Run("--keys Esc --format text -- -n"), 0);
  EXPECT_EQ(out.substr(0, 6), "bye...");
  fs::remove(dir.path() / kIssueFileName);
  EXPECT_EQ(Run("--format text"), 1);
  EXPECT_EQ(out.substr(0, 28), "brak pliku m-vrk00h.dat.... ");
}

TEST_F(VrkScreen, UnknownKeyNameIsRefused) {
  EXPECT_EQ(Run("--keys 'Down Sideways'"), 2);
  EXPECT_NE(err.find("Sideways"), std::string::npos);
}

}  // namespace
}  // namespace vornakle::testing
