// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The clock driver a window or terminal host runs: the audio device when one opens, so the music
// is heard and the timer follows the sound card, else the silent real-time thread. The program
// behaves the same under both.
#pragma once
#include <memory>
#include <string>

#include "pc/machine.h"
#include "pc/realtime_driver.h"

namespace host {

class AudioClock;

class Clock {
 public:
  struct Options {
    bool sound = true;       // false: no device is tried ("-n", or VORNAKLE_AUDIO=none)
    bool quietOpen = false;  // keep the audio libraries' complaints off a terminal screen
  };
  Clock(pc::Machine& machine, Options options);
  ~Clock();  // stops the driver: the clock stands still afterwards
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  bool Audible() const;
  // "no sound: WHY" when sound was wanted and no device opened, for the host to show once
  // (the audio libraries themselves are kept quiet); empty otherwise.
  std::string NoSoundLine() const;
  // The sound device paused (the window minimised, when the user asks for it): the clock
  // stands still with it, so the music and the emulated time go on exactly where they
  // stopped. The silent driver has nothing to pause and runs on.
  void SetPaused(bool paused);
  // The output's loudness, 0-100; the chip and the clock are not touched.
  void SetVolume(int percent);
  // Called now and then by the host: a device that went away hands over to real time.
  void Check();
  // One line on the driver, for the figures VORNAKLE_STATS=1 shows (host/common/core.h).
  std::string Describe() const;

 private:
  pc::Machine& machine_;
  std::unique_ptr<AudioClock> audio_;
  std::unique_ptr<pc::RealTimeDriver> silent_;
  bool audioInitialised_ = false;
  bool deviceFailed_ = false;
  std::string why_;  // why there is no sound
};

// True unless VORNAKLE_AUDIO=none asks for silence.
bool SoundAllowed();

}  // namespace host
