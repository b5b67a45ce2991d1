// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A soak: the reader in its window under Xvfb with the sound going to SDL's disk driver, fed
// random keys for a minute (VORNAKLE_SOAK_SECONDS to change it). Its memory stays flat, the
// sound device never runs short, the emulated clock keeps to the sound taken, and Escape still
// ends it with "bye...".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "e2e_support.h"

namespace e2e {
namespace {

// Resident memory of a process in KiB, 0 once it is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// A burst and the pause after it must stay within what the reader takes in before the next
// burst, or the BIOS buffer fills and drops a key that changes screens. A sanitizer's build
// draws many times slower, so it gets shorter bursts and longer pauses.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kMostMoves = 4;
constexpr std::chrono::milliseconds kPause(1500);
#else
constexpr int kMostMoves = 10;
constexpr std::chrono::milliseconds kPause(600);
#endif

int SoakSeconds() {
  const char* text = std::getenv("VORNAKLE_SOAK_SECONDS");
  const int seconds = text ? std::atoi(text) : 60;
  return seconds > 0 ? seconds : 60;
}

TEST(Soak, AMinuteOfRandomKeysInTheWindowWithSound) {
#ifndef VORNAKLE_HAVE_SDL
  GTEST_SKIP() << "built without the window host (SDL2, Debian package libsdl2-dev)";
#endif
  if (!HaveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
  TempDir dir;
  PutIssueFile(dir);
  if (!IssueHasTunes(dir)) GTEST_SKIP() << "the issue has no tunes yet";
  Xvfb xvfb(720, 540);
  ASSERT_TRUE(xvfb.ok());
  Process reader({ReaderPath()},
                 {{"DISPLAY", xvfb.display()},
                  {"VORNAKLE_HOST", "window"},
                  {"VORNAKLE_STATS", "1"},
                  {"SDL_AUDIODRIVER", "disk"},
                  {"SDL_DISKAUDIOFILE", dir / "sound.raw"}},
                 dir.path(), dir / "out.txt", dir / "err.txt");
  const std::string display = "DISPLAY=" + xvfb.display() + " xdotool ";
  auto xdotool = [&](const std::string& arguments) {
    int status = 0;
    Shell(display + arguments + " >/dev/null 2>&1", &status);
    return status == 0;
  };
  // No window manager gives the window the focus: it is asked for first, and a focus refused
  // now and then by a busy server does no harm (the keys go to the window all the same). Only
  // a window that cannot be found, after a few tries, has gone.
  auto send = [&](const std::string& keys) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      xdotool("search --onlyvisible --name 'Vornakle 00h' windowfocus --sync");
      if (xdotool("search --onlyvisible --name 'Vornakle 00h' key --delay 30 " + keys)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  };
  // The window can be found before it is mapped, and an unmapped window cannot take the focus;
  // the start-up flash is over before the first key.
  ASSERT_TRUE(WaitUntil([&] { return xdotool("search --onlyvisible --name 'Vornakle 00h'"); }))
      << ReadFile(dir / "err.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  // Bursts of keys that move within a screen, each followed by one key that changes screens
  // (Enter opens an article, Esc goes back, F1/F2/F3 in the menu) and a pause longer than the
  // flash: the keys that change screens are never the ones a full buffer drops, so the test
  // always knows whether Escape would quit.
  const char* const kMenuMoves[] = {"Up", "Down"};
  const char* const kViewerMoves[] = {"Up", "Down", "Prior", "Next", "Home", "End", "Left", "Right"};
  const char* const kMenuChanges[] = {"Return", "Return", "F1", "F2", "F3"};
  std::mt19937 random(20261225);
  bool inArticle = false;
  std::vector<long> memory;  // KiB, one sample a burst
  const auto start = std::chrono::steady_clock::now();
  const auto length = std::chrono::seconds(SoakSeconds());
  int bursts = 0;
  while (std::chrono::steady_clock::now() - start < length) {
    std::string keys;
    const int moves = static_cast<int>(random() % kMostMoves);
    for (int i = 0; i < moves; ++i) {
      keys += std::string(inArticle ? kViewerMoves[random() % 8] : kMenuMoves[random() % 2]) + " ";
    }
    if (inArticle) {
      keys += "Escape";
      inArticle = false;
    } else {
      const std::string change = kMenuChanges[random() % 5];
      keys += change;
      inArticle = change == "Return";
    }
    ASSERT_TRUE(send(keys)) << "the window went away after " << bursts << " bursts\n"
                            << ReadFile(dir / "err.txt");
    ++bursts;
    std::this_thread::sleep_for(kPause);
    memory.push_back(ResidentKiB(reader.pid()));
  }
  if (inArticle) send("Escape");
  std::this_thread::sleep_for(kPause);
  send("Escape");
  ASSERT_EQ(reader.Wait(std::chrono::milliseconds(20000)), 0) << ReadFile(dir / "err.txt");
  EXPECT_EQ(ReadFile(dir / "out.txt"), "Vornakle 00h\nbye...\n");

  // Memory: after the first fifth (fonts, textures, the audio stream all made), no growth of
  // more than 2 MiB to the end. Built with a sanitizer, the reader keeps freed memory aside on
  // purpose (AddressSanitizer's quarantine, ThreadSanitizer's history), so there its resident
  // size says nothing about leaks; the sanitizer itself watches memory there.
  ASSERT_GE(memory.size(), 10u);
  const long settled = memory[memory.size() / 5];
  long most = 0;
  for (std::size_t i = memory.size() / 5; i < memory.size(); ++i) most = std::max(most, memory[i]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LT(most - settled, 2048) << "resident memory grew from " << settled << " KiB to " << most
                                  << " KiB";
#endif

  // The host's figures: no underrun, and the emulated time within 0.1% of the sound taken.
  const std::string err = ReadFile(dir / "err.txt");
  std::smatch figures;
  ASSERT_TRUE(std::regex_search(err, figures,
                                std::regex(R"((\d+) underruns, ([\d.]+) s of sound taken, )"
                                           R"(([\d.]+) s emulated \(([\d.]+) s of it)")))
      << err;
  EXPECT_EQ(figures[1].str(), "0");
  const double taken = std::stod(figures[2].str());
  // What the chip rendered and the stream still held when the device last asked was not yet
  // heard: the clock is compared with the sound without it.
  const double emulated = std::stod(figures[3].str()) - std::stod(figures[4].str());
  // The disk driver waits a buffer's time after each callback, so a slow build (a sanitizer's)
  // takes less sound than the wall clock shows; that the sound ran all along is what counts.
  EXPECT_GT(taken, 0.5 * SoakSeconds());
  EXPECT_LT(std::abs(emulated - taken), 0.001 * taken)
      << "emulated " << emulated << " s for " << taken << " s of sound";
  // What the device took is what reached the file: 16-bit stereo at 48 kHz.
  const double written = static_cast<double>(ReadFile(dir / "sound.raw").size()) / (4.0 * 48000);
  EXPECT_NEAR(written, taken, 0.05);
  RecordProperty("bursts", bursts);
  RecordProperty("memoryKiB", std::to_string(settled) + ".." + std::to_string(most));
}

}  // namespace
}  // namespace e2e
