// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Picks the clock driver and falls back to real time when the sound device fails.
#include "host/common/clock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef VORNAKLE_HAVE_SDL
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "host/window/audio_clock.h"
#endif
#ifdef VORNAKLE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifndef VORNAKLE_HAVE_SDL
namespace host {
class AudioClock {};  // built without SDL: there is never one
}  // namespace host
#endif

namespace host {

bool SoundAllowed() {
  const char* audio = std::getenv("VORNAKLE_AUDIO");
  return !(audio && std::strcmp(audio, "none") == 0);
}

#ifdef VORNAKLE_HAVE_SDL
namespace {
#ifdef VORNAKLE_HAVE_ALSA
// ALSA writes every step of a failed device search to standard error ("cannot find card '0'"
// and seven more lines): the reader says once why it is silent instead.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietAudioLibraries() {
#ifdef VORNAKLE_HAVE_ALSA
  snd_lib_error_set_handler(&SilentAlsaError);
#endif
}

// Sends standard error to /dev/null for as long as it lives: the audio libraries print their
// search for a device (ALSA's "cannot find card") where a terminal host is about to draw.
class QuietStandardError {
 public:
  explicit QuietStandardError(bool on) {
    if (!on) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace
#endif

Clock::Clock(pc::Machine& machine, Options options) : machine_(machine) {
  if (!options.sound) {
    why_ = "no music";
  } else if (!SoundAllowed()) {
    why_ = "VORNAKLE_AUDIO=none";
  } else {
#ifdef VORNAKLE_HAVE_SDL
    QuietStandardError quiet(options.quietOpen);
    QuietAudioLibraries();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vornakle 00h");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      audioInitialised_ = true;
      audio_ = AudioClock::Open(machine, why_);
    } else {
      why_ = SDL_GetError();
    }
    deviceFailed_ = audio_ == nullptr;
#else
    why_ = "built without SDL";
#endif
  }
  if (!audio_) silent_ = std::make_unique<pc::RealTimeDriver>(machine);
}

Clock::~Clock() {
  audio_.reset();
  silent_.reset();
#ifdef VORNAKLE_HAVE_SDL
  if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
}

bool Clock::Audible() const { return audio_ != nullptr; }

void Clock::SetPaused([[maybe_unused]] bool paused) {
#ifdef VORNAKLE_HAVE_SDL
  if (audio_) audio_->SetPaused(paused);
#endif
}

void Clock::SetVolume([[maybe_unused]] int percent) {
#ifdef VORNAKLE_HAVE_SDL
  if (audio_) audio_->SetVolume(percent);
#endif
}

std::string Clock::NoSoundLine() const {
  return deviceFailed_ ? "no sound: " + why_ + " (the music runs silently)" : std::string();
}

void Clock::Check() {
#ifdef VORNAKLE_HAVE_SDL
  if (audio_ && audio_->Lost()) {
    audio_.reset();
    why_ = "the sound device went away";
    silent_ = std::make_unique<pc::RealTimeDriver>(machine_);
  }
#endif
}

std::string Clock::Describe() const {
  char line[300];
#ifdef VORNAKLE_HAVE_SDL
  if (audio_) {
    const AudioClock::Stats s = audio_->stats();
    std::snprintf(line, sizeof line,
                  "audio clock: %s, %d Hz, %d channels, %.1f ms buffer, %llu callbacks, "
                  "longest %.2f ms, %llu underruns, %.4f s of sound taken, %.4f s emulated "
                  "(%.4f s of it rendered ahead)",
                  SDL_GetCurrentAudioDriver(), audio_->rate(), audio_->channels(), s.bufferMs,
                  static_cast<unsigned long long>(s.callbacks), s.maxCallbackMs,
                  static_cast<unsigned long long>(s.underruns), s.consumedSeconds,
                  s.emulatedSeconds, s.aheadSeconds);
    return line;
  }
#endif
  std::snprintf(line, sizeof line, "silent real-time clock (%s)", why_.c_str());
  return line;
}

}  // namespace host
