// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The terminal host (ncursesw): the text screen as CP437 glyphs in Unicode with the DAC's colours,
// centred in the terminal, only changed cells redrawn; keys from terminfo. The terminal is taken
// over at the program's first wait and restored on every way out, signals and crashes included.
// Standard output written meanwhile is held and printed once the terminal is back.
#pragma once
#include <memory>
#include <string>

#include "host/common/clock.h"
#include "host/common/core.h"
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

class TerminalHost : public HostCore {
 public:
  TerminalHost(pc::Machine& machine, HostOptions options);
  ~TerminalHost() override;

 private:
  bool Open() override;
  void TakeEvents(Waiting why) override;
  bool Showing() const override { return active_ && !gone_; }
  bool Present(const pc::Vga& picture, std::uint64_t frame, bool changed) override;
  void Wait(SteadyClock::duration wait) override;
  void Close() override;
  void OnFrame() override;
  void OnEndSignal(int signal) override;
  void PutOnClipboard(const std::string& utf8) override;
  void OnLoudness(int percent) override;
  std::string DescribeClock() const override;

  void ReadKeys();
  void ReadAfterEscape();
  void Suspend();
  void Gone();
  void Write(const std::string& bytes);

  HostOptions options_;
  void* screen_ = nullptr;  // curses' SCREEN, kept out of this header
  bool active_ = false;   // curses owns the terminal
  bool gone_ = false;     // the terminal hung up: nothing more is drawn
  bool tooSmall_ = false;
  bool cursorShown_ = false;
  bool drawnOnce_ = false;  // the screen was cleared and drawn at the current layout
  std::unique_ptr<TerminalPicture> picture_;
  int top_ = 0;
  int left_ = 0;
  std::string clear_;
  ControlCursorKeys controlKeys_;
  int controlInsert_ = 0;  // curses' code for Ctrl+Insert, 0 where the terminal has none
  std::unique_ptr<Clock> clock_;
};

}  // namespace host
