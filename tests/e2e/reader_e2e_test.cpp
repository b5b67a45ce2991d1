// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The reader itself in a terminal (tmux): the menu, an article page, the way back, "bye..." on the
// shell with the terminal as it was; the runs that never wait for a key leave the terminal alone.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "e2e_support.h"

namespace e2e {
namespace {

const char* const kTitles[10] = {
    "Welcome aboard",        "FM synthesis on the OPL2",   "Text-mode art",
    "Issue file & 50 Hz player", "Party report: Solderfrost 2", "Reader's guide",
    "Letters and charts",    "News in brief",              "Kestrel on the seven tunes",
    "Greetings and goodbye",
};

class Reader : public testing::Test {
 protected:
  void SetUp() override {
#ifndef VORNAKLE_HAVE_CURSES
    GTEST_SKIP() << "built without the terminal host (ncursesw, Debian package libncurses-dev)";
#endif
    if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }
  bool Start(Tmux& tmux, const std::string& arguments,
             const std::string& environment = "VORNAKLE_HOST=terminal VORNAKLE_AUDIO=none") {
    if (!tmux.ok()) return false;
    tmux.Type(RecordedRun(dir, environment, Quote(ReaderPath()) + " " + arguments));
    return true;
  }
  void ExpectRestored(Tmux& tmux, const std::string& code) {
    ExpectTerminalRestored(tmux, dir, code);
  }
  bool Shows(Tmux& tmux, const std::string& text) {
    return tmux.Capture().find(text) != std::string::npos;
  }
  // The first line of words in an article's source (plain ASCII, so it shows as it is).
  static std::string FirstLine(int article) {
    char name[32];
    std::snprintf(name, sizeof name, "/articles/%02d.txt", article);
    std::ifstream in(ContentPath() + name);
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos || line.size() - first <= 8) continue;
      bool plain = true, letters = false;
      for (unsigned char c : line) {
        plain = plain && c >= 0x20 && c < 0x7F;
        letters = letters || std::isalpha(c);
      }
      if (plain && letters) return line.substr(first);
    }
    return "";
  }
  TempDir dir;
};

TEST_F(Reader, MenuArticleAndBackToTheShell) {
  const bool builtIssue = PutIssueFile(dir);
  Tmux tmux(80, 25);
  ASSERT_TRUE(Start(tmux, "-n"));
  ASSERT_TRUE(tmux.WaitForText(kTitles[0])) << tmux.Capture();
  // Articles 1 to 6 in the list, one a row from row 10.
  std::vector<std::string> rows = tmux.Rows();
  ASSERT_GE(rows.size(), 16u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NE(rows[static_cast<std::size_t>(9 + k)].find(kTitles[k]), std::string::npos) << k;
  }
  EXPECT_FALSE(Shows(tmux, kTitles[6]));
  // Down past the sixth scrolls the list.
  tmux.Keys("Down Down Down Down Down Down");
  ASSERT_TRUE(tmux.WaitForText(kTitles[6]));
  EXPECT_TRUE(tmux.WaitForNoText(kTitles[0]));
  const std::string menu = tmux.Capture();
  // Enter opens article 7; the list goes.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForNoText(kTitles[6])) << tmux.Capture();
  if (builtIssue) {
    const std::string first = FirstLine(7);
    EXPECT_TRUE(tmux.WaitForText(first)) << first << "\n" << tmux.Capture();
    tmux.Keys("PageDown");
    EXPECT_TRUE(tmux.WaitForNoText(first)) << tmux.Capture();
  }
  // Escape: back to the menu, which kept its place.
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText(kTitles[6]));
  EXPECT_FALSE(Shows(tmux, kTitles[0]));
  EXPECT_TRUE(WaitUntil([&] { return tmux.Capture() == menu; })) << tmux.Capture();
  // Escape in the menu: the orderly exit.
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  EXPECT_NE(tmux.Capture().find("Vornakle 00h\nbye...\nEXIT=0"), std::string::npos)
      << tmux.Capture();
}

TEST_F(Reader, F3StepsThroughTheTunes) {
  PutIssueFile(dir);
  if (!IssueHasTunes(dir)) GTEST_SKIP() << "the issue has no tunes yet";
  Tmux tmux(80, 25);
  ASSERT_TRUE(Start(tmux, ""));
  ASSERT_TRUE(tmux.WaitForText("Vornakle Theme")) << tmux.Capture();
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.WaitForText("Last Light")) << tmux.Capture();
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.WaitForText("Ignition")) << tmux.Capture();
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  EXPECT_NE(tmux.Capture().find("bye..."), std::string::npos);
}

// TERM names no terminal: had the host taken the terminal it would have said so.
constexpr const char* kUnknownTerminal =
    "VORNAKLE_HOST=terminal VORNAKLE_AUDIO=none TERM=no-such-terminal";

TEST_F(Reader, TheTextEditionNeverTakesTheTerminal) {
  PutIssueFile(dir);
  Tmux tmux(80, 25);
  ASSERT_TRUE(Start(tmux, "-a", kUnknownTerminal));
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Capture();
  const std::string pane = tmux.Capture();
  EXPECT_NE(pane.find("Vornakle 00h\nText version... robi sie ;]\nEXIT=0"), std::string::npos)
      << pane;
  EXPECT_EQ(pane.find("cannot use this terminal"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "m-vrk00h.txt"));
  ExpectRestored(tmux, "0");
}

TEST_F(Reader, AMissingIssueFileEndsBeforeTheTerminalIsTaken) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(Start(tmux, "", kUnknownTerminal));
  ASSERT_TRUE(tmux.WaitForText("EXIT=1")) << tmux.Capture();
  const std::string pane = tmux.Capture();
  // tmux keeps no trailing blanks; the message's own is checked byte for byte below.
  EXPECT_NE(pane.find("Vornakle 00h\nbrak pliku m-vrk00h.dat....\nEXIT=1"), std::string::npos)
      << pane;
  EXPECT_EQ(pane.find("cannot use this terminal"), std::string::npos);
  ExpectRestored(tmux, "1");
}

TEST(ReaderHeadless, StandardOutputCarriesTheMessagesExactly) {
  TempDir dir;
  Process missing({ReaderPath()}, {{"VORNAKLE_HOST", "headless"}}, dir.path(), dir / "out.txt",
                  dir / "err.txt");
  EXPECT_EQ(missing.Wait(), 1);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "Vornakle 00h\nbrak pliku m-vrk00h.dat.... \n");
}

// Started with a standard descriptor closed, the reader must not give that number to a file it
// opens: the text edition would begin with the program's own messages.
TEST(ReaderHeadless, ClosedStandardDescriptorsDoNotReachItsFiles) {
  TempDir dir;
  PutIssueFile(dir);
  const std::string run = "cd " + Quote(dir.path().string()) + " && VORNAKLE_HOST=headless " +
                          Quote(ReaderPath()) + " -a";
  int status = -1;
  Shell(run + " >/dev/null", &status);
  ASSERT_EQ(status, 0);
  const std::string expected = ReadFile(dir / "m-vrk00h.txt");
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1606);
  for (const char* redirect : {">&-", "2>&- >&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(redirect);
    std::filesystem::remove(dir / "m-vrk00h.txt");
    Shell(run + " " + redirect, &status);
    EXPECT_EQ(status, 0);
    const std::string text = ReadFile(dir / "m-vrk00h.txt");
    EXPECT_TRUE(text == expected) << "begins: " << text.substr(0, 40);
  }
}

// Asked to end by a signal, the reader takes its orderly exit ("bye...", the terminal given back)
// and then dies by that signal, so that the shell sees it was stopped.
TEST_F(Reader, AnEndSignalIsTheOrderlyExitThenTheSignal) {
  PutIssueFile(dir);
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal);
    Tmux tmux(80, 25);
    ASSERT_TRUE(Start(tmux, "-n"));
    ASSERT_TRUE(tmux.WaitForText(kTitles[0])) << tmux.Capture();
    // The program the pane's shell runs: the last of its line of descendants.
    int pid = std::atoi(tmux.Format("#{pane_pid}").c_str());
    for (int child; (child = std::atoi(Shell("pgrep -n -P " + std::to_string(pid)).c_str())) > 0;) pid = child;
    kill(pid, signal);
    ExpectRestored(tmux, std::to_string(128 + signal));
    EXPECT_TRUE(Shows(tmux, "bye...")) << tmux.Capture();
  }
}

TEST(ReaderHeadless, RunsAKeyScript) {
  TempDir dir;
  PutIssueFile(dir);
  Process reader({ReaderPath(), "-n"},
                 {{"VORNAKLE_HOST", "headless"}, {"VORNAKLE_KEYS", "Down Enter PgDn Esc Up"}},
                 dir.path(), dir / "out.txt", dir / "err.txt");
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "Vornakle 00h\nbye...\n");
}

}  // namespace
}  // namespace e2e
