// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The terminal host inside tmux, driven by the host demo: the screen centred as CP437 glyphs in
// the DAC's colours, keys as BIOS codes, too small a terminal, and the terminal given back as it
// was on every way out (Escape, SIGTERM, SIGHUP, a crash, a program that does not answer).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include "e2e_support.h"
#include "pc/cp437.h"

namespace e2e {
namespace {

// Without the blanks at the end (tmux drops them; FFh shows as a no-break space).
std::string TrimRight(std::string row) {
  for (;;) {
    if (!row.empty() && row.back() == ' ') {
      row.pop_back();
    } else if (row.size() >= 2 && row.compare(row.size() - 2, 2, "\u00A0") == 0) {
      row.resize(row.size() - 2);
    } else {
      return row;
    }
  }
}

constexpr const char* kTerminalEnvironment = "VORNAKLE_HOST=terminal VORNAKLE_AUDIO=none";

class TerminalHost : public testing::Test {
 protected:
  void SetUp() override {
#ifndef VORNAKLE_HAVE_CURSES
    GTEST_SKIP() << "built without the terminal host (ncursesw, Debian package libncurses-dev)";
#endif
    if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }
  // Starts the demo in a pane of width x height; true once its screen shows.
  bool StartDemo(Tmux& tmux, const std::string& arguments = "",
                 const std::string& environment = kTerminalEnvironment) {
    if (!tmux.ok()) return false;
    tmux.Type(RecordedRun(dir, environment, Quote(DemoPath()) + " " + arguments));
    return tmux.WaitForText("HOST DEMO");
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
  void ExpectRestored(Tmux& tmux, const std::string& code) {
    ExpectTerminalRestored(tmux, dir, code);
  }
  TempDir dir;
};

TEST_F(TerminalHost, DrawsTheScreenCentredAsGlyphs) {
  Tmux tmux(100, 31);
  ASSERT_TRUE(StartDemo(tmux));
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GE(rows.size(), 28u);
  // (31 - 25) / 2 = 3 rows and (100 - 80) / 2 = 10 columns around the screen.
  EXPECT_EQ(rows[3], std::string(10, ' ') + "HOST DEMO");
  for (int line = 0; line < 4; ++line) {
    std::string expected(10, ' ');
    for (int code = line * 64; code < line * 64 + 64; ++code) {
      pc::AppendCp437AsUtf8(expected, static_cast<std::uint8_t>(code));
    }
    EXPECT_EQ(TrimRight(rows[static_cast<std::size_t>(5 + line)]), TrimRight(expected))
        << "the row of codes from " << line * 64;
  }
  EXPECT_NE(rows[27].find("END"), std::string::npos);
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  const std::string after = tmux.Capture();
  EXPECT_NE(after.find("host demo\ndemo bye\nEXIT=0"), std::string::npos) << after;
}

TEST_F(TerminalHost, KeysBecomeBiosCodes) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux));
  tmux.Keys("Up Down Left Right PageUp PageDown Home End");
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800 5000 4B00 4D00 4900 5100 4700 4F00")) << tmux.Capture();
  // As many keys at once as the BIOS buffer holds: none is lost.
  tmux.Keys("F1 F2 F3 F1 F2 F3 Enter a C-c BSpace Tab KP8 KP3");
  ASSERT_TRUE(tmux.WaitForText("   21")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("KEYS  3D00 1C0D 1E61 2E03 0E08 0F09 4800 5100"), std::string::npos)
      << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitForText("   22"));
  EXPECT_NE(tmux.Capture().find(" 2D00 "), std::string::npos);
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
}

TEST_F(TerminalHost, ColoursComeFromTheDac) {
  struct Case {
    std::string environment;
    std::string titleColours;  // as tmux reports the title's SGR
  };
  const Case cases[] = {
      {"COLORTERM=truecolor", "38;2;255;255;85"},
      {"", "38;5;227"},
      {"TERM=xterm", "\x1b[93m"},  // eight colours in terminfo, bright ones by number
  };
  for (const Case& c : cases) {
    Tmux tmux(80, 25);
    ASSERT_TRUE(StartDemo(tmux, "", std::string(kTerminalEnvironment) + " " + c.environment));
    const std::string pane = tmux.Capture(true);
    const std::size_t title = pane.find("HOST DEMO");
    ASSERT_NE(title, std::string::npos);
    const std::size_t rowStart = pane.rfind('\n', title);
    const std::size_t from = rowStart == std::string::npos ? 0 : rowStart + 1;
    const std::string sgr = pane.substr(from, title - from);
    EXPECT_NE(sgr.find(c.titleColours), std::string::npos) << c.environment << ": " << sgr;
    tmux.Keys("Escape");
    ExpectRestored(tmux, "0");
  }
}

TEST_F(TerminalHost, TooSmallATerminalIsToldAndTheReaderGoesOn) {
  Tmux tmux(70, 20);
  ASSERT_TRUE(tmux.ok());
  tmux.Type(RecordedRun(dir, kTerminalEnvironment, Quote(DemoPath())));
  ASSERT_TRUE(tmux.WaitForText("needs a terminal of 80 x 24 or more")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("This one is 70 x 20"), std::string::npos);
  tmux.Keys("Up");  // keys still reach the program
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("HOST DEMO"));
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800"));
  EXPECT_EQ(tmux.Capture().find("needs a terminal"), std::string::npos);
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
}

TEST_F(TerminalHost, EndSignalsEndTheProgramInOrder) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    Tmux tmux(80, 25);
    ASSERT_TRUE(StartDemo(tmux));
    const int pid = ProgramPid(tmux);
    ASSERT_GT(pid, 0);
    kill(pid, signal);
    ExpectRestored(tmux, "0");
    EXPECT_NE(tmux.Capture().find("demo bye"), std::string::npos) << signal;
  }
}

TEST_F(TerminalHost, ACrashGivesTheTerminalBack) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux, "crash"));
  tmux.Keys("x");
  ExpectRestored(tmux, std::to_string(128 + SIGSEGV));
}

TEST_F(TerminalHost, AProgramThatDoesNotAnswerIsEndedAfterTheSignal) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux, "stall"));
  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitForText("KEYS  2D78"));
  kill(ProgramPid(tmux), SIGTERM);
  ExpectRestored(tmux, std::to_string(128 + SIGTERM));
}

TEST_F(TerminalHost, LaptopKeysReachTheProgramAsTheKeysTheyStandFor) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux));
  tmux.Keys("Space b M-1 M-2 M-3 B");
  ASSERT_TRUE(tmux.WaitForText("KEYS  5100 4900 3B00 3C00 3D00 3042")) << tmux.Capture();
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
}

TEST_F(TerminalHost, TheWheelScrollsAndTheVolumeShowsInTheTitle) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux));
  // Mouse reporting is on while the program runs: the wheel's notches come as Up and Down.
  EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "1");
  tmux.Keys("-H 1b 5b 3c 36 34 3b 31 30 3b 35 4d 1b 5b 3c 36 35 3b 31 30 3b 35 4d");
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800 5000")) << tmux.Capture();
  // Mute and volume keys reach no program; the level shows in the title for a moment, and the
  // title before it comes back.
  const std::string title = tmux.Format("#{pane_title}");
  tmux.Keys("M-m");
  EXPECT_TRUE(WaitUntil([&] { return tmux.Format("#{pane_title}") == "vornakle: muted"; }))
      << tmux.Format("#{pane_title}");
  tmux.Keys("M-Down C-S-Down");
  EXPECT_TRUE(WaitUntil([&] { return tmux.Format("#{pane_title}") == "vornakle: volume 80%"; }))
      << tmux.Format("#{pane_title}");
  EXPECT_TRUE(WaitUntil([&] { return tmux.Format("#{pane_title}") == title; }))
      << tmux.Format("#{pane_title}");
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800 5000 4800")) << tmux.Capture();
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}#{mouse_standard_flag}"), "00");
}

TEST_F(TerminalHost, WithoutAnAlternateScreenTheScreenIsClearedAtTheEnd) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux, "", std::string(kTerminalEnvironment) + " TERM=vt220"));
  ASSERT_TRUE(tmux.WaitForText("KEYS"));
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  const std::string pane = tmux.Capture();
  EXPECT_EQ(pane.find("HOST DEMO"), std::string::npos) << pane;
  EXPECT_NE(pane.find("demo bye"), std::string::npos) << pane;
}

TEST_F(TerminalHost, CtrlZSuspendsAndFgRedraws) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(StartDemo(tmux));
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800"));
  tmux.Keys("C-z");
  // The shell is back with the terminal as it was; the program waits, stopped.
  ASSERT_TRUE(tmux.WaitForText("Stopped")) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.Capture().find("HOST DEMO"), std::string::npos) << tmux.Capture();
  tmux.Run("send-keys -t e2e -l clear");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForNoText("Stopped"));
  tmux.Type("fg");
  // Drawn anew in full, and the keys go on where they were.
  ASSERT_TRUE(tmux.WaitForText("HOST DEMO")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitForText("END"));
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  tmux.Keys("Down");
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800 5000")) << tmux.Capture();
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
}

TEST_F(TerminalHost, AltCCopiesTheScreensTextThroughOsc52) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  // tmux takes the terminal's clipboard sequence into a buffer of its own.
  tmux.Run("set-option -g set-clipboard on");
  ASSERT_TRUE(StartDemo(tmux));
  tmux.Keys("Up");
  ASSERT_TRUE(tmux.WaitForText("KEYS  4800"));
  tmux.Keys("M-c");
  std::string copied;
  ASSERT_TRUE(WaitUntil([&] {
    copied = tmux.Run("show-buffer 2>/dev/null");
    return !copied.empty();
  })) << "no buffer";
  // The 25 rows, UTF-8, blanks at their ends cut.
  EXPECT_EQ(copied.find("HOST DEMO\n\n"), 0u) << copied;
  EXPECT_NE(copied.find("\nKEYS  4800"), std::string::npos) << copied;
  EXPECT_NE(copied.find("╔╩╦"), std::string::npos) << copied;  // codes C9h-CBh
  EXPECT_EQ(copied.find("  \n"), std::string::npos) << copied;
  // Alt+C is no key for the program: one key counted still.
  const std::vector<std::string> rows = tmux.Rows();
  ASSERT_GT(rows.size(), 7u);
  EXPECT_EQ(rows[7].substr(rows[7].size() - 5), "    1") << rows[7];
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
}

TEST_F(TerminalHost, F12WritesTheScreenshotFiles) {
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  const std::string shots = dir / "shots";
  ASSERT_TRUE(StartDemo(tmux, "", std::string(kTerminalEnvironment) + " VORNAKLE_SCREENSHOTS=" + shots));
  tmux.Keys("F12");
  std::vector<std::filesystem::path> files;
  ASSERT_TRUE(WaitUntil([&] {
    files.clear();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(shots, ignored)) {
      // The pictures are written under hidden names first and linked to their own when whole.
      if (entry.path().filename().string().front() != '.') files.push_back(entry.path());
    }
    return files.size() == 2;
  })) << files.size();
  std::sort(files.begin(), files.end());
  // vornakle-DATE-TIME-4x3.png sorts before vornakle-DATE-TIME.png.
  struct Size {
    std::uint32_t width, height;
  };
  auto pngSize = [](const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    auto word = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                        static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                        static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                        static_cast<unsigned char>(bytes[at + 3]));
    };
    return bytes.size() > 24 && bytes.compare(1, 3, "PNG") == 0 ? Size{word(16), word(20)}
                                                                 : Size{0, 0};
  };
  ASSERT_TRUE(WaitUntil([&] { return pngSize(files[1]).height == 400 && pngSize(files[0]).height == 540; }));
  EXPECT_EQ(pngSize(files[1]).width, 720u);
  EXPECT_EQ(pngSize(files[0]).width, 720u);
  EXPECT_NE(files[0].filename().string().find("-4x3.png"), std::string::npos);
  tmux.Keys("Escape");
  ExpectRestored(tmux, "0");
  EXPECT_NE(tmux.CaptureJoined().find("vornakle: screenshot " + files[1].string()), std::string::npos)
      << tmux.CaptureJoined();
}

}  // namespace
}  // namespace e2e
