// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The terminal host in the terminals people have: entries with padding, terminals that cannot
// place the cursor, names terminfo does not know (or no TERM at all), eight-colour entries, the
// 80 x 24 default size, a terminal that vanishes without a SIGHUP, a locale without UTF-8, and
// a burst of keys beyond the BIOS buffer. All in tmux with the TERM values and locales named.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "e2e_support.h"

namespace e2e {
namespace {

constexpr const char* kTerminalEnvironment = "VORNAKLE_HOST=terminal VORNAKLE_AUDIO=none";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool InTerminfo(const std::string& name) {
  int status = 0;
  Shell("infocmp " + Quote(name) + " >/dev/null 2>&1", &status);
  return status == 0;
}

// The state letter of a process (R, S, Z...), or 0 once it is gone.
char ProcessState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The demo's count of keys (row 8, columns 51-55) once it has stayed the same for two seconds.
int SettledKeyCount(Tmux& tmux) {
  int last = -1;
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    const std::vector<std::string> rows = tmux.Rows();
    const int count = rows.size() > 7 && rows[7].size() >= 55 ? std::atoi(rows[7].substr(50, 5).c_str()) : 0;
    const auto now = std::chrono::steady_clock::now();
    if (count != last) {
      last = count;
      since = now;
    } else if (now - since > std::chrono::seconds(2)) {
      return count;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

class TerminalKinds : public testing::Test {
 protected:
  void SetUp() override {
#ifndef VORNAKLE_HAVE_CURSES
    GTEST_SKIP() << "built without the terminal host (ncursesw, Debian package libncurses-dev)";
#endif
    if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }
  void Run(Tmux& tmux, const std::string& program, const std::string& environment) {
    tmux.Type(RecordedRun(dir, std::string(kTerminalEnvironment) + " " + environment, program));
  }
  void RunDemo(Tmux& tmux, const std::string& environment) {
    Run(tmux, Quote(DemoPath()), environment);
  }
  void ExpectRestored(Tmux& tmux, const std::string& code) {
    ExpectTerminalRestored(tmux, dir, code);
  }
  // The program the pane's shell runs: the last of its line of descendants.
  static int ProgramPid(Tmux& tmux) {
    int pid = std::atoi(tmux.Format("#{pane_pid}").c_str());
    for (;;) {
      const int child = std::atoi(Shell("pgrep -n -P " + std::to_string(pid)).c_str());
      if (child <= 0) return pid;
      pid = child;
    }
  }
  TempDir dir;
};

TEST_F(TerminalKinds, PaddingNeverReachesTheScreen) {
  for (const char* term : {"vt100", "vt102"}) {
    Tmux tmux(80, 25);
    ASSERT_TRUE(tmux.ok());
    RunDemo(tmux, std::string("TERM=") + term);
    ASSERT_TRUE(tmux.WaitForText("HOST DEMO")) << term;
    ASSERT_TRUE(tmux.WaitForText("END")) << term;
    tmux.Keys("Down");
    ASSERT_TRUE(tmux.WaitForText("KEYS  5000")) << term << "\n" << tmux.Capture();
    const std::vector<std::string> rows = tmux.Rows();
    EXPECT_EQ(tmux.Capture().find("$<"), std::string::npos) << term << "\n" << tmux.Capture();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[0], "HOST DEMO") << term;
    EXPECT_NE(rows[24].find("END"), std::string::npos) << term;
    tmux.Keys("Escape");
    ExpectRestored(tmux, "0");
    EXPECT_EQ(tmux.Capture().find("$<"), std::string::npos) << term << "\n" << tmux.Capture();
  }
}

TEST_F(TerminalKinds, ATerminalThatCannotPlaceItsCursorIsRefused) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  RunDemo(tmux, "TERM=dumb");
  ExpectRestored(tmux, "1");
  const std::string pane = tmux.Capture();
  EXPECT_NE(pane.find("(TERM=dumb) cannot place its cursor"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("HOST DEMO"), std::string::npos) << pane;
}

TEST_F(TerminalKinds, UnknownTerminalsGetTheBuiltInProfile) {
  struct Case {
    std::string environment;
    std::string notice;
  };
  std::vector<Case> cases = {{"env -u TERM", "TERM is not set; using"}};
  for (const char* name : {"xterm-kitty", "alacritty", "foot", "wezterm", "xterm-ghostty"}) {
    // Names this system's terminfo has are used as they are.
    if (!InTerminfo(name)) {
      cases.push_back({std::string("TERM=") + name, std::string("TERM=") + name + " is unknown here; using"});
    }
  }
  for (const Case& c : cases) {
    Tmux tmux(80, 25);
    ASSERT_TRUE(tmux.ok());
    RunDemo(tmux, c.environment);
    ASSERT_TRUE(tmux.WaitForText("HOST DEMO")) << c.environment << "\n" << tmux.Capture();
    tmux.Keys("Down F3 PageDown");
    ASSERT_TRUE(tmux.WaitForText("KEYS  5000 3D00 5100")) << c.environment << "\n" << tmux.Capture();
    // xterm-256color's fixed colours, the issue's own whatever the terminal's theme.
    EXPECT_NE(tmux.Capture(true).find("\x1b[38;5;227m\x1b[48;5;19mHOST DEMO"), std::string::npos)
        << c.environment << "\n" << tmux.Capture(true);
    tmux.Keys("Escape");
    ExpectRestored(tmux, "0");
    const std::string pane = tmux.CaptureJoined();
    EXPECT_EQ(Count(pane, "built-in xterm-256color profile"), 1) << pane;
    EXPECT_NE(pane.find(c.notice), std::string::npos) << pane;
  }
}

TEST_F(TerminalKinds, EightColourEntriesGetBrightColoursByNumberAndBlackMargins) {
  struct Case {
    std::string term;
    std::string title;   // the title's SGR as tmux reports it
    std::string margin;  // what the first row, all margin, begins with
  };
  const Case cases[] = {
      {"xterm", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      {"screen", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      // Other emulators' own eight-colour entries, and those without colours: bold would be
      // drawn as bold black there, and dark grey would vanish.
      {"mlterm", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      {"putty", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      {"st", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      {"ansi", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      {"vt100", "\x1b[93m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      // The Linux console has no bright colours: bold draws them there.
      {"linux", "\x1b[1m\x1b[33m\x1b[44mHOST DEMO", "\x1b[30m\x1b[40m"},
      {"tmux-256color", "\x1b[38;5;227m\x1b[48;5;19mHOST DEMO", "\x1b[38;5;16m\x1b[48;5;16m"},
  };
  for (const Case& c : cases) {
    Tmux tmux(84, 27);
    ASSERT_TRUE(tmux.ok());
    RunDemo(tmux, "TERM=" + c.term);
    ASSERT_TRUE(tmux.WaitForText("HOST DEMO")) << c.term;
    ASSERT_TRUE(tmux.WaitForText("END")) << c.term;
    const std::string pane = tmux.Capture(true);
    EXPECT_NE(pane.find(c.title), std::string::npos) << c.term << ":\n" << pane;
    EXPECT_EQ(pane.find(c.margin), 0u) << c.term << ":\n" << pane.substr(0, 80);
    tmux.Keys("Escape");
    ExpectRestored(tmux, "0");
  }
}

TEST_F(TerminalKinds, EightyByTwentyFourShowsTheReader) {
  const bool builtIssue = PutIssueFile(dir);
  if (!builtIssue) GTEST_SKIP() << "the issue file is not built (content/ incomplete)";
  Tmux tmux(80, 24);
  ASSERT_TRUE(tmux.ok());
  Run(tmux, Quote(ReaderPath()) + " -n", "");
  ASSERT_TRUE(tmux.WaitForText("Welcome aboard")) << tmux.Capture();
  std::vector<std::string> rows = tmux.Rows();
  ASSERT_EQ(rows.size(), 24u);
  // The menu's last row is blank: the 24 above it are all there, the first rule at the top.
  EXPECT_NE(rows[0].find("\u2500\u2500\u2500\u2500"), std::string::npos) << tmux.Capture();
  EXPECT_NE(rows[22].find("F3  another tune"), std::string::npos) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("needs a terminal"), std::string::npos);
  // An article: the page, its markers row and the logo below it.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("WELCOME ABOARD")) << tmux.Capture();
  rows = tmux.Rows();
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_NE(rows[2].find("WELCOME ABOARD"), std::string::npos) << tmux.Capture();
  EXPECT_NE(rows[19].find("\u2193"), std::string::npos) << tmux.Capture();
  EXPECT_NE(rows[22].find("PgUp PgDn"), std::string::npos) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Welcome aboard"));
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  // One row fewer is too small, and says so.
  Tmux small(80, 23);
  ASSERT_TRUE(small.ok());
  Run(small, Quote(ReaderPath()) + " -n", "");
  ASSERT_TRUE(small.WaitForText("needs a terminal of 80 x 24 or more")) << small.Capture();
  small.Keys("Escape");
  ExpectRestored(small, "0");
}

TEST_F(TerminalKinds, NoKeyButEscEndsTheReader) {
  // In the menu Escape quits. Keys whose sequences terminfo does not name (tmux's Home and End
  // under xterm-256color, every key under a TERM nobody knows), Alt with a key, and sequences
  // that mean no key at all must not be taken for it.
  if (!PutIssueFile(dir)) GTEST_SKIP() << "the issue file is not built (content/ incomplete)";
  for (const char* term : {"xterm-256color", "vornakle-unknown-terminal"}) {
    Tmux tmux(80, 25);
    ASSERT_TRUE(tmux.ok());
    Run(tmux, Quote(ReaderPath()) + " -n", std::string("TERM=") + term);
    ASSERT_TRUE(tmux.WaitForText("F3  another tune")) << term << "\n" << tmux.Capture();
    tmux.Keys("Home End F1 M-Enter M-Space C-IC M-BSpace M-Tab M-[ C-M-a");
    tmux.Keys("-H 1b 5b 39 39 7e");  // CSI 99 ~, no key at all
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1") << term << ": the reader ended\n" << tmux.Capture();
    EXPECT_NE(tmux.Capture().find("F3  another tune"), std::string::npos) << term << "\n" << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("bye..."), std::string::npos) << term;
    tmux.Keys("Escape");
    ExpectRestored(tmux, "0");
    EXPECT_NE(tmux.Capture().find("bye..."), std::string::npos) << term << "\n" << tmux.Capture();
  }
}

TEST_F(TerminalKinds, AVanishedTerminalEndsTheProgram) {
  // A shell that ignores SIGHUP stays when its window closes, so none reaches the program: the
  // terminal's hang-up must end it.
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  tmux.Type("trap '' HUP");
  RunDemo(tmux, "");
  ASSERT_TRUE(tmux.WaitForText("HOST DEMO"));
  const int pid = ProgramPid(tmux);
  ASSERT_GT(pid, 0);
  ASSERT_NE(ProcessState(pid), 0);
  tmux.Kill();
  const bool ended = WaitUntil(
      [&] {
        const char state = ProcessState(pid);
        return state == 0 || state == 'Z';
      },
      std::chrono::milliseconds(5000));
  if (!ended) kill(pid, SIGKILL);
  EXPECT_TRUE(ended) << "the program went on without its terminal";
}

TEST_F(TerminalKinds, WithoutUtf8TheLineDrawingSetDrawsTheBoxes) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  RunDemo(tmux, "LANG=C LC_ALL=C TERM=xterm");
  ASSERT_TRUE(tmux.WaitForText("HOST DEMO"));
  ASSERT_TRUE(tmux.WaitForText("END"));
  // Row 5 holds codes C0h-FFh: the box pieces in the terminal's line-drawing set (double lines
  // as single ones), then the blocks xterm's set lacks as stand-ins.
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[5].substr(0, 32), "mvwtqnttmlvwtqnvvwwmmllnnjl#####") << tmux.Capture();
  EXPECT_NE(tmux.Capture(true).find("\x0emvwtqn"), std::string::npos)  // drawn in the set
      << tmux.Capture(true);
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  const std::string pane = tmux.CaptureJoined();
  EXPECT_EQ(Count(pane, "not UTF-8"), 1) << pane;
  EXPECT_NE(pane.find("run the reader in a UTF-8 locale"), std::string::npos) << pane;
}

TEST_F(TerminalKinds, Utf8CanBeSaidWhereTheLocaleDoesNot) {
  // ssh into a machine whose locale is C, from a UTF-8 terminal.
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  RunDemo(tmux, "LANG=C LC_ALL=C TERM=xterm VORNAKLE_UTF8=1");
  ASSERT_TRUE(tmux.WaitForText("END"));
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[5].substr(0, 9), "\u2514\u2534\u252c") << tmux.Capture();
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  EXPECT_EQ(tmux.CaptureJoined().find("not UTF-8"), std::string::npos) << tmux.CaptureJoined();
}

TEST_F(TerminalKinds, KeysBeyondTheBiosBufferAreDropped) {
  // The program takes 0.4 s over each key, as the reader does with F1's flash. Of forty keys
  // typed at once, those that find the BIOS buffer full are dropped, as on a PC, instead of
  // taking effect one by one long after they were typed.
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  Run(tmux, Quote(DemoPath()) + " slow", "");
  ASSERT_TRUE(tmux.WaitForText("HOST DEMO"));
  std::string burst;
  for (int i = 0; i < 40; ++i) burst += " a";
  tmux.Keys(burst);
  const int taken = SettledKeyCount(tmux);
  EXPECT_GE(taken, 15);
  EXPECT_LE(taken, 30) << "the keys beyond the buffer were kept";
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
}

// A real xterm under Xvfb with bold not drawn bright (boldColors off, as VTE, kitty and alacritty
// do by default) and no UTF-8 locale: the dark grey of the logo and the key hints is there, and
// the rules are the line-drawing set's unbroken lines, not a row of dashes.
TEST_F(TerminalKinds, InARealXtermDarkGreyShowsAndRulesAreLines) {
  if (!HaveTool("xterm")) GTEST_SKIP() << "xterm is not installed (Debian package xterm)";
  if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed (Debian package imagemagick)";
  PutIssueFile(dir);
  constexpr int kWidth = 640;
  constexpr int kHeight = 400;
  Xvfb xvfb(kWidth, kHeight);
  if (!xvfb.ok()) GTEST_SKIP() << "Xvfb did not start";
  Process xterm({"/usr/bin/xterm", "-geometry", "80x25+0+0", "-xrm", "XTerm*boldColors: false",
                 "-e", "sh", "-c",
                 std::string(kTerminalEnvironment) + " exec " + Quote(ReaderPath()) + " -n"},
                {{"DISPLAY", xvfb.display()}, {"LANG", "C"}, {"LC_ALL", "C"}}, dir.path(),
                dir / "out.txt", dir / "err.txt");
  // xterm's dark grey (colour 8, grey50) in the shot, and the longest unbroken run of lit
  // pixels along one pixel row of the screen's first text row.
  constexpr std::uint8_t kGrey50 = 0x7F;
  int grey = 0;
  int longestRun = 0;
  const bool drawn = WaitUntil([&] {
    const std::vector<std::uint8_t> shot = xvfb.Screenshot(dir);
    if (shot.empty()) return false;
    grey = 0;
    longestRun = 0;
    for (int y = 0; y < kHeight; ++y) {
      int run = 0;
      for (int x = 0; x < kWidth; ++x) {
        const std::uint8_t* p = &shot[static_cast<std::size_t>((y * kWidth + x) * 3)];
        grey += p[0] == kGrey50 && p[1] == kGrey50 && p[2] == kGrey50;
        const bool lit = p[0] != 0 || p[1] != 0 || p[2] != 0;
        run = lit ? run + 1 : 0;
        if (y >= 2 && y < 15 && run > longestRun && x < 80 * 6) longestRun = run;
      }
    }
    return grey > 300 && longestRun > 70 * 6;
  });
  EXPECT_TRUE(drawn) << grey << " dark grey pixels; the rule's longest run " << longestRun
                     << " pixels\n" << ReadFile(dir / "err.txt");
  xterm.Signal(SIGTERM);
  xterm.Wait();
}

}  // namespace
}  // namespace e2e
