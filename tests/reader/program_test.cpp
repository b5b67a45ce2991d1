// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The three runs chosen by the first argument and the two ways to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "issue/issue_file.h"
#include "issue_test_support.h"
#include "pc/vga.h"
#include "reader/program.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// Collects the characters of one screen row, counted from 1, and skips the attribute byte after
// each. Row 2 starts at byte 160. The result is 80 characters long, so blank cells count in
// comparisons.
std::string Row(const std::vector<std::uint8_t>& text, int row) {
  std::string out;
  for (int x = 0; x < 80; ++x) out += static_cast<char>(text[static_cast<std::size_t>(2 * ((row - 1) * 80 + x))]);
  return out;
}

// Each case must show the signs of exactly one run: the text edition leaves m-vrk00h.txt and
// prints no "bye...", the reader does the reverse. So "-A" and "-ab" must end up in the reader.
TEST(ProgramEntry, OnlyTheWholeFirstArgumentChoosesTheTextEdition) {
  struct Case {
    std::vector<std::string> args;
    bool textEdition;
  };
  const Case cases[] = {
      {{"-a"}, true},       {{"-A"}, false},        {{"-a "}, false}, {{"-ab"}, false},
      {{"-n", "-a"}, false}, {{"-a", "-n"}, true},  {{}, false},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps an edition written by an earlier one from being found
    // here.
    TempDir dir;
    dir.Write("m-vrk00h.dat", testsupport::MakeIssueFile(testsupport::SampleArticles()));
    auto run = RunProgram(c.args);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(std::filesystem::exists(dir.path() / "m-vrk00h.txt"), c.textEdition);
    EXPECT_EQ(run.standardOutput.find("bye...") != std::string::npos, !c.textEdition);
  }
}

// The one answer the program and both mains build on (the mains leave the sound card out of the
// machine for "-n", the browser's the screen for "-a").
TEST(ProgramEntry, ChooseRunReadsOnlyTheWholeFirstArgument) {
  using vornakle::ProgramRun;
  // Unlike the args of the other tables, argv starts with the program name, so the first argument
  // is argv[1].
  struct Case {
    std::vector<const char*> argv;
    ProgramRun run;
  };
  const Case cases[] = {
      {{"vornakle"}, ProgramRun::kReaderWithMusic},
      {{"vornakle", "-a"}, ProgramRun::kTextEdition},
      {{"vornakle", "-n"}, ProgramRun::kReaderWithoutMusic},
      {{"vornakle", "-N"}, ProgramRun::kReaderWithMusic},
      {{"vornakle", "-n "}, ProgramRun::kReaderWithMusic},
      {{"vornakle", "-na"}, ProgramRun::kReaderWithMusic},
      {{"vornakle", ""}, ProgramRun::kReaderWithMusic},
      {{"vornakle", "x", "-n"}, ProgramRun::kReaderWithMusic},
      {{"vornakle", "-n", "-a"}, ProgramRun::kReaderWithoutMusic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(none)");
    // The vector has no null pointer after its last element, so ChooseRun must go by the count and
    // not look at argv[1] when the count is 1.
    EXPECT_EQ(vornakle::ChooseRun(static_cast<int>(c.argv.size()), c.argv.data()), c.run);
  }
}

TEST(ProgramEntry, TheIssueFileMustOpenBeforeAnythingElse) {
  // prepare puts the obstacle in the directory before the run. The lambdas capture nothing, which
  // is what lets them convert to a plain function pointer.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    void (*prepare)(const TempDir&);
  };
  const Case cases[] = {
      {"missing, reader", {}, [](const TempDir&) {}},
      {"missing, text edition", {"-a"}, [](const TempDir&) {}},
      {"missing, no music", {"-n"}, [](const TempDir&) {}},
      {"a directory", {}, [](const TempDir& d) {
         std::filesystem::create_directory(d.path() / "m-vrk00h.dat");
       }},
      {"a fifo", {"-a"}, [](const TempDir& d) {
         ::mkfifo((d.path() / "m-vrk00h.dat").c_str(), 0600);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    // Opening a fifo for reading normally blocks until a writer comes, and none does here. For
    // that case a program that simply opened the file would hang at this call instead of failing a
    // check below.
    auto run = RunProgram(c.args);
    EXPECT_EQ(run.exitCode, 1);
    // Standard output keeps the banner that the mode set wipes from the screen.
    EXPECT_EQ(run.standardOutput, "Vornakle 00h\nbrak pliku m-vrk00h.dat.... \n");
    // The mode set cleared the banner: the message stands alone on the first row.
    EXPECT_EQ(Row(run.text, 1), "brak pliku m-vrk00h.dat.... " + std::string(52, ' '));
  }
}

// Esc leaves the menu. The blank second row shows that nothing of the menu is left under the
// farewell.
TEST(ProgramEntry, TheOrderlyExitLeavesTextModeAndBye) {
  TempDir dir;
  dir.Write("m-vrk00h.dat", testsupport::MakeIssueFile(testsupport::SampleArticles()));
  auto run = RunProgram({"-n"}, "Esc");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.standardOutput.ends_with("bye...\n")) << run.standardOutput;
  EXPECT_EQ(Row(run.text, 1).substr(0, 7), "bye... ");
  EXPECT_EQ(Row(run.text, 2), std::string(80, ' '));
}

// The issue is looked for in the current directory first and then in the installed folder;
// the text edition always goes to the current directory. Two issue files whose first line
// differs tell which one was read.
TEST(ProgramEntry, TheInstalledIssueServesWhenTheCurrentDirectoryHasNone) {
  // What stands under the issue's name in the current directory. kDirectory is a case of its own
  // because a name that exists but cannot be read must fail, not fall back to the installed copy.
  enum class Here { kNothing, kIssue, kDirectory };
  struct Case {
    const char* what;
    Here here;
    bool installed;
    std::vector<std::string> args;
    int exitCode;
    const char* editionStartsWith;  // nullptr: no text edition
  };
  const Case cases[] = {
      {"neither", Here::kNothing, false, {"-a"}, 1, nullptr},
      {"neither, reader", Here::kNothing, false, {}, 1, nullptr},
      {"installed only", Here::kNothing, true, {"-a"}, 0, "installed 1"},
      {"installed only, reader with music", Here::kNothing, true, {}, 0, nullptr},
      {"both: here wins", Here::kIssue, true, {"-a"}, 0, "here 1"},
      {"a directory here hides the installed copy", Here::kDirectory, true, {"-a"}, 1, nullptr},
  };
  // Changes the first line of the first article, the line the text edition begins with, so the
  // start of the edition names the issue it came from.
  auto issueWhoseFirstLineIs = [](const std::string& first) {
    auto articles = testsupport::SampleArticles();
    articles[0][0] = first;
    return testsupport::MakeIssueFile(articles);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::filesystem::path installed = dir.path() / "share" / "vornakle";
    // The folder is made even when no issue goes into it, so the "neither" cases meet an empty
    // folder, not a missing one. It lies inside the case's own directory.
    std::filesystem::create_directories(installed);
    if (c.installed) dir.Write("share/vornakle/m-vrk00h.dat", issueWhoseFirstLineIs("installed 1"));
    if (c.here == Here::kIssue) dir.Write("m-vrk00h.dat", issueWhoseFirstLineIs("here 1"));
    if (c.here == Here::kDirectory) std::filesystem::create_directory(dir.path() / "m-vrk00h.dat");
    vornakle::SetInstalledIssueFolder(installed.string());
    // In the reader, Enter opens an article, the first Esc returns to the menu and the second
    // leaves the program.
    auto run = RunProgram(c.args, "Enter Esc Esc");
    // The setting belongs to no object and outlasts the run, so it is changed back at once;
    // otherwise later cases and tests would still have this case's folder.
    vornakle::SetInstalledIssueFolder("");

    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode == 1) {
      EXPECT_EQ(run.standardOutput, "Vornakle 00h\nbrak pliku m-vrk00h.dat.... \n");
    }
    // The edition is expected in the current directory even when the issue came from the installed
    // folder; the last check of the loop makes sure that none was written there.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "m-vrk00h.txt"), c.editionStartsWith != nullptr);
    if (c.editionStartsWith) {
      const auto edition = dir.Read("m-vrk00h.txt");
      // With start position 0, rfind can match only at the very beginning, so this is a prefix
      // test: 0 when the edition starts with the text, npos otherwise.
      EXPECT_EQ(std::string(edition.begin(), edition.end()).rfind(c.editionStartsWith, 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(installed / "m-vrk00h.txt"));
  }
}

}  // namespace
