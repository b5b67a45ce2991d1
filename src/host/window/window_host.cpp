// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The SDL2 window: presentation at up to one picture per VGA frame, keys, closing.
#include "host/window/window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/common/signals.h"
#include "host/window/window_icon.h"
#include "host/window/window_layout.h"
#include "pc/cp437.h"
#include "pc/screen_image.h"
#include "platform/utf8.h"

namespace host {
namespace {

// Runs the SDL2 window behind HostCore. Open builds the window, renderer and picture texture;
// TakeEvents turns SDL events into key presses and host actions; Present draws the VGA state into
// pixels_, uploads it and has Show scale it to the window. A key press is tried as a window action
// first, then as a BIOS code, and plain characters arrive later as text events. Two flags carry
// state between these steps: exposed_ asks for a redraw of an unchanged picture, suppressText_
// ties a key press to the text event behind it.
constexpr int kDefaultWidth = 720;   // 720 x 540: the 400 lines at 4:3 with square pixels
constexpr int kDefaultHeight = 540;
constexpr const char* kTitle = "Vornakle 00h";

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
  // SDL numbers F1 to F12 in one run, so the distance from F1 carries over to Key, whose function
  // keys must stand in the same order: SDLK_F3 is kF1 + 2.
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
  // Keypad keycodes lie far above 127, so with Num Lock on they end in nullopt and their digits
  // come as text. Alt is tested before Ctrl: Ctrl+Alt+A goes to AltCharacterKey.
  if (sym >= 0 && sym < 128) {
    const char c = static_cast<char>(sym);
    if (m.alt) return AltCharacterKey(c);
    if (m.ctrl) return ControlLetterKey(c);
  }
  return std::nullopt;
}

std::optional<HostAction> WindowKeyFor(SDL_Keycode sym, Uint16 mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  // Alt must be up: Ctrl+Shift+Alt+M is not taken here and goes on to SdlKeyToBios.
  const bool ctrlShift = ctrl && shift && !alt;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return HostAction::kFullScreen;
      break;
    case SDLK_F12: return HostAction::kScreenshot;
    case SDLK_c:
      if (ctrlShift) return HostAction::kCopyText;
      break;
    case SDLK_INSERT:
      if (ctrl && !shift && !alt) return HostAction::kCopyText;
      break;
    case SDLK_m:
      if (ctrlShift) return HostAction::kMute;
      break;
    case SDLK_UP:
      if (ctrlShift) return HostAction::kVolumeUp;
      break;
    case SDLK_DOWN:
      if (ctrlShift) return HostAction::kVolumeDown;
      break;
    case SDLK_AUDIOMUTE:  // the media key
    case SDLK_MUTE:       // the keyboard's own, as SDL 2.26 and later name it
      return HostAction::kMute;
    case SDLK_VOLUMEUP: return HostAction::kVolumeUp;
    case SDLK_VOLUMEDOWN: return HostAction::kVolumeDown;
    default: break;
  }
  return std::nullopt;
}

std::string WindowTitle(bool audible, bool muted, int volume) {
  // The title says what the keys did; the picture is the program's alone. A desktop launch
  // never shows standard error, so a missing sound device is said here too.
  std::string title = kTitle;
  // One note at most: a missing device hides the mute, and the mute hides the volume. Unmuted at
  // 70 the title ends in "(volume 70%)", at 100 it stays bare.
  if (!audible) {
    title += " (no sound)";
  } else if (muted) {
    title += " (muted)";
  } else if (volume != 100) {
    title += " (volume " + std::to_string(volume) + "%)";
  }
  return title;
}

WindowHost::WindowHost(pc::Machine& machine, HostOptions options)
    : HostCore(machine, {"window", 1, false}),
      options_(options),
      pixels_(static_cast<std::size_t>(pc::kScreenWidth * pc::kScreenHeight)) {}

// Called here and not left to the base destructor, where virtual calls would no longer reach this
// class's overrides.
WindowHost::~WindowHost() { Finish(); }

// Each step runs only if the one before gave a result, so the one test of picture_ covers window,
// renderer and texture. On failure, what was already made stays in the members for Close.
bool WindowHost::Open() {
  // The clock comes before the window, whose first title needs Audible().
  clock_ = std::make_unique<Clock>(machine(), Clock::Options{options_.sound, false});
  if (const std::string line = clock_->NoSoundLine(); !line.empty()) Notice("vornakle: " + line);
  signals::Install(nullptr);
  if (const char* pause = std::getenv("VORNAKLE_PAUSE_MINIMISED")) {
    pauseMinimised_ = std::strcmp(pause, "1") == 0;
  }
  window_ = SDL_CreateWindow(WindowTitle(clock_->Audible(), false, 100).c_str(),
                             SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                             kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) {
    // The surface borrows these pixels without copying them, so icon must outlive it. A row is 80
    // x 4 = 320 bytes.
    std::vector<std::uint32_t> icon = WindowIconPixels();
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(window_, surface);  // copied: the surface may go at once
      SDL_FreeSurface(surface);
    }
    // No vsync: the host paces itself at the VGA's 70 Hz and must not block in a pause.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    // After the renderer: an OpenGL one makes the window anew, and X11's new window would
    // forget the smallest size.
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
  }
  if (renderer_) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 pc::kScreenWidth, pc::kScreenHeight);
  }
  if (!picture_) {
    Notice(std::string("vornakle: cannot open the window: ") + SDL_GetError());
    return false;
  }
  // Nearest sampling keeps the pixel edges hard, whether Show enlarges the picture into sharp_ or
  // copies it straight to the window.
  SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  // OnText lives on SDL_TEXTINPUT events, which SDL sends only while text input is on.
  SDL_StartTextInput();
  return true;
}

void WindowHost::OnKey(const SDL_KeyboardEvent& key) {
  // Cleared at each key press, so that a suppression whose text event never came cannot swallow a
  // later character.
  suppressText_ = false;
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  if (auto taken = WindowKeyFor(sym, mod)) {
    // Held down, only the volume keys repeat.
    const bool repeats = *taken == HostAction::kVolumeUp || *taken == HostAction::kVolumeDown;
    // A dropped repeat still returns below and is not passed to the program: holding Alt+Enter
    // switches full screen once.
    if (!key.repeat || repeats) Do(*taken);
    return;
  }
  if (auto bios = SdlKeyToBios(sym, mod)) {
    Press(*bios);
    // Alt with a letter still sends the letter as text; its code is made here.
    suppressText_ = sym >= 0 && sym < 128 && (mod & (KMOD_ALT | KMOD_CTRL));
  }
}

void WindowHost::ToggleFullScreen() {
  fullScreen_ = !fullScreen_;
  SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // The output size changes with the mode, so the next Present must fit the picture again even if
  // nothing in it changed.
  exposed_ = true;
}

// The clock gets percent, but the title is built from muted() and volume(). Before Open and after
// Close both pointers are null, hence the tests.
void WindowHost::OnLoudness(int percent) {
  if (clock_) clock_->SetVolume(percent);
  if (window_) {
    SDL_SetWindowTitle(window_, WindowTitle(clock_ && clock_->Audible(), muted(), volume()).c_str());
  }
}

void WindowHost::PutOnClipboard(const std::string& utf8) {
  if (SDL_SetClipboardText(utf8.c_str()) != 0) {
    Notice(std::string("vornakle: cannot copy the screen's text: ") + SDL_GetError());
  }
}

void WindowHost::OnMinimised(bool minimised) {
  // Acts on a change only: maximising a window that was not minimised arrives as false and stops
  // here.
  if (!pauseMinimised_ || !clock_ || minimised == soundPaused_) return;
  soundPaused_ = minimised;
  clock_->SetPaused(minimised);
}

void WindowHost::OnText(const char* utf8) {
  if (suppressText_) {
    suppressText_ = false;
    return;
  }
  // Each character the PC code page has becomes a keystroke; a byte that is no UTF-8 is passed
  // over.
  const std::string_view text(utf8);
  // One step takes a whole character: "é" is two bytes, moves at by 2 and makes one keystroke.
  for (std::size_t at = 0; at < text.size();) {
    const platform::Utf8Step step = platform::DecodeUtf8(text, at);
    if (step.kind != platform::Utf8Step::Kind::kCharacter) {
      ++at;
      continue;
    }
    at += step.length;
    const int code = pc::UnicodeToCp437(step.code);
    if (code > 0) Press(CharacterKey(static_cast<std::uint8_t>(code)));
  }
}

// Empties the queue without blocking. Once the end is requested, even by an earlier event of the
// same loop, keys, text and wheel are dropped while window events are still handled.
void WindowHost::TakeEvents(Waiting) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        RequestEnd();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestEnd();
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) OnMinimised(true);
        // A minimised window can come back straight to maximised, so both events resume the sound.
        if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
            event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          OnMinimised(false);
        }
        exposed_ = true;  // shown, exposed, resized, moved between screens...
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        exposed_ = true;
        break;
      case SDL_KEYDOWN:
        if (!EndRequested()) OnKey(event.key);
        break;
      case SDL_TEXTINPUT:
        if (!EndRequested()) OnText(event.text.text);
        break;
      case SDL_MOUSEWHEEL:
        if (!EndRequested()) {
          // SDL reverses the sign under flipped scrolling. Turning it back makes positive mean
          // away from the user: a flipped -1 becomes 1.
          const int away = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                            : event.wheel.y;
          Wheel(away);
        }
        break;
      default:
        break;
    }
  }
  // The window leaves the screen at once, but its SDL objects stay until Close.
  if (EndRequested() && window_) SDL_HideWindow(window_);
}

bool WindowHost::Showing() const { return picture_ != nullptr && !EndRequested(); }

void WindowHost::OnFrame() { clock_->Check(); }

// Returns whether the window was shown anew. An exposure alone reuses what picture_ already holds,
// without drawing or uploading.
bool WindowHost::Present(const pc::Vga& picture, std::uint64_t frame, bool changed) {
  if (!changed && !exposed_) return false;
  if (changed) {
    pc::DrawScreen(picture, pixels_.data(), frame);
    SDL_UpdateTexture(picture_, nullptr, pixels_.data(), pc::kScreenWidth * 4);
  }
  Show();
  exposed_ = false;
  return true;
}

void WindowHost::Show() {
  int width = 0;
  int height = 0;
  // Asked at each call and in output pixels, which on a high-DPI screen are more than the window's
  // own units.
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Rect area = FitFourByThree(width, height);
  const SDL_Rect dest{area.x, area.y, area.w, area.h};
  const SharpFactors factors = SharpFactorsFor(area);
  SDL_Texture* source = picture_;
  // At the default 720 x 540 the factors are 1 and 2: the picture is enlarged to 720 x 800 with
  // hard edges, then smoothly shrunk to 540 lines.
  if (targets_ && !factors.exact) {
    const int w = pc::kScreenWidth * factors.x;
    const int h = pc::kScreenHeight * factors.y;
    // Kept while the factors stay the same: areas of 800 x 600 and 1000 x 750 both use 1440 x 800.
    // If creation fails, the null sharp_ makes the next call try again.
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
    // Without a usable target, source stays picture_ and is scaled by nearest sampling alone.
    if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      // Back to the window before the clear and copy below, which would otherwise land in sharp_.
      SDL_SetRenderTarget(renderer_, nullptr);
      source = sharp_;
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Paints the bars that dest leaves uncovered.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void WindowHost::Wait(SteadyClock::duration wait) {
  if (wait <= SteadyClock::duration::zero()) return;
  // SDL waits in whole milliseconds, so 0.4 ms would become 0 and return at once; such waits sleep
  // instead. An event ends the SDL wait early and, with the null pointer, stays queued for
  // TakeEvents.
  if (picture_ && wait >= std::chrono::milliseconds(1)) {
    SDL_WaitEventTimeout(
        nullptr, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
  } else {
    std::this_thread::sleep_for(wait);
  }
}

std::string WindowHost::DescribeClock() const { return clock_ ? clock_->Describe() : ""; }

void WindowHost::Close() {
  clock_.reset();
  // Textures go before their renderer, as destroying it frees them too, and the renderer before
  // its window. The pointers are then nulled, so a second call finds none to destroy and Showing
  // turns false.
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  sharp_ = picture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  signals::Uninstall();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace host
