// The audio clock: the sound device's callback drives the machine. Each call renders the chip
// samples the device needs with Machine::Run, so the timer interrupts fall on exact samples, and
// SDL's audio stream resamples the chip's 49716 Hz to the device's rate.
#pragma once
#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace host {

class AudioClock {
 public:
  struct Stats {
    std::uint64_t callbacks = 0;
    std::uint64_t underruns = 0;  // callbacks that could not be filled from rendered samples
    double maxCallbackMs = 0;     // the longest a callback took
    double bufferMs = 0;          // the time one callback's buffer lasts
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
  void Scale(std::uint8_t* out, int len) const;  // applies the volume

  // Chip samples rendered per Run: small, so timer ticks and port writes interleave finely.
  static constexpr std::uint32_t kChunk = 128;
  // Rendered samples kept ahead in the stream beyond what a callback takes (about 5 ms), so
  // the resampler always has its look-ahead and a callback is never short.
  static constexpr int kAheadSamples = 256;

  pc::Machine& machine_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioStream* stream_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  int bufferFrames_ = 0;
  int aheadBytes_ = 0;
  SDL_AudioFormat format_ = AUDIO_S16SYS;
  std::atomic<int> volume_{100};
  std::array<std::int16_t, kChunk> chunk_{};
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> maxCallbackNs_{0};
};

}  // namespace host
