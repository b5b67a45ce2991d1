// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Which host the reader takes, run as a user runs it: a display that is set but cannot be used
// (a stale DISPLAY inside tmux, X forwarding that went away) leaves the reader in the terminal
// it was started from, with a line saying why; with neither a display nor a terminal it says
// that it runs headless, and a run that never waits (the text edition) says nothing. Without a
// sound device the terminal says so in one line of ours once it is back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_support.h"

namespace e2e {
namespace {

// A display number with no X server behind it, neither on its socket nor on its TCP port.
std::string DeadDisplayNumber() {
  for (int n = 90;; ++n) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
      return std::to_string(n);
    }
  }
}

// The sanitizer run's settings, for a program started in a tmux pane (whose shell starts with an
// empty environment) as for one the test starts itself: the system's D-Bus library keeps memory
// of its own to the end when SDL fails to open a display.
std::string SanitizerSettings() {
  std::string settings;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) settings += std::string(name) + "=" + Quote(value) + " ";
  }
  return settings;
}

TEST(HostChoice, ADisplayThatCannotBeOpenedLeavesTheReaderInTheTerminal) {
#if !defined(VORNAKLE_HAVE_CURSES) || !defined(VORNAKLE_HAVE_SDL)
  GTEST_SKIP() << "needs the window and the terminal host (libsdl2-dev, libncurses-dev)";
#endif
  if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  const std::string number = DeadDisplayNumber();
  for (const std::string& display : {":" + number, "localhost:" + number}) {
    SCOPED_TRACE("DISPLAY=" + display);
    TempDir dir;
    Tmux tmux(80, 25);
    ASSERT_TRUE(tmux.ok());
    // No host named: the chooser decides, as for a user.
    tmux.Type(RecordedRun(dir, SanitizerSettings() + "DISPLAY=" + display + " VORNAKLE_AUDIO=none",
                          Quote(DemoPath()) + " 2>" + Quote(dir / "err.txt")));
    ASSERT_TRUE(tmux.WaitForText("HOST DEMO")) << tmux.Capture() << ReadFile(dir / "err.txt");
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Capture();
    const std::string err = ReadFile(dir / "err.txt");
    EXPECT_NE(err.find("vornakle: no window: DISPLAY=" + display + " cannot be opened"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("the reader runs in this terminal"), std::string::npos) << err;
  }
}

TEST(HostChoice, WithoutDisplayOrTerminalTheReaderSaysItRunsHeadless) {
  TempDir dir;
  PutIssueFile(dir);
  // Standard input and output are files; no display.
  const std::map<std::string, std::string> environment = {
      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"VORNAKLE_HOST", ""},
      {"VORNAKLE_AUDIO", "none"}};
  Process reader({ReaderPath(), "-n"}, environment, dir.path(), dir / "out.txt", dir / "err.txt");
  EXPECT_EQ(reader.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "Vornakle 00h\nbye...\n");
  const std::string err = ReadFile(dir / "err.txt");
  EXPECT_NE(err.find("vornakle: no window: no display (DISPLAY is not set), no terminal: "
                     "standard input and output are not terminals; running headless"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;

  // The text edition never waits for a key: no host is used, nothing is said.
  Process edition({ReaderPath(), "-a"}, environment, dir.path(), dir / "out-a.txt",
                  dir / "err-a.txt");
  EXPECT_EQ(edition.Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "err-a.txt"), "");
}

// No sound device in the terminal: nothing of the audio library's reaches the screen, and once
// the terminal is back one line of ours says why the music was silent. An empty ALSA
// configuration makes the device fail on any machine.
TEST(HostChoice, NoSoundDeviceIsOneLineOnceTheTerminalIsBack) {
#if !defined(VORNAKLE_HAVE_CURSES) || !defined(VORNAKLE_HAVE_SDL)
  GTEST_SKIP() << "needs the terminal host and SDL (libncurses-dev, libsdl2-dev)";
#endif
  if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  TempDir dir;
  WriteFile(dir / "asound.conf", "");
  Tmux tmux(80, 25);
  ASSERT_TRUE(tmux.ok());
  tmux.Type(RecordedRun(dir,
                        SanitizerSettings() + "VORNAKLE_HOST=terminal SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" +
                            Quote(dir / "asound.conf"),
                        Quote(DemoPath()) + " tone 2>" + Quote(dir / "err.txt")));
  ASSERT_TRUE(tmux.WaitForText("HOST DEMO")) << tmux.Capture() << ReadFile(dir / "err.txt");
  EXPECT_EQ(tmux.Capture().find("ALSA"), std::string::npos) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("EXIT=0")) << tmux.Capture();
  const std::string err = ReadFile(dir / "err.txt");
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  EXPECT_EQ(err.rfind("vornakle: no sound: ", 0), 0u) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

}  // namespace
}  // namespace e2e
