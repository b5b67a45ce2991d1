// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The SDL2 window: presentation at up to one picture per VGA frame, keys, closing.
#include "host/window/window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/common/picture.h"
#include "host/common/screen_text.h"
#include "host/common/screenshot.h"
#include "host/common/signals.h"
#include "host/window/window_icon.h"
#include "host/window/window_layout.h"
#include "pc/cp437.h"
#include "pc/screen_image.h"

namespace host {
namespace {

constexpr int kDefaultWidth = 720;   // 720 x 540: the 400 lines at 4:3 with square pixels
constexpr int kDefaultHeight = 540;
constexpr auto kKeyMeasureLimit = std::chrono::milliseconds(500);
constexpr int kVolumeStep = 10;
constexpr const char* kTitle = "Vornakle 00h";

double MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
      .count();
}

// The keypad's cursor keys when Num Lock is off; with it on they type digits (text events).
std::optional<Key> KeypadKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_8: return Key::kUp;
    case SDLK_KP_2: return Key::kDown;
    case SDLK_KP_4: return Key::kLeft;
    case SDLK_KP_6: return Key::kRight;
    case SDLK_KP_7: return Key::kHome;
    case SDLK_KP_1: return Key::kEnd;
    case SDLK_KP_9: return Key::kPageUp;
    case SDLK_KP_3: return Key::kPageDown;
    case SDLK_KP_0: return Key::kInsert;
    case SDLK_KP_PERIOD: return Key::kDelete;
    default: return std::nullopt;
  }
}

std::optional<Key> NamedKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::kEnter;
    case SDLK_ESCAPE: return Key::kEscape;
    case SDLK_BACKSPACE: return Key::kBackspace;
    case SDLK_TAB: return Key::kTab;
    case SDLK_UP: return Key::kUp;
    case SDLK_DOWN: return Key::kDown;
    case SDLK_LEFT: return Key::kLeft;
    case SDLK_RIGHT: return Key::kRight;
    case SDLK_PAGEUP: return Key::kPageUp;
    case SDLK_PAGEDOWN: return Key::kPageDown;
    case SDLK_HOME: return Key::kHome;
    case SDLK_END: return Key::kEnd;
    case SDLK_INSERT: return Key::kInsert;
    case SDLK_DELETE: return Key::kDelete;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    return static_cast<Key>(static_cast<int>(Key::kF1) + (sym - SDLK_F1));
  }
  return std::nullopt;
}

}  // namespace

std::optional<BiosKey> SdlKeyToBios(SDL_Keycode sym, Uint16 mod) {
  Modifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  if (auto key = NamedKey(sym)) return BiosKeyFor(*key, m);
  if (!(mod & KMOD_NUM)) {
    if (auto key = KeypadKey(sym)) return BiosKeyFor(*key, m);
  }
  if (sym >= 0 && sym < 128) {
    const char c = static_cast<char>(sym);
    if (m.alt) return AltCharacterKey(c);
    if (m.ctrl) return ControlLetterKey(c);
  }
  return std::nullopt;
}

std::optional<WindowKey> WindowKeyFor(SDL_Keycode sym, Uint16 mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrlShift = ctrl && shift && !alt;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return WindowKey::kFullScreen;
      break;
    case SDLK_F12: return WindowKey::kScreenshot;
    case SDLK_c:
      if (ctrlShift) return WindowKey::kCopyText;
      break;
    case SDLK_INSERT:
      if (ctrl && !shift && !alt) return WindowKey::kCopyText;
      break;
    case SDLK_m:
      if (ctrlShift) return WindowKey::kMute;
      break;
    case SDLK_UP:
      if (ctrlShift) return WindowKey::kVolumeUp;
      break;
    case SDLK_DOWN:
      if (ctrlShift) return WindowKey::kVolumeDown;
      break;
    case SDLK_AUDIOMUTE: return WindowKey::kMute;
    case SDLK_VOLUMEUP: return WindowKey::kVolumeUp;
    case SDLK_VOLUMEDOWN: return WindowKey::kVolumeDown;
    default: break;
  }
  return std::nullopt;
}

WindowHost::WindowHost(pc::Machine& machine, HostOptions options)
    : machine_(machine),
      options_(options),
      pixels_(static_cast<std::size_t>(pc::kScreenWidth * pc::kScreenHeight)),
      copy_(std::make_unique<pc::Vga>()),
      shown_(std::make_unique<pc::Vga>()),
      pacer_(std::chrono::steady_clock::now()) {}

WindowHost::~WindowHost() { Close(); }

bool WindowHost::Start() {
  if (started_) return !failed_;
  started_ = true;
  clock_ = std::make_unique<Clock>(machine_, Clock::Options{options_.sound, false});
  if (const std::string line = clock_->NoSoundLine(); !line.empty()) {
    std::fprintf(stderr, "vornakle: %s\n", line.c_str());
  }
  signals::Install(nullptr);
  if (const char* pause = std::getenv("VORNAKLE_PAUSE_MINIMISED")) {
    pauseMinimised_ = std::strcmp(pause, "1") == 0;
  }
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kDefaultWidth, kDefaultHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) {
    std::vector<std::uint32_t> icon = WindowIconPixels();
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(window_, surface);  // copied: the surface may go at once
      SDL_FreeSurface(surface);
    }
    // No vsync: the host paces itself at the VGA's 70 Hz and must not block in a pause.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pc::kScreenWidth, pc::kScreenHeight);
  }
  if (!picture_) {
    std::fprintf(stderr, "vornakle: cannot open the window: %s\n", SDL_GetError());
    failed_ = true;
    closing_ = true;
    return false;
  }
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  SDL_StartTextInput();
  pacer_ = FramePacer(std::chrono::steady_clock::now());
  return true;
}

void WindowHost::Push(BiosKey key) {
  // A key that finds the BIOS buffer full is dropped, as on a PC: keys kept back would take
  // effect long after they were typed (each F1 or F2 flashes for 0.4 s).
  if (!PressKey(machine_, WithAlternatives(key))) return;
  if (!keyPending_) {
    keyPending_ = true;
    keyTime_ = std::chrono::steady_clock::now();
  }
}

void WindowHost::OnKey(const SDL_KeyboardEvent& key) {
  suppressText_ = false;
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  if (auto taken = WindowKeyFor(sym, mod)) {
    // Held down, only the volume keys repeat.
    const bool repeats = *taken == WindowKey::kVolumeUp || *taken == WindowKey::kVolumeDown;
    if (!key.repeat || repeats) OnWindowKey(*taken);
    return;
  }
  if (auto bios = SdlKeyToBios(sym, mod)) {
    Push(*bios);
    // Alt with a letter still sends the letter as text; its code is made here.
    suppressText_ = sym >= 0 && sym < 128 && (mod & (KMOD_ALT | KMOD_CTRL));
  }
}

void WindowHost::OnWindowKey(WindowKey key) {
  switch (key) {
    case WindowKey::kFullScreen:
      fullScreen_ = !fullScreen_;
      SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      exposed_ = true;
      break;
    case WindowKey::kScreenshot: TakeScreenshot(); break;
    case WindowKey::kCopyText: CopyText(); break;
    case WindowKey::kMute:
      muted_ = !muted_;
      ApplyVolume();
      break;
    case WindowKey::kVolumeUp:
      muted_ = false;
      volume_ = std::min(100, volume_ + kVolumeStep);
      ApplyVolume();
      break;
    case WindowKey::kVolumeDown:
      muted_ = false;
      volume_ = std::max(0, volume_ - kVolumeStep);
      ApplyVolume();
      break;
  }
}

void WindowHost::ApplyVolume() {
  if (clock_) clock_->SetVolume(muted_ ? 0 : volume_);
  // The title says what the keys did; the picture is the program's alone.
  std::string title = kTitle;
  if (muted_) {
    title += " (muted)";
  } else if (volume_ != 100) {
    title += " (volume " + std::to_string(volume_) + "%)";
  }
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void WindowHost::TakeScreenshot() {
  // What the window shows at this frame, blink phase included.
  auto vga = std::make_unique<pc::Vga>();
  CopyPicture(machine_, *vga);
  ScreenshotFiles files;
  std::string error;
  if (SaveScreenshot(*vga, pacer_.FrameAt(std::chrono::steady_clock::now()), files, error)) {
    std::fprintf(stderr, "vornakle: screenshot %s and %s\n", files.raw.c_str(), files.scaled.c_str());
  } else {
    std::fprintf(stderr, "vornakle: no screenshot: %s\n", error.c_str());
  }
}

void WindowHost::CopyText() {
  auto vga = std::make_unique<pc::Vga>();
  CopyPicture(machine_, *vga);
  if (SDL_SetClipboardText(ScreenTextUtf8(*vga).c_str()) != 0) {
    std::fprintf(stderr, "vornakle: cannot copy the screen's text: %s\n", SDL_GetError());
  }
}

void WindowHost::OnMinimised(bool minimised) {
  if (!pauseMinimised_ || !clock_ || minimised == soundPaused_) return;
  soundPaused_ = minimised;
  clock_->SetPaused(minimised);
}

void WindowHost::OnText(const char* utf8) {
  if (suppressText_) {
    suppressText_ = false;
    return;
  }
  // Decode UTF-8; each character the PC code page has becomes a keystroke.
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    char32_t c = *p;
    int extra = 0;
    if (c >= 0xF0) { c &= 0x07; extra = 3; }
    else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
    else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = c << 6 | (*p & 0x3F);
    if (extra > 0) continue;
    const int code = pc::UnicodeToCp437(c);
    if (code > 0) Push(CharacterKey(static_cast<std::uint8_t>(code)));
  }
}

void WindowHost::Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        closing_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closing_ = true;
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) OnMinimised(true);
        if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
            event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          OnMinimised(false);
        }
        exposed_ = true;  // shown, exposed, resized, moved between screens...
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        exposed_ = true;
        drawn_ = false;
        break;
      case SDL_KEYDOWN:
        if (!closing_) OnKey(event.key);
        break;
      case SDL_TEXTINPUT:
        if (!closing_) OnText(event.text.text);
        break;
      default:
        break;
    }
  }
  if (closing_ && window_) SDL_HideWindow(window_);
}

void WindowHost::FeedEscapeWhenClosing() {
  if (signals::EndRequested() != 0) closing_ = true;
  if (closing_) PressEscapeToEnd(machine_);
}

void WindowHost::PresentIfDue() {
  if (failed_ || closing_) return;
  const auto now = std::chrono::steady_clock::now();
  // The picture is looked at once a frame; after a key, at every wait, so that what the key
  // changed is shown at once, still never more than one picture a frame.
  const bool due = pacer_.TakeDue(now);
  const std::uint64_t frame = pacer_.FrameAt(now);
  if (!due && !(keyPending_ && frame != presentedFrame_)) return;
  if (due) clock_->Check();
  CopyPicture(machine_, *copy_);
  const int phase = VisiblePhase(*copy_, frame);
  const bool changed = !drawn_ || phase != shownPhase_ || !SamePicture(*copy_, *shown_);
  if (!changed && !exposed_) return;
  if (changed) {
    const auto started = std::chrono::steady_clock::now();
    pc::DrawScreen(*copy_, pixels_.data(), frame);
    SDL_UpdateTexture(picture_, nullptr, pixels_.data(), pc::kScreenWidth * 4);
    std::swap(copy_, shown_);
    shownPhase_ = phase;
    drawn_ = true;
    lastChange_ = now;
    const double ms = MsSince(started);
    ++stats_.redraws;
    stats_.drawMsTotal += ms;
    stats_.drawMsMax = std::max(stats_.drawMsMax, ms);
  }
  Show();
  exposed_ = false;
  presentedFrame_ = frame;
  ++stats_.frames;
  if (keyPending_ && changed) {
    const auto latency = std::chrono::steady_clock::now() - keyTime_;
    if (latency < kKeyMeasureLimit) {
      const double ms = std::chrono::duration<double, std::milli>(latency).count();
      ++stats_.keys;
      stats_.keyToFrameMsTotal += ms;
      stats_.keyToFrameMsMax = std::max(stats_.keyToFrameMsMax, ms);
    }
    keyPending_ = false;
  } else if (keyPending_ && std::chrono::steady_clock::now() - keyTime_ > kKeyMeasureLimit) {
    keyPending_ = false;  // the key changed nothing on the screen
  }
}

void WindowHost::Show() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rect area = FitFourByThree(width, height);
  const SDL_Rect dest{area.x, area.y, area.w, area.h};
  const SharpFactors factors = SharpFactorsFor(area);
  SDL_Texture* source = picture_;
  if (targets_ && !factors.exact) {
    const int w = pc::kScreenWidth * factors.x;
    const int h = pc::kScreenHeight * factors.y;
    if (!sharp_ || w != sharpWidth_ || h != sharpHeight_) {
      if (sharp_) SDL_DestroyTexture(sharp_);
      sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
      sharpWidth_ = w;
      sharpHeight_ = h;
      if (sharp_) {
        SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(sharp_, SDL_BLENDMODE_NONE);
      }
    }
    if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      source = sharp_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void WindowHost::Idle() {
  if (Start()) {
    Pump();
    PresentIfDue();
  }
  FeedEscapeWhenClosing();
  if (machine_.KeysWaiting() > 0) return;
  if (failed_ || closing_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  const auto wait = IdleWait(std::chrono::steady_clock::now(), pacer_,
                             {keyPending_, lastChange_, NextPhaseChange(*shown_, pacer_.lastFrame())});
  SDL_WaitEventTimeout(nullptr, static_cast<int>(wait.count()));
}

void WindowHost::Pause(std::uint32_t ms) {
  Start();
  const auto deadline = pauses_.Deadline(std::chrono::steady_clock::now(), ms);
  for (;;) {
    if (!failed_) {
      Pump();
      PresentIfDue();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const auto wait = PauseWait(now, deadline, failed_ || closing_ ? nullptr : &pacer_);
    if (wait >= std::chrono::milliseconds(1) && !failed_) {
      SDL_WaitEventTimeout(
          nullptr, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
    } else if (wait > decltype(wait)::zero()) {
      std::this_thread::sleep_for(wait);
    }
  }
}

void WindowHost::StandardOutput(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WindowHost::Close() {
  const std::string clockLine = clock_ ? clock_->Describe() : std::string();
  clock_.reset();
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  sharp_ = picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (started_) signals::Uninstall();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (started_ && StatsWanted()) {
    std::fprintf(stderr,
                 "window: %llu frames, %llu drawn (%.3f ms mean, %.3f ms max); key to frame "
                 "%.1f ms mean, %.1f ms max over %llu keys; %s\n",
                 static_cast<unsigned long long>(stats_.frames),
                 static_cast<unsigned long long>(stats_.redraws),
                 stats_.redraws ? stats_.drawMsTotal / static_cast<double>(stats_.redraws) : 0.0,
                 stats_.drawMsMax,
                 stats_.keys ? stats_.keyToFrameMsTotal / static_cast<double>(stats_.keys) : 0.0,
                 stats_.keyToFrameMsMax, static_cast<unsigned long long>(stats_.keys),
                 clockLine.c_str());
  }
  started_ = false;
}

void WindowHost::Finish() { Close(); }

}  // namespace host
