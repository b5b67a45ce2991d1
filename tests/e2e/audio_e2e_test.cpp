// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Real sound through SDL's disk audio driver, with the terminal host in tmux opening the audio
// device without a window: the device's callback drives the timer, so what is captured is the
// program's music as it plays, at the device's rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>

#include "e2e_support.h"

namespace e2e {
namespace {

constexpr int kRate = 48000;  // what the audio clock asks of the device

class Audio : public testing::Test {
 protected:
  void SetUp() override {
#if !defined(VORNAKLE_HAVE_SDL) || !defined(VORNAKLE_HAVE_CURSES)
    GTEST_SKIP() << "needs SDL2 sound and the terminal host (libsdl2-dev, libncurses-dev)";
#endif
    if (!HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  }
  // Runs program in a pane with the disk driver for `seconds`, then presses Escape until it ends;
  // returns the captured sound.
  std::string Capture(const std::string& program, const std::string& arguments,
                      const std::string& ready, double seconds) {
    Tmux tmux(80, 25);
    if (!tmux.ok()) return "";
    const std::string environment = "VORNAKLE_HOST=terminal SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
                                    Quote(dir / "sound.raw");
    tmux.Type(RecordedRun(dir, environment, Quote(program) + " " + arguments));
    if (!tmux.WaitForText(ready)) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    for (int i = 0; i < 3 && !tmux.WaitForText("EXIT=", std::chrono::milliseconds(1000)); ++i) {
      tmux.Keys("Escape");
    }
    return ReadFile(dir / "sound.raw");
  }
  TempDir dir;
};

TEST_F(Audio, TheDeviceDrivesTheTimerAndHearsEveryNote) {
  // The demo's timer interrupt plays a note every 25 ticks of 50 Hz: 0.5 s each, loud and soft
  // in turn, up a scale.
  const std::string sound = Capture(DemoPath(), "tone", "HOST DEMO", 3.2);
  ASSERT_GT(sound.size(), static_cast<std::size_t>(kRate * 4 * 3)) << "less than 3 s captured";
  const auto windows = AnalyseStereo16(sound, kRate, kRate / 4);
  double loudest = 0, softest = 1e9;
  std::set<int> pitches;
  for (std::size_t i = 0; i + 1 < windows.size() && i < 12; ++i) {
    loudest = std::max(loudest, windows[i].rms);
    softest = std::min(softest, windows[i].rms);
    // The first quarter of each note, its attack, holds its pitch clearest.
    if (i % 2 == 0) pitches.insert(static_cast<int>(std::lround(windows[i].peakHz / 20)));
  }
  EXPECT_GT(loudest, 500) << "the capture is silent";
  EXPECT_GT(loudest, 2 * softest) << "the level does not change";
  EXPECT_GE(pitches.size(), 4u) << "the pitch does not change";
}

TEST_F(Audio, TheReaderPlaysItsTune) {
  PutIssueFile(dir);
  if (!IssueHasTunes(dir)) GTEST_SKIP() << "the issue has no tunes yet";
  const std::string sound = Capture(ReaderPath(), "", "Vornakle Theme", 6);
  ASSERT_GT(sound.size(), static_cast<std::size_t>(kRate * 4 * 5)) << "less than 5 s captured";
  // The level from one tenth of a second to the next, the pitch content by half seconds, both
  // from the end of the flash on (the first half second).
  const auto levels = AnalyseStereo16(sound, kRate, kRate / 10);
  const auto windows = AnalyseStereo16(sound, kRate, kRate / 2);
  ASSERT_GE(windows.size(), 10u);
  double loudest = 0, softest = 1e9, leastAlike = 1;
  for (std::size_t i = 5; i + 5 < levels.size(); ++i) {
    loudest = std::max(loudest, levels[i].rms);
    softest = std::min(softest, levels[i].rms);
  }
  int sounding = 0;
  for (std::size_t i = 1; i < windows.size(); ++i) {
    sounding += windows[i].rms > 100;
    for (std::size_t j = 1; j < i; ++j) {
      leastAlike = std::min(leastAlike, Similarity(windows[i].spectrum, windows[j].spectrum));
    }
  }
  EXPECT_GE(sounding, static_cast<int>(windows.size()) - 3) << "the music stops";
  EXPECT_GT(loudest, 1.3 * softest) << "the level never changes";
  EXPECT_LT(leastAlike, 0.8) << "the same notes all along";
}

}  // namespace
}  // namespace e2e
