// The "-a" run: the text edition byte for byte, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "assets/tables.h"
#include "issue_test_support.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

std::string Expected(const std::vector<std::vector<std::string>>& articles) {
  std::string text;
  for (const auto& article : articles) {
    for (const auto& line : article) text += line.substr(0, 80) + "\r\n";
  }
  return text;
}

TEST(TextEdition, WritesEveryArticleLineWithCrLf) {
  TempDir dir;
  auto articles = testsupport::SampleArticles();
  articles[0][0] = std::string(80, '=');  // a full line comes through whole
  articles[4][7] = "";                     // an empty line is just CR LF
  dir.Write("m-vrk00h.dat", testsupport::MakeIssueFile(articles));
  auto run = RunProgram({"-a"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.standardOutput, "Vornakle 00h\nText version... robi sie ;]\n");
  auto bytes = dir.Read("m-vrk00h.txt");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text, Expected(articles));
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1606u);

  // A second run replaces the file with the same bytes.
  dir.Write("m-vrk00h.txt", std::string("stale"));
  EXPECT_EQ(RunProgram({"-a"}).exitCode, 0);
  EXPECT_EQ(dir.Read("m-vrk00h.txt"), bytes);
}

TEST(TextEdition, AShortIssueFileStillGives1606Lines) {
  TempDir dir;
  auto file = testsupport::MakeIssueFile(testsupport::SampleArticles());
  file.resize(3000);
  dir.Write("m-vrk00h.dat", file);
  ASSERT_EQ(RunProgram({"-a"}).exitCode, 0);
  auto bytes = dir.Read("m-vrk00h.txt");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1606);
  EXPECT_TRUE(text.ends_with("\r\n\r\n"));
}

TEST(TextEdition, FailuresEndWithTheRunTimeErrorReport) {
  TempDir dir;
  dir.Write("m-vrk00h.dat", testsupport::MakeIssueFile(testsupport::SampleArticles()));

  // A full disk: every write comes back short.
  std::filesystem::create_symlink("/dev/full", dir.path() / "m-vrk00h.txt");
  auto full = RunProgram({"-a"});
  EXPECT_EQ(full.exitCode, 101);
  EXPECT_NE(full.standardOutput.find("Runtime error 101"), std::string::npos) << full.standardOutput;

  // The text edition cannot be created: a directory stands in its place.
  std::filesystem::remove(dir.path() / "m-vrk00h.txt");
  std::filesystem::create_directory(dir.path() / "m-vrk00h.txt");
  auto blocked = RunProgram({"-a"});
  EXPECT_EQ(blocked.exitCode, EISDIR);
  EXPECT_NE(blocked.standardOutput.find("Runtime error " + std::to_string(EISDIR)),
            std::string::npos);
  EXPECT_EQ(blocked.standardOutput.find("Text version"), std::string::npos);
}

TEST(TextEdition, AMissingIssueFileCreatesNothing) {
  TempDir dir;
  auto run = RunProgram({"-a"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.standardOutput, "Vornakle 00h\nbrak pliku m-vrk00h.dat.... \n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "m-vrk00h.txt"));
}

}  // namespace
