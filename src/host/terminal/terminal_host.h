// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The terminal host (ncursesw): the text screen as CP437 glyphs in Unicode with the DAC's colours,
// centred in the terminal, only changed cells redrawn; keys read whole (terminal_input.h). The terminal is taken
// over at the program's first wait and restored on every way out, signals and crashes included.
// Standard output written meanwhile is held and printed once the terminal is back.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/common/clock.h"
#include "host/common/core.h"
#include "host/common/host.h"
#include "host/common/pacing.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_render.h"
#include "pc/vga.h"

namespace host {

// The colour mode for a terminal: true colour when COLORTERM says truecolor or 24bit or terminfo
// has the RGB flag, else by the number of colours terminfo gives; fewer than sixteen (eight, or
// none named) are sixteen by SGR 90-97 and 100-107, which every terminal emulator draws, except
// on a console that can show bright colours only by bold (`brightByBold`).
ColourMode ChooseColourMode(const char* colorterm, bool rgbFlag, int colours, bool brightByBold);

// The terminfo entries of consoles whose bright colours come only with bold: the Linux console
// (linux, con80x25...) and the PC consoles' ANSI.SYS-like entries (ansi.sys, nansi.sys, pcansi,
// cons25).
bool BrightByBoldOnly(std::string_view term);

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
  // Acts on the keys of the bytes read; `settled`: the escape time has passed since the last.
  void DecodePending(bool settled);
  void Act(const TerminalEvent& event);
  void ShowLevel();
  void HideLevel();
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
  TerminfoKeys terminfo_;
  bool utf8_ = true;
  std::string pending_;  // bytes read that do not make a whole key yet
  SteadyClock::time_point lastByte_{};
  std::chrono::milliseconds escapeTime_{25};
  std::string modesOn_;  // mouse reporting, Alt as ESC: set at start and after a suspend
  std::string modesOff_;
  bool alternateScreen_ = false;
  int width_ = 0;
  int height_ = 0;
  // What shows the volume in the title or status line: written before the first showing, around
  // the text, and to take it away.
  std::string levelBegin_, levelOn_, levelOff_, levelHide_;
  SteadyClock::time_point levelUntil_{};  // the level is shown until then
  std::unique_ptr<Clock> clock_;
};

}  // namespace host
