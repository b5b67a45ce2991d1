// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// VGA frame counting and pause deadlines.
#include <gtest/gtest.h>

#include "host/common/pacing.h"

namespace host {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

class Pacing : public testing::Test {
 protected:
  SteadyClock::time_point t0 = SteadyClock::time_point{} + std::chrono::hours(1);
};

TEST_F(Pacing, FramesCountAtVgaRate) {
  FramePacer pacer(t0);
  EXPECT_EQ(pacer.FrameAt(t0), 0u);
  EXPECT_EQ(pacer.FrameAt(t0 + microseconds(14267)), 0u);  // a frame lasts 14.268 ms
  EXPECT_EQ(pacer.FrameAt(t0 + microseconds(14269)), 1u);
  EXPECT_EQ(pacer.FrameAt(t0 + std::chrono::seconds(1)), 70u);
  EXPECT_EQ(pacer.FrameAt(t0 + std::chrono::seconds(1000)), 70087u);
  EXPECT_EQ(pacer.FrameAt(t0 - milliseconds(5)), 0u);
}

TEST_F(Pacing, OnePicturePerFrame) {
  FramePacer pacer(t0);
  EXPECT_TRUE(pacer.TakeDue(t0));
  EXPECT_FALSE(pacer.TakeDue(t0 + milliseconds(5)));
  EXPECT_FALSE(pacer.TakeDue(t0 + milliseconds(14)));
  EXPECT_TRUE(pacer.TakeDue(t0 + milliseconds(15)));
  EXPECT_EQ(pacer.lastFrame(), 1u);
  // A late call takes the frame it is in; frames missed are not made up.
  EXPECT_TRUE(pacer.TakeDue(t0 + milliseconds(100)));
  EXPECT_EQ(pacer.lastFrame(), 7u);
  EXPECT_FALSE(pacer.TakeDue(t0 + milliseconds(101)));
}

TEST_F(Pacing, NextDueIsTheFirstMomentOfTheNextPicture) {
  for (int every : {1, 2}) {
    FramePacer pacer(t0, every);
    ASSERT_TRUE(pacer.TakeDue(t0 + milliseconds(30)));
    const auto next = pacer.NextDue();
    EXPECT_EQ(pacer.FrameAt(next), pacer.lastFrame() + static_cast<std::uint64_t>(every));
    EXPECT_LT(pacer.FrameAt(next - microseconds(1)),
              pacer.lastFrame() + static_cast<std::uint64_t>(every));
    EXPECT_FALSE(pacer.TakeDue(next - microseconds(1)));
    EXPECT_TRUE(pacer.TakeDue(next));
  }
}

TEST_F(Pacing, TimeOfFrameIsWhereTheFrameBegins) {
  FramePacer pacer(t0);
  for (std::uint64_t frame : {0u, 1u, 32u, 70u, 70087u}) {
    EXPECT_EQ(pacer.FrameAt(pacer.TimeOfFrame(frame)), frame);
    if (frame > 0) {
      EXPECT_EQ(pacer.FrameAt(pacer.TimeOfFrame(frame) - microseconds(1)), frame - 1);
    }
  }
}

TEST_F(Pacing, EverySecondFrame) {
  FramePacer pacer(t0, 2);
  int pictures = 0;
  for (int ms = 0; ms < 1000; ++ms) pictures += pacer.TakeDue(t0 + milliseconds(ms));
  EXPECT_EQ(pictures, 36);  // frames 0, 2, ... 70 (frame 70 begins at 998.8 ms)
}

TEST_F(Pacing, ARunOfPausesWithFramesLastsWhatItAddsUpTo) {
  // Every 14th step presents a frame, which takes 4 ms.
  PauseClock pauses;
  auto now = t0;
  SteadyClock::time_point deadline;
  for (int step = 0; step < 400; ++step) {
    deadline = pauses.Deadline(now, 1);
    now = std::max(now, deadline) + microseconds(step % 14 == 0 ? 4000 : 60);
  }
  EXPECT_EQ(deadline, t0 + milliseconds(400));
}

TEST_F(Pacing, ARunOfPausesLastsWhatItAddsUpTo) {
  // The flash: 400 pauses of 1 ms, each returning 70 us late, with 5 us of work in between.
  PauseClock pauses;
  auto now = t0;
  SteadyClock::time_point deadline;
  for (int step = 0; step < 400; ++step) {
    deadline = pauses.Deadline(now, 1);
    now = deadline + microseconds(70) + microseconds(5);
  }
  EXPECT_EQ(deadline, t0 + milliseconds(400));
}

TEST_F(Pacing, APauseAfterOtherWorkStartsNow) {
  PauseClock pauses;
  EXPECT_EQ(pauses.Deadline(t0, 10), t0 + milliseconds(10));
  const auto later = t0 + milliseconds(100);
  EXPECT_EQ(pauses.Deadline(later, 10), later + milliseconds(10));
  // Returning early (a zero pause) does not move the next one back in time.
  EXPECT_EQ(pauses.Deadline(later + milliseconds(10), 0), later + milliseconds(10));
}

TEST_F(Pacing, AnIdleWaitLastsUntilSomethingMayChange) {
  FramePacer pacer(t0);
  ASSERT_TRUE(pacer.TakeDue(t0));  // frame 0 presented; frame 1 begins at 14.268 ms
  const auto now = t0 + milliseconds(2);
  struct Case {
    const char* what;
    IdleState state;
    milliseconds expected;
  };
  const Case cases[] = {
      {"a key's effect is still to be shown", {true, t0, 0}, milliseconds(1)},
      {"the picture is changing: the next frame", {false, t0, 0}, milliseconds(13)},
      {"a still picture: a tenth of a second", {false, now - milliseconds(600), 0},
       milliseconds(100)},
      {"a still picture that blinks: the blink step (frame 3 at 42.8 ms)",
       {false, now - milliseconds(600), 3}, milliseconds(41)},
      {"a blink step far off: a tenth of a second", {false, now - milliseconds(600), 700},
       milliseconds(100)},
      {"a blink step already due: still not 0", {false, now - milliseconds(600), 1},
       milliseconds(13)},
  };
  for (const Case& c : cases) EXPECT_EQ(IdleWait(now, pacer, c.state), c.expected) << c.what;
  // A frame already due never gives a wait of 0.
  EXPECT_EQ(IdleWait(t0 + milliseconds(20), pacer, {false, t0, 0}), milliseconds(1));
}

TEST_F(Pacing, APauseWaitsForItsDeadlineOrTheNextPicture) {
  FramePacer pacer(t0);
  ASSERT_TRUE(pacer.TakeDue(t0));
  const auto deadline = t0 + milliseconds(400);
  EXPECT_EQ(PauseWait(t0, deadline, nullptr), milliseconds(400));
  EXPECT_EQ(PauseWait(t0, deadline, &pacer), pacer.NextDue() - t0);
  // A picture overdue: no wait, the host presents it first.
  EXPECT_EQ(PauseWait(t0 + milliseconds(30), deadline, &pacer), SteadyClock::duration::zero());
  // Frame 28 begins at 399.496 ms, frame 29 after the deadline.
  const auto late = deadline - microseconds(300);
  ASSERT_TRUE(pacer.TakeDue(late));
  EXPECT_EQ(PauseWait(late, deadline, &pacer), microseconds(300));
  EXPECT_EQ(PauseWait(deadline, deadline, &pacer), SteadyClock::duration::zero());
}

}  // namespace
}  // namespace host
