// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Advances the machine clock in steps of a few milliseconds, following the wall clock.
#include "pc/realtime_driver.h"

#include <algorithm>
#include <chrono>

#include "pc/machine.h"

namespace pc {

RealTimeDriver::RealTimeDriver(Machine& machine) : machine_(machine) {
  // Whoever runs this driver has no sound device and will open none: the chip's samples are
  // not computed at all (its timers and status still run exactly).
  machine_.SetChipUnheard();
  thread_ = std::thread([this] { Loop(); });
}

RealTimeDriver::~RealTimeDriver() {
  running_ = false;
  thread_.join();
}

void RealTimeDriver::Loop() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::uint64_t samplesDone = 0;
  auto nap = std::chrono::microseconds(4000);
  while (running_) {
    std::this_thread::sleep_for(nap);
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    std::uint64_t due = static_cast<std::uint64_t>(elapsed.count()) * kSampleRate / 1000000;
    // After a long stall (a suspended laptop) catch up at most a quarter second at once.
    if (due - samplesDone > kSampleRate / 4) samplesDone = due - kSampleRate / 4;
    while (samplesDone < due) {
      auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(due - samplesDone, 2048));
      machine_.Run(n, nullptr);
      samplesDone += n;
    }
    // Nothing happens on the machine between timer ticks that needs the clock, so sleep until
    // the next one is due (at least a millisecond, at most 50), not a fixed few milliseconds.
    const std::uint64_t clocks = machine_.ClocksToNextTick();
    nap = std::chrono::microseconds(std::clamp<std::uint64_t>(clocks * 1000000 / kPitHz + 200, 1000, 50000));
  }
}

}  // namespace pc
