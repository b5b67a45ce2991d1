// Advances the machine clock in steps of a few milliseconds, following the wall clock.
#include "pc/realtime_driver.h"

#include <chrono>

#include "pc/machine.h"

namespace pc {

RealTimeDriver::RealTimeDriver(Machine& machine) : machine_(machine), thread_([this] { Loop(); }) {}

RealTimeDriver::~RealTimeDriver() {
  running_ = false;
  thread_.join();
}

void RealTimeDriver::Loop() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::uint64_t samplesDone = 0;
  while (running_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    std::uint64_t due = static_cast<std::uint64_t>(elapsed.count()) * kSampleRate / 1000000;
    // After a long stall (a suspended laptop) catch up at most a quarter second at once.
    if (due - samplesDone > kSampleRate / 4) samplesDone = due - kSampleRate / 4;
    while (samplesDone < due) {
      auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(due - samplesDone, 2048));
      machine_.Run(n, nullptr);
      samplesDone += n;
    }
  }
}

}  // namespace pc
