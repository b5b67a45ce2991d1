// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The terminal host (ncursesw): the text screen as CP437 glyphs in Unicode with the DAC's colours,
// centred in the terminal, only changed cells redrawn; keys from terminfo. The terminal is taken
// over at the program's first wait and restored on every way out, signals and crashes included.
// Standard output written meanwhile is held and printed once the terminal is back.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "host/common/clock.h"
#include "host/common/host.h"
#include "host/common/pacing.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_render.h"
#include "pc/vga.h"

namespace host {

// The colour mode for a terminal: true colour when COLORTERM says truecolor or 24bit or terminfo
// has the RGB flag, else by the number of colours terminfo gives; eight colours on an xterm-like
// entry (xterm, screen, tmux, rxvt, the built-in profile) are sixteen by SGR 90-97 and 100-107,
// and bright by bold is kept for the rest (the Linux console).
ColourMode ChooseColourMode(const char* colorterm, bool rgbFlag, int colours, bool xtermLike);

class TerminalHost : public HostBase {
 public:
  TerminalHost(pc::Machine& machine, HostOptions options);
  ~TerminalHost() override;

  void Idle() override;
  void Pause(std::uint32_t ms) override;
  void StandardOutput(const std::string& text) override;
  void Finish() override;

 private:
  bool Start();
  void Stop();
  void ReadKeys();
  void ReadAfterEscape();
  void Suspend();
  void TakeScreenshot();
  void CopyText();
  void Queue(BiosKey key);
  void PresentIfDue();
  // Shows the picture of VGA frame `frame`; false when nothing changed and nothing was written.
  bool Present(std::uint64_t frame);
  void FeedEscapeWhenEnding();
  void WaitForInput(std::chrono::steady_clock::duration wait);
  void Write(const std::string& bytes);

  pc::Machine& machine_;
  HostOptions options_;
  void* screen_ = nullptr;  // curses' SCREEN, kept out of this header
  bool started_ = false;
  bool active_ = false;   // curses owns the terminal
  bool failed_ = false;   // the terminal cannot be driven: the program is led to its end
  bool gone_ = false;     // the terminal hung up: nothing more is drawn
  bool tooSmall_ = false;
  bool cursorShown_ = false;
  bool drawnOnce_ = false;  // the screen was cleared and drawn at the current layout
  std::string held_;      // standard output while curses owns the screen
  std::string notices_;   // what is said on standard error once the terminal is back
  std::unique_ptr<TerminalPicture> picture_;
  std::unique_ptr<pc::Vga> copy_;
  std::unique_ptr<pc::Vga> shown_;
  int shownPhase_ = -1;
  int top_ = 0;
  int left_ = 0;
  std::string clear_;
  ControlCursorKeys controlKeys_;
  int controlInsert_ = 0;  // curses' code for Ctrl+Insert, 0 where the terminal has none
  FramePacer pacer_;
  std::uint64_t presentedFrame_ = ~std::uint64_t{0};
  std::chrono::steady_clock::time_point eagerUntil_{};  // look at every wait until then
  std::chrono::steady_clock::time_point lastChange_{};  // when a changed picture was written
  std::uint64_t pictures_ = 0;
  PauseClock pauses_;
  std::unique_ptr<Clock> clock_;
};

}  // namespace host
