// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The browser host: the program runs on the page's main thread and gives the event loop back at
// every wait (the build's asynchronous waits). The screen goes to the page's canvas, keys come
// from the page, and the machine clock is driven here, at the waits, by the audio the page's
// worklet has played, or by real time while no audio plays (none at all, or the page's audio
// suspended for a while).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/core.h"
#include "host/common/host.h"
#include "host/common/keys.h"
#include "host/common/pacing.h"
#include "host/web/web_motion.h"
#include "pc/vga.h"

namespace host {

class WebHost : public HostCore {
 public:
  struct Options {
    bool display = true;  // false for the text edition: no canvas, no keys
    bool sound = true;    // music on: the chip's samples go to the page when it has audio
  };
  WebHost(pc::Machine& machine, Options options);
  ~WebHost() override;

  void StandardOutput(const std::string& text) override;

 private:
  bool Open() override { return true; }
  void TakeEvents(Waiting why) override;
  bool Showing() const override { return options_.display; }
  bool Present(const pc::Vga& picture, std::uint64_t frame, bool changed) override;
  void Wait(SteadyClock::duration wait) override;
  // Shows the screen the program ended on and sends the last samples.
  void Close() override;
  SteadyClock::duration LongestIdleWait() const override;

  void Pump();
  void DriveClock();
  void Draw(const pc::Vga& picture, std::uint64_t frame);

  Options options_;
  bool wantAudio_ = false;  // music on a page with a display: samples go to the page's worklet
  bool audio_ = false;  // the page plays the chip's samples now, and they drive the clock
  std::uint64_t pushed_ = 0;  // samples sent to the worklet
  std::uint64_t rendered_ = 0;  // samples the machine has run since the host started
  SteadyClock::time_point realStart_;
  std::uint64_t realBase_ = 0;  // rendered_ when the real-time clock last started
  std::vector<std::int16_t> samples_;
  std::vector<std::uint32_t> pixels_;
  bool textShown_ = false;
  std::array<std::uint8_t, pc::kTextBytes> shownCells_{};
  MotionDamper damper_;
};

}  // namespace host
