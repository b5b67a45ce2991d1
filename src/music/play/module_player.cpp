// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The player's whole life on a machine of its own.
#include "music/play/module_player.h"

#include <algorithm>
#include <stdexcept>

#include "music/player.h"
#include "music/sequencer.h"

namespace play {

// A fresh machine is a PC just switched on: the player's variables are at power-on too, whatever
// an earlier player in this process left (its depth flags, a jump it had asked for), so a module
// plays the same however many were played before it.
ModulePlayer::ModulePlayer(const pc::MachineOptions& options) : machine_(options), current_(machine_) {
  vornakle::oplPresent = 0;
  vornakle::oldTimerVector = nullptr;
  vornakle::moduleRef = {};
  vornakle::stateRef = nullptr;
  vornakle::noTimer = 0;
  vornakle::jumpPending = 0;
  vornakle::jumpRow = 0;
  vornakle::jumpOrder = 0;
  vornakle::depthFlags = 0;
}

ModulePlayer::ModulePlayer(std::span<const std::uint8_t> module, std::uint8_t noTimerMode,
                           const pc::MachineOptions& options)
    : ModulePlayer(options) {
  Start(module, noTimerMode);
}

// The observer is taken off first: it may be gone already (declared after the player, or
// unwound by a throw), and a stop on the way out is no part of what was observed. A caller that
// wants the stop's writes seen calls Stop itself.
ModulePlayer::~ModulePlayer() {
  machine_.SetObserver(nullptr);
  Stop();
}

void ModulePlayer::Start(std::span<const std::uint8_t> module, std::uint8_t noTimerMode) {
  if (playing_) throw std::logic_error("a module is already playing");
  if (module.size() > 0xFFFF) throw std::invalid_argument("a module holds at most 65535 bytes");
  size_ = static_cast<std::uint16_t>(module.size());
  block_ = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(size_, 1));
  std::copy(module.begin(), module.end(), block_.get());
  *state_ = {};
  vornakle::PlayerStart(View(), state_.get(), noTimerMode);
  playing_ = true;
}

void ModulePlayer::Stop() {
  if (!playing_) return;
  playing_ = false;
  vornakle::PlayerStop();
}

void ModulePlayer::RunToTick(std::uint64_t tick) {
  while (machine_.TimerInterrupts() < tick) machine_.Run(64, nullptr);
}

void ModulePlayer::Tick() { vornakle::PlayerTick(View(), *state_); }

}  // namespace play
