// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The headless host: no display, virtual time, keys from a script. Used by tests, vrk screen and
// VORNAKLE_HOST=headless (keys from VORNAKLE_KEYS).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/common/core.h"
#include "host/common/host.h"
#include "host/common/keys.h"

namespace host {

// Thrown from Idle when the script is used up and the program waits again, if the host was
// asked to stop there.
struct ScriptEnded {};

// Time is virtual: a millisecond runs at every wait for a key (before the next key of the
// script is fed into an empty buffer), and a pause runs exactly its length. Nothing is shown.
class HeadlessHost : public HostCore {
 public:
  enum class WhenScriptEnds {
    kStop,    // throw ScriptEnded
    kEscape,  // keep pressing Escape until the program ends (the orderly way out)
  };
  HeadlessHost(pc::Machine& machine, std::vector<BiosKey> script, WhenScriptEnds whenEnds,
               bool echoStandardOutput = true);
  ~HeadlessHost() override;

  void StandardOutput(const std::string& text) override;

  const std::string& standardOutput() const { return output_; }
  std::size_t keysFed() const { return next_; }

 private:
  bool Open() override { return true; }
  void TakeEvents(Waiting why) override;
  bool Showing() const override { return false; }
  bool Present(const pc::Vga&, std::uint64_t, bool) override { return false; }
  void Wait(SteadyClock::duration wait) override;
  void Close() override {}
  SteadyClock::time_point Now() const override;

  std::vector<BiosKey> script_;
  std::size_t next_ = 0;
  WhenScriptEnds whenEnds_;
  bool echo_;
  std::string output_;
  std::uint64_t virtualMs_ = 0;  // the milliseconds this host has run the machine
};

}  // namespace host
