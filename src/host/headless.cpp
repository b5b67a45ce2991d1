// Each wait for a key feeds the next scripted key once the buffer is empty; time is virtual,
// one millisecond per wait.
#include "host/headless.h"

#include <cstdio>

namespace host {

HeadlessHost::HeadlessHost(pc::Machine& machine, std::vector<BiosKey> script,
                           WhenScriptEnds whenEnds, bool echoStandardOutput)
    : machine_(machine), script_(std::move(script)), whenEnds_(whenEnds), echo_(echoStandardOutput) {}

void HeadlessHost::Idle() {
  machine_.RunMs(1);
  if (machine_.KeysWaiting() > 0) return;
  if (next_ < script_.size()) {
    machine_.PushKey(script_[next_].character, script_[next_].scan);
    ++next_;
    return;
  }
  if (whenEnds_ == WhenScriptEnds::kStop) throw ScriptEnded{};
  machine_.PushKey(27, 0x01);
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
