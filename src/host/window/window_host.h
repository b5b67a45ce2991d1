// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window host (SDL2): the text screen drawn pixel-exact at 720 x 400 through the loaded
// character set and the DAC, blink and cursor at VGA rates, shown at 4:3 in a window of any size
// (Alt+Enter for full screen); keys become BIOS codes; the sound device drives the clock.
// Closing the window is Escape until the program has ended: its orderly exit.
#pragma once
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/clock.h"
#include "host/common/core.h"
#include "host/common/host.h"
#include "host/common/keys.h"
#include "host/common/pacing.h"
#include "pc/vga.h"

namespace host {

// The BIOS code of an SDL key press that makes one itself: the named keys (Enter, Esc, the
// cursor block, F1-F10...), the keypad's cursor keys while Num Lock is off, Ctrl and Alt with a
// letter. Plain characters come from text events instead (SDL_TEXTINPUT), which follow the
// keyboard layout.
std::optional<BiosKey> SdlKeyToBios(SDL_Keycode sym, Uint16 mod);

// Keys the window takes for itself before the program could see them: none of them has a code
// the program acts on, and what they do never changes what it does. Alt+Enter is full screen,
// F12 a screenshot, Ctrl+Shift+C or Ctrl+Insert copies the screen's text, Ctrl+Shift+M or the
// keyboard's mute key mutes, Ctrl+Shift+Up and Down or the volume keys step the volume.
std::optional<HostAction> WindowKeyFor(SDL_Keycode sym, Uint16 mod);

// The window's title: its name, and what the host's keys or a missing sound device mean for
// what is heard.
std::string WindowTitle(bool audible, bool muted, int volume);

// The smallest the window can be made: the 400 lines at 4:3 need at least this much to be read.
inline constexpr int kMinimumWidth = 320;
inline constexpr int kMinimumHeight = 240;

class WindowHost : public HostCore {
 public:
  // SDL's video subsystem is initialised (the chooser tried it); the window opens at the first
  // wait.
  WindowHost(pc::Machine& machine, HostOptions options);
  ~WindowHost() override;

  // The sound device is paused while the window is minimised (VORNAKLE_PAUSE_MINIMISED=1).
  bool soundPaused() const { return soundPaused_; }

 private:
  bool Open() override;
  void TakeEvents(Waiting why) override;
  bool Showing() const override;
  bool Present(const pc::Vga& picture, std::uint64_t frame, bool changed) override;
  void Wait(SteadyClock::duration wait) override;
  void Close() override;
  void OnFrame() override;
  void PutOnClipboard(const std::string& utf8) override;
  void OnLoudness(int percent) override;
  void ToggleFullScreen() override;
  std::string DescribeClock() const override;

  void OnKey(const SDL_KeyboardEvent& key);
  void OnText(const char* utf8);
  void OnMinimised(bool minimised);
  void Show();

  HostOptions options_;
  bool fullScreen_ = false;
  bool suppressText_ = false;  // the key just pressed made its own code; drop its text event
  bool pauseMinimised_ = false;  // VORNAKLE_PAUSE_MINIMISED=1
  bool soundPaused_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // 720 x 400, streaming
  SDL_Texture* sharp_ = nullptr;    // the nearest-neighbour enlargement, a render target
  int sharpWidth_ = 0;
  int sharpHeight_ = 0;
  bool targets_ = false;  // the renderer can draw into textures
  bool exposed_ = true;   // the window must be shown again though the picture is the same
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<Clock> clock_;
};

}  // namespace host
