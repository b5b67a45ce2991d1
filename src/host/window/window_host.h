// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The window host (SDL2): the text screen drawn pixel-exact at 720 x 400 through the loaded
// character set and the DAC, blink and cursor at VGA rates, shown at 4:3 in a window of any size
// (Alt+Enter for full screen); keys become BIOS codes; the sound device drives the clock.
// Closing the window is Escape until the program has ended: its orderly exit.
#pragma once
#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/clock.h"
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
// the program acts on, and what they do never changes what it does.
enum class WindowKey {
  kFullScreen,  // Alt+Enter
  kScreenshot,  // F12: two PNG files (host/screenshot.h)
  kCopyText,    // Ctrl+Shift+C or Ctrl+Insert: the screen's text to the clipboard
  kMute,        // Ctrl+Shift+M or the keyboard's mute key
  kVolumeUp,    // Ctrl+Shift+Up or the volume key
  kVolumeDown,  // Ctrl+Shift+Down or the volume key
};
std::optional<WindowKey> WindowKeyFor(SDL_Keycode sym, Uint16 mod);

class WindowHost : public HostBase {
 public:
  // SDL's video subsystem is initialised (the chooser tried it); the window opens at the first
  // wait.
  WindowHost(pc::Machine& machine, HostOptions options);
  ~WindowHost() override;

  void Idle() override;
  void Pause(std::uint32_t ms) override;
  void StandardOutput(const std::string& text) override;
  void Finish() override;

  // Pictures presented so far (each a frame of the window).
  std::uint64_t framesPresented() const { return stats_.frames; }
  // The output's loudness as the volume keys left it, 0-100, and whether it is muted.
  int volume() const { return volume_; }
  bool muted() const { return muted_; }
  // The sound device is paused while the window is minimised (VORNAKLE_PAUSE_MINIMISED=1).
  bool soundPaused() const { return soundPaused_; }

 private:
  bool Start();
  void Pump();
  void OnKey(const SDL_KeyboardEvent& key);
  void OnText(const char* utf8);
  void OnWindowKey(WindowKey key);
  void OnMinimised(bool minimised);
  void TakeScreenshot();
  void CopyText();
  void ApplyVolume();
  void Push(BiosKey key);
  void PresentIfDue();
  void Show();
  void FeedEscapeWhenClosing();
  void Close();

  pc::Machine& machine_;
  HostOptions options_;
  bool started_ = false;
  bool failed_ = false;  // no window could open: the program is led to its end
  bool closing_ = false;
  bool fullScreen_ = false;
  bool suppressText_ = false;  // the key just pressed made its own code; drop its text event
  int volume_ = 100;           // percent, in steps of kVolumeStep
  bool muted_ = false;
  bool pauseMinimised_ = false;  // VORNAKLE_PAUSE_MINIMISED=1
  bool soundPaused_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // 720 x 400, streaming
  SDL_Texture* sharp_ = nullptr;    // the nearest-neighbour enlargement, a render target
  int sharpWidth_ = 0;
  int sharpHeight_ = 0;
  bool targets_ = false;  // the renderer can draw into textures
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<pc::Vga> copy_;   // the VGA state of the frame being made
  std::unique_ptr<pc::Vga> shown_;  // the VGA state on display
  int shownPhase_ = -1;
  bool drawn_ = false;
  bool exposed_ = true;
  std::uint64_t presentedFrame_ = ~std::uint64_t{0};  // the VGA frame of the last picture
  std::chrono::steady_clock::time_point lastChange_{};  // when a changed picture was drawn
  FramePacer pacer_;
  PauseClock pauses_;
  std::unique_ptr<Clock> clock_;

  // Measurements for VORNAKLE_STATS=1.
  struct Stats {
    std::uint64_t frames = 0;    // pictures presented
    std::uint64_t redraws = 0;   // of them, drawn anew
    double drawMsTotal = 0;      // DrawScreen and upload
    double drawMsMax = 0;
    std::uint64_t keys = 0;      // keys whose effect was measured
    double keyToFrameMsTotal = 0;
    double keyToFrameMsMax = 0;
  } stats_;
  bool keyPending_ = false;
  std::chrono::steady_clock::time_point keyTime_{};
};

}  // namespace host
