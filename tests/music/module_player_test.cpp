// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The module player's promise: on every way out the player is stopped, the machine that was
// current before is current again, and the observer is off before the stop on the way out.
#include <gtest/gtest.h>

#include <stdexcept>

#include "music/play/module_player.h"
#include "music_fixture.h"

namespace music_test {
namespace {

Bytes OneNote() {
  ModuleBuilder b;
  b.instruments[0] = TestInstrument();
  b.Pattern(0, 0);
  b.Track(0, TrackItems({{0, {1, 4, 1, 0, 0}}}));
  return b.Build();
}

// Counts the accesses it sees once marked.
struct Watch : pc::PortObserver {
  void OnOut(std::uint16_t, std::uint8_t) override { seen += marked; }
  void OnIn(std::uint16_t, std::uint8_t) override { seen += marked; }
  bool marked = false;
  int seen = 0;
};

// The stop on the way out is taken with the observer already off, so an observer need not
// outlive the player (one declared after it is destroyed first); a Stop called by the caller is
// observed as any other access.
TEST(ModulePlayer, TheStopOnTheWayOutIsNotObserved) {
  Watch watch;
  {
    play::ModulePlayer player(OneNote(), 0);
    player.Observe(&watch);
    player.Run(pc::kSampleRate / 5, nullptr);
    watch.marked = true;
  }
  EXPECT_EQ(watch.seen, 0);
  Watch stopped;
  play::ModulePlayer player(OneNote(), 0);
  player.Observe(&stopped);
  stopped.marked = true;
  player.Stop();
  EXPECT_GT(stopped.seen, 0) << "the timer put back, the chip silenced";
}

TEST(ModulePlayer, AThrowLeavesTheMachineBeforeCurrentAndTheTimerBack) {
  pc::Machine outer;
  pc::CurrentMachine current(outer);
  pc::Machine* inner = nullptr;
  try {
    play::ModulePlayer player(OneNote(), 0);
    inner = &player.Machine();
    EXPECT_EQ(&pc::Current(), inner);
    EXPECT_NE(player.Machine().GetVector(pc::kTimerVector), &pc::Machine::BiosTimerHandler);
    throw std::runtime_error("mid-run");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NE(inner, nullptr);
  EXPECT_EQ(&pc::Current(), &outer);
  // The stop ran on the player's machine, not on the outer one: its vector was never touched.
  EXPECT_EQ(outer.GetVector(pc::kTimerVector), &pc::Machine::BiosTimerHandler);
}

TEST(ModulePlayer, StopPutsTheTimerBackOnceAndStartRefusesASecondModule) {
  play::ModulePlayer player(OneNote(), 0);
  EXPECT_THROW(player.Start(OneNote(), 0), std::logic_error);
  player.Stop();
  EXPECT_EQ(player.Machine().GetVector(pc::kTimerVector), &pc::Machine::BiosTimerHandler);
  player.Stop();  // a second stop writes nothing more
  EXPECT_EQ(player.Machine().GetVector(pc::kTimerVector), &pc::Machine::BiosTimerHandler);
}

}  // namespace
}  // namespace music_test
