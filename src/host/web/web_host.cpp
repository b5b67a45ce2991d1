// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The browser host. The page's side (canvas, key queue, audio worklet, waits) is in
// web_library.js; these are its entry points.
//
// There is one thread, so this host is also the clock driver: at each wait, before it gives the
// event loop back, it runs the machine up to what the worklet has played plus a lead (or up to
// real time without audio). The program never runs while the clock is driven, as under the
// native drivers' lock.
#include "host/web/web_host.h"

#include <algorithm>

#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "host/web/web_keys.h"
#include "pc/screen_image.h"

extern "C" {
// Gives the event loop back for up to ms milliseconds; a key from the page ends it early.
void vk_wait(int ms);
// The next key press the page queued: its KeyboardEvent code and key as "code\tkey", or a key
// bar name as "\tname"; returns the modifiers (1 Shift, 2 Ctrl, 4 Alt), -1 when none waits.
int vk_next_key(char* buffer, int size);
// The 720 x 400 picture in RGBA bytes.
void vk_present(const std::uint8_t* rgba, int frame);
// The screen's 25 rows as UTF-8 lines, and its 4000 bytes of text memory (code, attribute).
void vk_text(const char* text, const std::uint8_t* cells);
// True while the reader of the page asks for reduced motion.
int vk_reduced_motion();
// Samples the page's worklet has played in this run, or -1 while none play (no audio, or its
// context suspended and not yet playing again).
double vk_audio_played();
void vk_audio_push(const std::int16_t* samples, int count);
void vk_stdout(const char* text, int size);
}

namespace host {
namespace {

// Samples kept queued in the worklet (half a second): the host tops the queue up at every wait,
// at least every 100 ms while audio plays, so a main thread stalled for 300 ms (a busy page, a
// slow garbage collection) still finds samples queued and the sound plays on. (Each message to
// the worklet costs the page more than rendering the samples it carries, so they are few and
// large.)
constexpr std::uint64_t kQueuedSamples = pc::kSampleRate / 2;
// The longest wait while audio plays.
constexpr std::uint32_t kAudioWaitMs = 100;
// Rendered samples are sent to the worklet in runs of this many at most.
constexpr std::uint32_t kChunk = 128;
// A real-time clock that fell behind by more than this (a hidden tab, a stopped debugger)
// starts again from now instead of catching up.
constexpr std::uint64_t kMaxCatchUp = pc::kSampleRate;

}  // namespace

WebHost::WebHost(pc::Machine& machine, Options options)
    : HostCore(machine, {"browser", 1, false}),
      options_(options),
      realStart_(SteadyClock::now()),
      pixels_(static_cast<std::size_t>(pc::kScreenWidth * pc::kScreenHeight)) {
  wantAudio_ = options_.sound && options_.display;
  // Without music, or without a page to play it, no sample is ever sent: none is computed.
  if (!wantAudio_) machine.SetChipUnheard();
}

WebHost::~WebHost() { Finish(); }

void WebHost::TakeEvents(Waiting) {
  Pump();
  DriveClock();
}

void WebHost::Pump() {
  if (!options_.display) return;
  char buffer[256];
  for (;;) {
    const int modifiers = vk_next_key(buffer, sizeof buffer);
    if (modifiers < 0) break;
    const std::string_view event(buffer);
    const std::size_t tab = event.find('\t');
    std::optional<BiosKey> key;
    if (tab == 0) {
      key = KeyByName(event.substr(1));
    } else if (tab != std::string_view::npos) {
      Modifiers m;
      m.shift = (modifiers & 1) != 0;
      m.ctrl = (modifiers & 2) != 0;
      m.alt = (modifiers & 4) != 0;
      key = BrowserKeyToBios(event.substr(0, tab), event.substr(tab + 1), m);
    }
    if (key) Press(*key);
  }
}

void WebHost::DriveClock() {
  std::uint64_t target = 0;
  // The page plays samples only while its audio context runs; the system may suspend it at any
  // time (a call, another app, a device change) and the page resumes it when it can.
  const double played = wantAudio_ ? vk_audio_played() : -1;
  if (played >= 0) {
    // Samples play: the clock follows them, the worklet kept kQueuedSamples ahead. After a time
    // on real time the music goes on from where the machine is, not from where the audio was.
    audio_ = true;
    const auto heard = static_cast<std::uint64_t>(played);
    const std::uint64_t queued = pushed_ > heard ? pushed_ - heard : 0;
    target = rendered_ + (queued < kQueuedSamples ? kQueuedSamples - queued : 0);
  } else {
    const auto now = SteadyClock::now();
    if (audio_) {
      // No samples play (the context stopped): real time from here on, until they do again.
      audio_ = false;
      realStart_ = now;
      realBase_ = rendered_;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - realStart_);
    target = realBase_ + static_cast<std::uint64_t>(elapsed.count()) * pc::kSampleRate / 1000000;
    if (target > rendered_ + kMaxCatchUp) {
      realStart_ = now;
      realBase_ = rendered_;
      target = rendered_;
    }
  }
  if (target <= rendered_) return;
  const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(target - rendered_, kMaxCatchUp));
  if (audio_) {
    samples_.resize(count);
    for (std::uint32_t done = 0; done < count;) {
      const std::uint32_t n = std::min(kChunk, count - done);
      machine().Run(n, samples_.data() + done);
      done += n;
    }
    vk_audio_push(samples_.data(), static_cast<int>(count));
    pushed_ += count;
  } else {
    for (std::uint32_t done = 0; done < count;) {
      const std::uint32_t n = std::min(kChunk, count - done);
      machine().Run(n, nullptr);
      done += n;
    }
  }
  rendered_ += count;
}

void WebHost::Draw(const pc::Vga& picture, std::uint64_t frame) {
  if (vk_reduced_motion() != 0) {
    auto damped = std::make_unique<pc::Vga>(picture);
    damped->dac = damper_.Damped(picture, SteadyClock::now());
    pc::DrawScreen(*damped, pixels_.data(), frame);
  } else {
    pc::DrawScreen(picture, pixels_.data(), frame);
  }
  // 0xRRGGBB to the canvas's R, G, B, A bytes.
  for (std::uint32_t& pixel : pixels_) {
    pixel = 0xFF000000u | (pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu);
  }
  vk_present(reinterpret_cast<const std::uint8_t*>(pixels_.data()), static_cast<int>(frame));
  // The text again when a code or an attribute changed (the menu's highlight is colour only).
  if (!textShown_ || picture.text != shownCells_) {
    textShown_ = true;
    shownCells_ = picture.text;
    vk_text(ScreenTextUtf8(picture).c_str(), shownCells_.data());
  }
}

bool WebHost::Present(const pc::Vga& picture, std::uint64_t frame, bool changed) {
  // A damped flash is drawn once more when the palette has settled.
  if (!changed && !damper_.SettleDue(SteadyClock::now())) return false;
  Draw(picture, frame);
  return true;
}

SteadyClock::duration WebHost::LongestIdleWait() const {
  // While audio plays, this host is also the clock: it wakes in time to top up the worklet.
  // (While the audio is stopped the page wakes it when samples play again.)
  if (audio_) return std::chrono::milliseconds(kAudioWaitMs);
  return kQuietCheck;
}

void WebHost::Wait(SteadyClock::duration wait) {
  // The page's timers count whole milliseconds; a shorter wait still gives the loop back.
  vk_wait(static_cast<int>(std::max<long long>(
      std::chrono::ceil<std::chrono::milliseconds>(wait).count(), 1)));
  // What came meanwhile is in the BIOS buffer before the program looks again.
  Pump();
}

void WebHost::StandardOutput(const std::string& text) {
  vk_stdout(text.data(), static_cast<int>(text.size()));
}

void WebHost::Close() {
  DriveClock();
  if (!options_.display) return;
  // The screen the program ended on stays as it is, the cursor drawn in its visible phase.
  auto vga = std::make_unique<pc::Vga>();
  CopyPicture(machine(), *vga);
  Draw(*vga, 0);
}

}  // namespace host
