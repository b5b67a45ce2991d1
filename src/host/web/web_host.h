// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The browser host: the program runs on the page's main thread and gives the event loop back at
// every wait (the build's asynchronous waits). The screen goes to the page's canvas, keys come
// from the page, and the machine clock is driven here, at the waits, by the audio the page's
// worklet has played, or by real time when there is no audio.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/host.h"
#include "host/common/keys.h"
#include "host/common/pacing.h"
#include "pc/vga.h"

namespace host {

class WebHost : public HostBase {
 public:
  struct Options {
    bool display = true;  // false for the text edition: no canvas, no keys
    bool sound = true;    // music on: the chip's samples go to the page when it has audio
  };
  WebHost(pc::Machine& machine, Options options);
  ~WebHost() override;

  void Idle() override;
  void Pause(std::uint32_t ms) override;
  void StandardOutput(const std::string& text) override;
  // Shows the screen the program ended on and sends the last samples.
  void Finish() override;

 private:
  void Pump();
  void DriveClock();
  void PresentIfDue();
  void Present(std::uint64_t frame);
  std::uint32_t IdleWaitMs(SteadyClock::time_point now) const;

  pc::Machine& machine_;
  Options options_;
  bool audio_ = false;  // the page plays the chip's samples, and they drive the clock
  std::uint64_t rendered_ = 0;  // samples the machine has run since the host started
  SteadyClock::time_point realStart_;
  std::uint64_t realBase_ = 0;  // rendered_ when the real-time clock last started
  std::vector<std::int16_t> samples_;
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<pc::Vga> copy_;
  std::unique_ptr<pc::Vga> shown_;
  int shownPhase_ = -1;
  bool drawn_ = false;
  std::string shownText_;
  std::uint64_t presentedFrame_ = ~std::uint64_t{0};
  SteadyClock::time_point lastChange_{};
  bool keyPending_ = false;
  SteadyClock::time_point keyTime_{};
  FramePacer pacer_;
  PauseClock pauses_;
};

}  // namespace host
