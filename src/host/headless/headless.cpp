// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Each wait for a key feeds the next scripted key once the buffer is empty; time is virtual,
// one millisecond per wait.
#include "host/headless/headless.h"

#include <cstdio>

namespace host {

HeadlessHost::HeadlessHost(pc::Machine& machine, std::vector<BiosKey> script,
                           WhenScriptEnds whenEnds, bool echoStandardOutput)
    : machine_(machine), script_(std::move(script)), whenEnds_(whenEnds), echo_(echoStandardOutput) {}

void HeadlessHost::Idle() {
  machine_.RunMs(1);
  if (machine_.KeysWaiting() > 0) return;
  if (next_ < script_.size()) {
    PressKey(machine_, script_[next_]);
    ++next_;
    return;
  }
  if (whenEnds_ == WhenScriptEnds::kStop) throw ScriptEnded{};
  PressEscapeToEnd(machine_);
}

void HeadlessHost::Pause(std::uint32_t ms) { machine_.RunMs(ms); }

void HeadlessHost::StandardOutput(const std::string& text) {
  output_ += text;
  if (echo_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace host
