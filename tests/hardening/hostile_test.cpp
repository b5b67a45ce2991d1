// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Hostile issue files: bytes that would be terminal control sequences, tunes built to hurt the
// player (a jump on every row, the slowest and the fastest timer, tracks without an end, all FFh),
// and an issue file that shrinks while the reader runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "assets/tables.h"
#include "issue_test_support.h"
#include "music/player.h"
#include "music_fixture.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "reader/program.h"
#include "reader/tune_slot.h"

namespace {

using music_test::Bytes;
using music_test::Event;
using music_test::ModuleBuilder;
using music_test::TrackItems;

TEST(HostileText, NoCodeReachesATerminalAsAControlCharacter) {
  // ESC (1Bh), CSI (9Bh), BEL, DEL...: every code is drawn as a glyph, never sent as a control.
  for (int code = 0; code < 256; ++code) {
    std::string utf8;
    pc::AppendCp437AsUtf8(utf8, static_cast<std::uint8_t>(code));
    const char32_t c = pc::Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) << code;
    for (unsigned char b : utf8) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << code;
  }
}

// Plays a module for `seconds` of machine time with the timer installed, as the reader does.
struct Played {
  std::uint64_t ticks;
  std::uint32_t timerPeriod;
  int peak;
};
Played Play(const Bytes& module, int seconds) {
  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  vornakle::ResetProgram();
  auto state = std::make_unique<vornakle::PlayerState>();
  vornakle::PlayerStart(vornakle::Module{module.data(), static_cast<std::uint16_t>(module.size())},
                        state.get(), 0);
  std::vector<std::int16_t> sound(pc::kSampleRate);
  int peak = 0;
  for (int s = 0; s < seconds; ++s) {
    machine.Run(pc::kSampleRate, sound.data());
    for (std::int16_t v : sound) peak = std::max(peak, std::abs(int{v}));
  }
  Played played{machine.TimerInterrupts(), machine.TimerPeriod(), peak};
  vornakle::PlayerStop();
  return played;
}

Bytes OneTrackSong(const std::map<int, Event>& rows) {
  ModuleBuilder b;
  b.instruments[0] = music_test::TestInstrument();
  b.patterns = {{0, 1, 1, 1, 1, 1, 1, 1, 1}};
  b.Track(0, TrackItems(rows));
  b.Track(1, {0xC0});
  return b.Build();
}

TEST(HostileTunes, EachPlaysOnWithItsTimerAcknowledged) {
  struct Case {
    const char* what;
    Bytes module;
    std::uint32_t period;  // the timer period the tune leaves running
  };
  std::map<int, Event> jumpEveryRow;
  std::map<int, Event> fastest;
  std::map<int, Event> slowest;
  for (int row = 0; row < 64; ++row) {
    jumpEveryRow[row] = {1, 4, 1, 5, 0};  // a note, then back to position 0, row 0
    fastest[row] = {static_cast<std::uint8_t>(1 + row % 12), 4, 1, 7, 127};
    slowest[row] = {static_cast<std::uint8_t>(1 + row % 12), 4, 1, 7, 32};
  }
  // A track whose items never cover 64 rows: events up to the module's end.
  ModuleBuilder endless;
  endless.instruments[0] = music_test::TestInstrument();
  endless.patterns = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
  Bytes events;
  for (int i = 0; i < 40; ++i) {
    Bytes e = music_test::EventBytes({static_cast<std::uint8_t>(1 + i % 12), 3, 1, 0, 0});
    events.insert(events.end(), e.begin(), e.end());
  }
  endless.Track(0, events);

  const Case cases[] = {
      {"jump to itself on every row", OneTrackSong(jumpEveryRow), 23863},
      {"tempo 127, the fastest", OneTrackSong(fastest), 9395},
      {"tempo 32, the slowest", OneTrackSong(slowest), 37286},
      {"a track that never ends", endless.Build(), 23863},
      {"all FFh", Bytes(5888, 0xFF), 23863},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Played played = Play(c.module, 20);
    EXPECT_EQ(played.timerPeriod, c.period);
    // The handler acknowledges every tick: they keep coming at the tune's rate.
    const double rate = 1193182.0 / c.period;
    EXPECT_NEAR(static_cast<double>(played.ticks), rate * 20, rate * 1.5);
    EXPECT_LT(played.peak, 32767);
  }
}

// A host that shrinks the issue file once the reader is waiting, then presses F3.
class ShrinkingHost : public pc::Host {
 public:
  explicit ShrinkingHost(pc::Machine& machine) : machine_(machine) {}
  void Idle() override {
    machine_.RunMs(1);
    if (machine_.KeysWaiting() > 0) return;
    if (!shrunk_) {
      shrunk_ = true;
      std::filesystem::resize_file(vornakle::kIssueFileName, 80000);  // tunes 5 to 7 gone
      machine_.PushKey(0, 61);                                      // F3: tune 6 -> 7
      return;
    }
    machine_.PushKey(27, 1);
  }
  void Pause(std::uint32_t ms) override { machine_.RunMs(ms); }
  void StandardOutput(const std::string& text) override { output += text; }
  std::string output;

 private:
  pc::Machine& machine_;
  bool shrunk_ = false;
};

TEST(HostileFiles, AFileThatShrinksWhileTheReaderRunsEndsATuneSwitchFatally) {
  testsupport::TempDir dir;
  auto file = testsupport::MakeIssueFile(testsupport::SampleArticles());
  // Tunes that play: one silent pattern each.
  ModuleBuilder b;
  b.patterns = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
  b.Track(0, {0xC0});
  for (int n = 1; n <= vornakle::kTuneCount; ++n) {
    Bytes module = b.Build();
    module.resize(vornakle::Tune(n).size);
    std::copy(module.begin(), module.end(), file.begin() + vornakle::TuneOffset(n));
  }
  dir.Write(vornakle::kIssueFileName, file);

  pc::Machine machine;
  const pc::CurrentMachine current(machine);
  ShrinkingHost host(machine);
  machine.SetHost(&host);
  vornakle::ResetProgram();
  const char* argv[] = {"vornakle"};
  int exitCode = -1;
  try {
    vornakle::ProgramMain(1, argv);
  } catch (const vornakle::ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(host.output, "Vornakle 00h\nzly plik m-vrk00h.dat.... \n");
  // The exit put the timer and its vector back.
  machine.Run(2 * 65536 / pc::kPitClocksPerSample, nullptr);
  EXPECT_EQ(machine.TimerPeriod(), 65535u);
  EXPECT_EQ(machine.GetVector(pc::kTimerVector), &pc::Machine::BiosTimerHandler);
  machine.SetHost(nullptr);
}

}  // namespace
