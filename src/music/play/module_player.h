// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// A module played off the reader, the one way vrk's music commands, the benchmarks, the fuzz
// target and the player's tests do it: a machine of its own, current while the player lives,
// an observer on its bus, the player started on a copy of the module, and everything stopped
// and taken back at its end, on every path out, a throw included.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "music/module.h"
#include "music/player_state.h"
#include "pc/machine.h"

namespace play {

class ModulePlayer {
 public:
  // The machine alone, current; Start plays a module on it.
  explicit ModulePlayer(const pc::MachineOptions& options = {});
  // The machine with the player started on the module, with the timer (noTimerMode 0) or
  // without it (1: the caller runs the ticks with Tick).
  ModulePlayer(std::span<const std::uint8_t> module, std::uint8_t noTimerMode,
               const pc::MachineOptions& options = {});
  ~ModulePlayer();
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  // Puts an observer on the machine's bus (nullptr: none); it is taken off at the end, before
  // the destructor's own stop, so it need not outlive the player.
  void Observe(pc::PortObserver* observer) { machine_.SetObserver(observer); }
  // The module goes into a block of exactly its size (the address sanitizer sees any read past
  // its end) and the player starts on it. Not while a module plays.
  void Start(std::span<const std::uint8_t> module, std::uint8_t noTimerMode);
  // The player's stop (timer and INT 8 put back, the chip silenced); a second call does nothing.
  void Stop();

  // n samples of the machine's time, rendered into out (nullptr: the chip unheard).
  void Run(std::uint32_t samples, std::int16_t* out) { machine_.Run(samples, out); }
  // Runs until timer interrupt `tick` has been delivered, in steps of 64 samples: every count
  // the player writes is at least 391 samples, so a step never holds two interrupts.
  void RunToTick(std::uint64_t tick);
  // One tick of the player, as the timer handler runs it (for noTimerMode 1).
  void Tick();

  pc::Machine& Machine() { return machine_; }
  vornakle::PlayerState& State() { return *state_; }
  vornakle::Module View() const { return {block_.get(), size_}; }

 private:
  pc::Machine machine_;
  pc::CurrentMachine current_;
  std::unique_ptr<vornakle::PlayerState> state_ = std::make_unique<vornakle::PlayerState>();
  std::unique_ptr<std::uint8_t[]> block_;
  std::uint16_t size_ = 0;
  bool playing_ = false;
};

}  // namespace play
