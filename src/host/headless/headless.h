// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The headless host: no display, virtual time, keys from a script. Used by tests, vrk screen and
// VORNAKLE_HOST=headless (keys from VORNAKLE_KEYS).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "host/common/host.h"
#include "host/common/keys.h"

namespace host {

// Thrown from Idle when the script is used up and the program waits again, if the host was
// asked to stop there.
struct ScriptEnded {};

class HeadlessHost : public HostBase {
 public:
  enum class WhenScriptEnds {
    kStop,    // throw ScriptEnded
    kEscape,  // keep pressing Escape until the program ends (the orderly way out)
  };
  HeadlessHost(pc::Machine& machine, std::vector<BiosKey> script, WhenScriptEnds whenEnds,
               bool echoStandardOutput = true);

  void Idle() override;
  void Pause(std::uint32_t ms) override;
  void StandardOutput(const std::string& text) override;

  const std::string& standardOutput() const { return output_; }
  std::size_t keysFed() const { return next_; }

 private:
  pc::Machine& machine_;
  std::vector<BiosKey> script_;
  std::size_t next_ = 0;
  WhenScriptEnds whenEnds_;
  bool echo_;
  std::string output_;
};

}  // namespace host
