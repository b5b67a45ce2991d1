// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The host core over a platform of the test's own, on a clock the test moves: how long Idle
// blocks around a key, what it presents, and the host's own actions.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/common/core.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace host {
namespace {

using std::chrono::milliseconds;

class FakePlatform : public HostCore {
 public:
  explicit FakePlatform(pc::Machine& machine) : HostCore(machine, {"fake", 1, false}) {}
  ~FakePlatform() override { Finish(); }

  std::vector<BiosKey> keysToPress;  // pressed at the next TakeEvents
  int wheel = 0;
  std::vector<SteadyClock::duration> waits;
  int presented = 0;
  int changedPictures = 0;
  int closes = 0;
  int loudness = -1;
  SteadyClock::time_point now{std::chrono::seconds(1)};

 private:
  bool Open() override { return true; }
  void TakeEvents(Waiting) override {
    for (BiosKey key : keysToPress) Press(key);
    keysToPress.clear();
    if (wheel != 0) Wheel(wheel);
    wheel = 0;
  }
  bool Showing() const override { return true; }
  bool Present(const pc::Vga&, std::uint64_t, bool changed) override {
    if (!changed) return false;
    ++presented;
    ++changedPictures;
    return true;
  }
  void Wait(SteadyClock::duration wait) override {
    waits.push_back(wait);
    now += wait;
  }
  void Close() override { ++closes; }
  void OnLoudness(int percent) override { loudness = percent; }
  SteadyClock::time_point Now() const override { return now; }
};

class Core : public testing::Test {
 protected:
  void SetUp() override {
    machine.SetHost(&host);
    // The cursor off: nothing on the screen blinks, so only keys and changes shorten a wait.
    pc::Out(pc::kPortCrtcIndex, pc::kCrtcCursorStart);
    pc::Out(pc::kPortCrtcData, 0x20);
  }
  void TearDown() override {
    machine.SetHost(nullptr);
  }
  // The next Idle's wait, the buffer emptied first as the program would.
  SteadyClock::duration IdleWaitNow() {
    while (machine.KeyAvailable()) machine.PopKey();
    host.waits.clear();
    host.Idle();
    return host.waits.empty() ? SteadyClock::duration::zero() : host.waits.back();
  }
  pc::Machine machine;
  pc::CurrentMachine current{machine};
  FakePlatform host{machine};
};

// A key keeps the host looking at every wait until its effect is shown, but a key that changes
// nothing on the screen no longer than half a second: the host then waits long again.
TEST_F(Core, AKeyThatChangesNothingIsRecentForHalfASecond) {
  host.Idle();  // the first picture
  host.now += std::chrono::seconds(2);
  EXPECT_EQ(IdleWaitNow(), kQuietCheck);
  host.keysToPress = {{'a', 0x1E}};
  host.Idle();
  EXPECT_EQ(IdleWaitNow(), kAfterKey);
  host.now += milliseconds(kKeyRecency.count() + 1);
  EXPECT_EQ(IdleWaitNow(), kQuietCheck);
}

TEST_F(Core, AKeyWhoseEffectIsShownIsNoLongerRecent) {
  host.Idle();
  host.now += std::chrono::seconds(2);
  host.keysToPress = {{'a', 0x1E}};
  host.Idle();
  EXPECT_EQ(IdleWaitNow(), kAfterKey);
  pc::TextMemory()[0] = 'a';  // what the program made of it
  const int before = host.changedPictures;
  host.now += milliseconds(2);
  IdleWaitNow();
  EXPECT_EQ(host.changedPictures, before + 1);
  host.now += std::chrono::seconds(1);  // past the busy spell
  EXPECT_EQ(IdleWaitNow(), kQuietCheck);
}

TEST_F(Core, TheWheelIsUpAndDownAndTheVolumeStepsAndMutes) {
  host.wheel = 2;
  host.Idle();
  EXPECT_EQ(machine.PopKey(), 0x4800);
  EXPECT_EQ(machine.PopKey(), 0x4800);
  host.wheel = -1;
  host.Idle();
  EXPECT_EQ(machine.PopKey(), 0x5000);
  EXPECT_FALSE(machine.KeyAvailable());

  struct Step {
    HostAction action;
    int heard;
  } const steps[] = {
      {HostAction::kVolumeDown, 90}, {HostAction::kMute, 0},       {HostAction::kMute, 90},
      {HostAction::kMute, 0},        {HostAction::kVolumeUp, 100}, {HostAction::kVolumeUp, 100},
  };
  for (const Step& step : steps) {
    host.Do(step.action);
    EXPECT_EQ(host.loudness, step.heard);
  }
  for (int i = 0; i < 12; ++i) host.Do(HostAction::kVolumeDown);
  EXPECT_EQ(host.volume(), 0);
}

TEST_F(Core, FinishClosesTheHostOnce) {
  host.Idle();
  host.Finish();
  host.Finish();
  EXPECT_EQ(host.closes, 1);
}

}  // namespace
}  // namespace host
