// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Each wait for a key feeds the next scripted key once the buffer is empty; time is virtual.
#include "host/headless/headless.h"

#include <cstdio>

namespace host {

HeadlessHost::HeadlessHost(pc::Machine& machine, std::vector<BiosKey> script,
                           WhenScriptEnds whenEnds, bool echoStandardOutput)
    : HostCore(machine, {"headless", 1, true}),
      script_(std::move(script)),
      whenEnds_(whenEnds),
      echo_(echoStandardOutput) {}

HeadlessHost::~HeadlessHost() { Finish(); }

void HeadlessHost::TakeEvents(Waiting why) {
  // Keys come only while the program waits for one, so a script means the same on every run.
  if (why != Waiting::kIdle) return;
  machine().RunMs(1);
  ++virtualMs_;
  if (machine().KeysWaiting() > 0) return;
  if (next_ < script_.size()) {
    PressKey(machine(), script_[next_]);
    ++next_;
    return;
  }
  if (whenEnds_ == WhenScriptEnds::kStop) throw ScriptEnded{};
  RequestEnd();
}

void HeadlessHost::Wait(SteadyClock::duration wait) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  if (ms <= 0) return;
  machine().RunMs(static_cast<std::uint32_t>(ms));
  virtualMs_ += static_cast<std::uint64_t>(ms);
}

SteadyClock::time_point HeadlessHost::Now() const {
  return SteadyClock::time_point(std::chrono::milliseconds(virtualMs_));
}

void HeadlessHost::StandardOutput(const std::string& text) {
  output_ += text;
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace host
