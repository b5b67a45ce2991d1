// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The audio clock: the sound device's callback drives the machine. Each call renders the chip
// samples the device needs with Machine::Run, so the timer interrupts fall on exact samples;
// libsoxr (host/window/resampler.h) takes the chip's 49716 Hz to the device's rate, and SDL's
// audio stream only converts the result to the device's format and channels, at the same rate.
#pragma once
#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/resampler.h"
#include "pc/machine.h"

namespace host {

class AudioClock {
 public:
  struct Stats {
    std::uint64_t callbacks = 0;
    std::uint64_t underruns = 0;  // callbacks that could not be filled from rendered samples
    double maxCallbackMs = 0;     // the longest a callback took
    double bufferMs = 0;          // the time one callback's buffer lasts
    double consumedSeconds = 0;   // the sound the device has taken, at its rate
    // At the end of the latest callback: the machine clock, and how much of that time was
    // rendered ahead into the stream, not yet taken by the device.
    double emulatedSeconds = 0;
    double aheadSeconds = 0;
  };

  // Opens the default output device; SDL's audio subsystem must be initialised. nullptr with
  // the reason in why when no device opens.
  static std::unique_ptr<AudioClock> Open(pc::Machine& machine, std::string& why);
  // A clock without a device that converts to the given format; the tests call Fill themselves.
  AudioClock(pc::Machine& machine, SDL_AudioFormat format, int channels, int rate,
             int bufferFrames);
  ~AudioClock();  // closes the device; no callback runs once it returns
  AudioClock(const AudioClock&) = delete;
  AudioClock& operator=(const AudioClock&) = delete;

  // The device stopped (unplugged, or the sound server went away): the clock no longer runs.
  // A paused device is not lost.
  bool Lost() const;
  // Pauses or resumes the device. While it is paused no callback runs, so the machine's clock
  // stands still with it: the music stops on an exact sample and goes on from there, nothing
  // skipped and nothing run in a burst to catch up.
  void SetPaused(bool paused);
  // The loudness of what the device plays, 0 (silent) to 100 (the chip's own level). Only the
  // output is scaled: the chip and the clock run as before.
  void SetVolume(int percent);
  int volume() const { return volume_.load(std::memory_order_relaxed); }
  Stats stats() const;
  int rate() const { return rate_; }
  int channels() const { return channels_; }

  // What the device callback does: fills len bytes in the device's format.
  void Fill(std::uint8_t* out, int len);

 private:
  explicit AudioClock(pc::Machine& machine);
  bool Configure(SDL_AudioFormat format, int channels, int rate, int bufferFrames);
  static void Callback(void* self, Uint8* stream, int len);
  static void Render(void* self, std::int16_t* samples, std::uint32_t count);
  void Scale(std::uint8_t* out, int len) const;  // applies the volume

  // Device frames resampled at a time before SDL converts them.
  static constexpr std::size_t kPiece = 512;

  pc::Machine& machine_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioStream* stream_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  int bufferFrames_ = 0;
  SDL_AudioFormat format_ = AUDIO_S16SYS;
  std::atomic<int> volume_{100};
  std::unique_ptr<Resampler> resampler_;
  std::array<float, kPiece> piece_{};
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> maxCallbackNs_{0};
  std::atomic<std::uint64_t> framesConsumed_{0};
  std::atomic<std::uint64_t> clockAtCallback_{0};  // PIT clocks
  std::atomic<std::uint64_t> samplesAhead_{0};
  int frameBytes_ = 1;
};

}  // namespace host
