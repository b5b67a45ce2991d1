// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The silent real-time clock driver: a thread that advances the machine clock with the wall
// clock when no audio device drives it, so the music's timer still runs (unheard). It is for
// good: the machine's chip is marked unheard (Machine::SetChipUnheard) and renders no more.
#pragma once
#include <atomic>
#include <thread>

namespace pc {

class Machine;

class RealTimeDriver {
 public:
  explicit RealTimeDriver(Machine& machine);
  ~RealTimeDriver();  // stops the thread
  RealTimeDriver(const RealTimeDriver&) = delete;
  RealTimeDriver& operator=(const RealTimeDriver&) = delete;

 private:
  void Loop();
  Machine& machine_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace pc
