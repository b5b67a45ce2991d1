// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The sound device drives the machine clock; chip output is resampled to the device rate by
// libsoxr and converted to its format by SDL_AudioStream.
#include "host/window/audio_clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace host {

std::unique_ptr<AudioClock> AudioClock::Open(pc::Machine& machine, std::string& why) {
  // The callback's object must exist before the device does; the device opens paused, so no
  // callback runs before the stream is made.
  std::unique_ptr<AudioClock> clock(new AudioClock(machine));
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // About 21 ms a callback at 48 kHz: short enough for a tune switch to be heard at once, long
  // enough that a busy desktop does not starve the device.
  want.samples = 1024;
  want.callback = &AudioClock::Callback;
  want.userdata = clock.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                              SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    why = SDL_GetError();
    return nullptr;
  }
  if (!clock->Configure(have.format, have.channels, have.freq, have.samples)) {
    why = SDL_GetError();
    SDL_CloseAudioDevice(device);
    return nullptr;
  }
  clock->device_ = device;
  SDL_PauseAudioDevice(device, 0);
  return clock;
}

AudioClock::AudioClock(pc::Machine& machine) : machine_(machine) {}

AudioClock::AudioClock(pc::Machine& machine, SDL_AudioFormat format, int channels, int rate,
                       int bufferFrames)
    : machine_(machine) {
  Configure(format, channels, rate, bufferFrames);
}

bool AudioClock::Configure(SDL_AudioFormat format, int channels, int rate, int bufferFrames) {
  rate_ = rate;
  format_ = format;
  channels_ = channels;
  bufferFrames_ = bufferFrames;
  resampler_ = std::make_unique<Resampler>(pc::kSampleRate, static_cast<std::uint32_t>(rate),
                                           &AudioClock::Render, this);
  if (!resampler_->error().empty()) {
    SDL_SetError("libsoxr: %s", resampler_->error().c_str());
    return false;
  }
  stream_ = SDL_NewAudioStream(AUDIO_F32SYS, 1, rate, format, static_cast<Uint8>(channels), rate);
  frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  return stream_ != nullptr;
}

AudioClock::~AudioClock() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (stream_) SDL_FreeAudioStream(stream_);
}

void AudioClock::Callback(void* self, Uint8* stream, int len) {
  static_cast<AudioClock*>(self)->Fill(stream, len);
}

// Machine::Run takes the machine lock itself; nothing else is locked here. The chip renders
// Resampler::kPull samples at a time at most, so timer ticks and port writes interleave finely.
void AudioClock::Render(void* self, std::int16_t* samples, std::uint32_t count) {
  static_cast<AudioClock*>(self)->machine_.Run(count, samples);
}

void AudioClock::Fill(std::uint8_t* out, int len) {
  const auto started = std::chrono::steady_clock::now();
  const auto frames = static_cast<std::size_t>(len / frameBytes_);
  for (std::size_t done = 0; done < frames;) {
    const std::size_t n = std::min(frames - done, kPiece);
    resampler_->Generate(piece_.data(), n);
    if (SDL_AudioStreamPut(stream_, piece_.data(), static_cast<int>(n * sizeof(float))) != 0) break;
    done += n;
  }
  const int got = std::max(0, SDL_AudioStreamGet(stream_, out, len));
  if (got < len) {
    std::memset(out + got, 0, static_cast<std::size_t>(len - got));
    underruns_.fetch_add(1, std::memory_order_relaxed);
  }
  Scale(out, len);
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  framesConsumed_.fetch_add(static_cast<std::uint64_t>(len / frameBytes_),
                            std::memory_order_relaxed);
  clockAtCallback_.store(machine_.Now(), std::memory_order_relaxed);
  samplesAhead_.store(static_cast<std::uint64_t>(std::max(0.0, resampler_->Ahead())),
                      std::memory_order_relaxed);
  const auto tookNs = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                           started)
          .count());
  if (tookNs > maxCallbackNs_.load(std::memory_order_relaxed)) {
    maxCallbackNs_.store(tookNs, std::memory_order_relaxed);
  }
}

void AudioClock::Scale(std::uint8_t* out, int len) const {
  const int percent = volume_.load(std::memory_order_relaxed);
  if (percent >= 100) return;
  const auto count = static_cast<std::size_t>(len) / (SDL_AUDIO_BITSIZE(format_) / 8);
  if (format_ == AUDIO_S16SYS) {
    for (std::size_t i = 0; i < count; ++i) {
      std::int16_t sample;
      std::memcpy(&sample, out + 2 * i, 2);
      sample = static_cast<std::int16_t>(sample * percent / 100);
      std::memcpy(out + 2 * i, &sample, 2);
    }
  } else if (format_ == AUDIO_F32SYS) {
    for (std::size_t i = 0; i < count; ++i) {
      float sample;
      std::memcpy(&sample, out + 4 * i, 4);
      sample = sample * static_cast<float>(percent) / 100.0f;
      std::memcpy(out + 4 * i, &sample, 4);
    }
  } else if (percent == 0) {
    // Other formats are only ever silenced (unsigned ones are silent at their middle value).
    std::memset(out, SDL_AUDIO_ISSIGNED(format_) ? 0 : 0x80, static_cast<std::size_t>(len));
  }
}

void AudioClock::SetPaused(bool paused) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioClock::SetVolume(int percent) {
  volume_.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
}

bool AudioClock::Lost() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

AudioClock::Stats AudioClock::stats() const {
  Stats s;
  s.callbacks = callbacks_.load(std::memory_order_relaxed);
  s.underruns = underruns_.load(std::memory_order_relaxed);
  s.maxCallbackMs = static_cast<double>(maxCallbackNs_.load(std::memory_order_relaxed)) / 1e6;
  s.bufferMs = 1000.0 * bufferFrames_ / rate_;
  s.consumedSeconds =
      static_cast<double>(framesConsumed_.load(std::memory_order_relaxed)) / rate_;
  s.emulatedSeconds =
      static_cast<double>(clockAtCallback_.load(std::memory_order_relaxed)) / pc::kPitHz;
  s.aheadSeconds =
      static_cast<double>(samplesAhead_.load(std::memory_order_relaxed)) / pc::kSampleRate;
  return s;
}

}  // namespace host
