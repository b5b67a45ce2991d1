// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The "-a" run: the text edition byte for byte, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "assets/tables.h"
#include "issue_test_support.h"
#include "reader/program.h"

namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// How many of this process's open files are the given file.
int OpenFilesOn(const std::filesystem::path& target) {
  int count = 0;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    if (std::filesystem::read_symlink(fd.path(), ec) == target) ++count;
  }
  return count;
}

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

  // A full disk: the file of that name is a device like /dev/full, where every write fails
  // with ENOSPC. Making the node needs root; elsewhere that case is left out.
  if (::mknod("m-vrk00h.txt", S_IFCHR | 0666, makedev(1, 7)) == 0) {
    auto full = RunProgram({"-a"});
    EXPECT_EQ(full.exitCode, 101);
    EXPECT_NE(full.standardOutput.find("Runtime error 101"), std::string::npos)
        << full.standardOutput;
    // The run ended with the file open, as DOS leaves it to the program's end; returning the
    // program to power-on closes it, so runs in one process do not pile up open files.
    vornakle::ResetProgram();
    EXPECT_EQ(OpenFilesOn(std::filesystem::canonical(dir.path() / "m-vrk00h.txt")), 0);
    std::filesystem::remove(dir.path() / "m-vrk00h.txt");
  }

  // The text edition cannot be created: a directory stands in its place.
  std::filesystem::create_directory(dir.path() / "m-vrk00h.txt");
  auto blocked = RunProgram({"-a"});
  EXPECT_EQ(blocked.exitCode, EISDIR);
  EXPECT_NE(blocked.standardOutput.find("Runtime error " + std::to_string(EISDIR)),
            std::string::npos);
  EXPECT_EQ(blocked.standardOutput.find("Text version"), std::string::npos);
}

// A link named m-vrk00h.txt is replaced by a new regular file: the run never writes through it,
// so what the link leads to stays as it was (or is not created at all).
TEST(TextEdition, ALinkOfThatNameIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes the link in the folder given
    bool targetExists;
  };
  const Case cases[] = {
      {"symbolic link to a file", [](const fs::path& d) {
         fs::create_symlink(d / "target.txt", d / "m-vrk00h.txt");
       }, true},
      {"dangling symbolic link", [](const fs::path& d) {
         fs::create_symlink(d / "target.txt", d / "m-vrk00h.txt");
         fs::remove(d / "target.txt");
       }, false},
      {"hard link", [](const fs::path& d) {
         fs::create_hard_link(d / "target.txt", d / "m-vrk00h.txt");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto articles = testsupport::SampleArticles();
    dir.Write("m-vrk00h.dat", testsupport::MakeIssueFile(articles));
    dir.Write("target.txt", std::string("keep me"));
    c.make(dir.path());
    auto run = RunProgram({"-a"});
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput;
    const fs::path edition = dir.path() / "m-vrk00h.txt";
    EXPECT_FALSE(fs::is_symlink(edition));
    EXPECT_TRUE(fs::is_regular_file(edition));
    EXPECT_EQ(fs::hard_link_count(edition), 1u);
    auto bytes = dir.Read("m-vrk00h.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Expected(articles));
    EXPECT_EQ(fs::exists(dir.path() / "target.txt"), c.targetExists);
    if (c.targetExists) {
      auto kept = dir.Read("target.txt");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    }
  }
}

// What cannot become the text edition ends the run with the report, at once and with nothing
// destroyed: a fifo nobody reads (never waited for), the issue file itself under that name
// (the edition would destroy what it is made from), a file the user may not write.
TEST(TextEdition, ANameThatCannotTakeItIsRefusedWithTheReport) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    int error;
  } cases[] = {
      {"fifo without a reader", [](const fs::path& d) { ::mkfifo((d / "m-vrk00h.txt").c_str(), 0600); },
       ENXIO},
      {"the issue file through a link of the issue's name", [](const fs::path& d) {
         fs::rename(d / "m-vrk00h.dat", d / "m-vrk00h.txt");
         fs::create_symlink("m-vrk00h.txt", d / "m-vrk00h.dat");
       }, EBUSY},
      {"the issue file under a second name", [](const fs::path& d) {
         fs::create_hard_link(d / "m-vrk00h.dat", d / "m-vrk00h.txt");
       }, EBUSY},
      {"a file the user may not write", [](const fs::path& d) {
         std::ofstream(d / "m-vrk00h.txt") << "read only";
         fs::permissions(d / "m-vrk00h.txt", fs::perms::owner_read);
       }, EACCES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error == EACCES && ::geteuid() == 0) continue;  // root may write it anyway
    TempDir dir;
    const auto issue = testsupport::MakeIssueFile(testsupport::SampleArticles());
    dir.Write("m-vrk00h.dat", issue);
    c.make(dir.path());
    const auto before = fs::symlink_status(dir.path() / "m-vrk00h.txt").type();
    auto run = RunProgram({"-a"});
    EXPECT_EQ(run.exitCode, c.error);
    EXPECT_EQ(run.standardOutput, "Vornakle 00h\nRuntime error " + std::to_string(c.error) + ": " +
                                      std::strerror(c.error) + " (m-vrk00h.txt)\n");
    EXPECT_EQ(fs::symlink_status(dir.path() / "m-vrk00h.txt").type(), before);
    EXPECT_EQ(dir.Read("m-vrk00h.dat"), issue) << "the issue file is as it was";
  }
}

TEST(TextEdition, AMissingIssueFileCreatesNothing) {
  TempDir dir;
  auto run = RunProgram({"-a"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.standardOutput, "Vornakle 00h\nbrak pliku m-vrk00h.dat.... \n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "m-vrk00h.txt"));
}

}  // namespace
